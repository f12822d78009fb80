#pragma once
// Puzzle sources: plain UTF-8 text, one statement a line.
//
//   # a comment                      (first character '#')
//   Description: a line of the description      (up to three)
//   Mode: Solution Only              (or All Clues; Solution Only if absent)
//   Puzzle                           (starts the next puzzle)
//   Clue 1: a line of clue 1         (Clue 1 to Clue 4, up to three lines each)
//   Solution: a line of the solution (up to three lines)
//
// Keys are matched without regard to case or to the blanks around them.
// The text is everything after the colon and one blank that follows it.
// Blank lines are ignored; a carriage return before a line's line feed
// belongs to the line ending, and a byte-order mark at the start is skipped.

#include <string>
#include <string_view>

#include "pzl/puzzlebook.h"

// Reads a source. Every problem found is added to `diagnostics`; the book
// may be built only when none of them is an error.
PuzzleBook parseSource(std::string_view text, Diagnostics& diagnostics);

// The source of a book, one that parseSource reads back to the same text.
// Descriptions are written up to the last line that has text, every item of
// every puzzle with at least one line.
std::string writeSource(const PuzzleBook& book);
