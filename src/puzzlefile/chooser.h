#pragma once

#include "platform/dirsearch.h"

// Lists the files the search found (it holds its first match) and lets the
// user pick one. On return the search stands on the chosen entry of that
// same listing (the folder may have changed meanwhile: the listed entry is
// what was chosen), or search.name begins with a blank when the user
// cancelled.
void choosePuzzleFile(FileSearch& search);

// A number typed or clicked, the default, -1 for Escape or 999 for an entry
// that is not a number.
int readFileNumber(int defaultNumber);
int readFileNumberKeys(int defaultNumber);
