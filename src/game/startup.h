#pragma once
// The program's entry: the command line, the start-up screens and the
// first puzzle file.

#include "platform/shortname.h"

// Runs the game on the active backend: reads the command line, finds the
// puzzle files, takes over the terminal, and plays until the user quits.
// Never returns: every ending goes through the backend's endProgram.
[[noreturn]] void runProgram(int argc, const char* const* argv);

// The pieces of the command line, for the start-up and the tests.
//
// The pattern of the puzzle files: the first argument followed by ".pzl"
// when it does not begin with '-' and has at most 8 bytes, else "*.pzl".
void patternFromArguments(int argc, const char* const* argv, char pattern[ShortNameFieldBytes]);

// The first pass: "-c" sets video mode 2, "-b" turns directVideo off;
// "--pause-at-end" (read by runProgram) is no option either; every other
// argument beginning with '-' counts as an option. Returns the count.
int firstArgumentPass(int argc, const char* const* argv);

// The second pass: applies the option table to every argument in order.
void applyOptionTable(int argc, const char* const* argv);

// The texts of --help and --version.
extern const char* const UsageText;
extern const char* const VersionBanner;
