#pragma once

#include "platform/dirsearch.h"

// Lists the files the search found (it holds its first match) and lets the
// user pick one. On return the search stands on the chosen entry of that
// same listing (the folder may have changed meanwhile: the listed entry is
// what was chosen), or, when the user cancelled, its name begins with
// NoChoiceMark.
void choosePuzzleFile(FileSearch& search);

// The chooser's answer "nothing chosen": a blank as the first byte of the
// search's name, which no listed name has.
constexpr char NoChoiceMark = ' ';
bool choiceCancelled(const FileSearch& search);

// What readFileNumber gives besides a number (which may be any number, 0
// and one past the list too: the chooser checks the range).
enum FileNumberCode : int {
    FileNumberCancelled = -1,  // Escape as the first key
    FileNumberInvalid = 999,   // an entry that is not a number
};

// A number typed or clicked, the default, or a FileNumberCode.
int readFileNumber(int defaultNumber);
int readFileNumberKeys(int defaultNumber);
