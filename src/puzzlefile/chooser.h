#pragma once

#include "platform/dirsearch.h"

// Lists the files matching `pattern` (search holds its first match) and lets
// the user pick one. On return search.name holds the chosen name, or begins
// with a blank when the user cancelled.
void choosePuzzleFile(FileSearch& search, const char* pattern);

// A number typed or clicked, the default, -1 for Escape or 999 for an entry
// that is not a number.
int readFileNumber(int defaultNumber);
int readFileNumberKeys(int defaultNumber);
