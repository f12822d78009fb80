#pragma once
// The program's entry and its one orderly way out.

#include <cstdio>

#include "platform/dirsearch.h"

// Runs the game on the active backend: reads the command line, finds the
// puzzle files, takes over the terminal, and plays until the user quits.
// Never returns: every ending goes through the backend's endProgram.
[[noreturn]] void runProgram(int argc, const char* const* argv);

// Puts the console back as it was found, closes the puzzle file and ends
// the program with status 0.
[[noreturn]] void shutDown();

// Searches the puzzle files of `pattern`: the current directory, and when
// it has none, the puzzle folders. False when nothing matches anywhere.
bool findPuzzleFiles(const char* pattern, FileSearch& search);

// Gives the terminal back, says that no puzzle file was found (on standard
// error also which folders were searched and, when that is why, that a
// name was too long) and ends the program with status 4.
[[noreturn]] void endNoPuzzleFiles(const char* pattern);

// Opens the entry the search stands on, from its own folder, for reading,
// only when it is a regular file; records its name and folder as the open
// puzzle file's. nullptr when it cannot be opened (nothing recorded).
std::FILE* openChosenPuzzleFile(const FileSearch& search);

// The pieces of the command line, for the start-up and the tests.
//
// The pattern of the puzzle files: the first argument followed by ".pzl"
// when it does not begin with '-' and has at most 8 bytes, else "*.pzl".
void patternFromArguments(int argc, const char* const* argv, char pattern[13]);

// The first pass: "-c" sets video mode 2, "-b" turns directVideo off; every
// other argument beginning with '-' counts as an option. Returns the count.
int firstArgumentPass(int argc, const char* const* argv);

// The second pass: applies the option table to every argument in order.
void applyOptionTable(int argc, const char* const* argv);

// The texts of --help and --version.
extern const char* const UsageText;
extern const char* const VersionBanner;
