#pragma once
// Warnings about what a puzzle file says that the game shows differently
// from what its maker may expect. None of them stops a build.

#include <string_view>

#include "pzl/puzzlebook.h"

// Adds the warnings for the text of `book`, read from a source or from a
// puzzle file alike: text beyond column 65 (never shown), small and
// accented letters (shown from the start, never guessed), an underscore
// (drawn like a letter still to guess), a line of one character (shown as
// a blank line), an item with no letter to guess (the game can never
// complete it) and a book without puzzles. Lines longer than 68 bytes are
// errors of their own and are skipped here.
void checkPuzzleText(const PuzzleBook& book, Diagnostics& diagnostics);

// True when the game can list a file of this name (any directory before
// it): an 8.3 name, one to eight bytes before ".pzl" (in any case), no
// second dot, no blank at the start and no control bytes.
bool fitsGameFileName(std::string_view path);
