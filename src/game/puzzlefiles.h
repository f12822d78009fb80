#pragma once
// Finding and opening the puzzle files, for the start-up and for the
// chooser inside the game.

#include <cstdio>

#include "platform/dirsearch.h"

// Searches the puzzle files of `pattern`: the current directory, and when
// it has none, the puzzle folders, after the backend has brought in the
// files kept elsewhere (refreshStoredFiles). False when nothing matches
// anywhere.
bool findPuzzleFiles(const char* pattern, FileSearch& search);

// Gives the terminal back, says that no puzzle file was found (on standard
// error also which folders were searched and, when that is why, that a
// name was too long) and ends the program with status 4.
[[noreturn]] void endNoPuzzleFiles(const char* pattern);

// Opens the entry the search stands on, from its own folder, for reading,
// only when it is a regular file; records its name and folder as the open
// puzzle file's. nullptr when it cannot be opened (nothing recorded).
std::FILE* openChosenPuzzleFile(const FileSearch& search);
