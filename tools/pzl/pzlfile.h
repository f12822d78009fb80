#pragma once
// Puzzle files: the bytes the game reads, built from a book and read back.
// The layout is puzzlefile/format/layout.h's; a built file pads its
// description lines with zero bytes, writes the mode byte 0 or 1 and its
// records in puzzle order right after the table.

#include <cstdint>
#include <span>
#include <vector>

#include "pzl/puzzlebook.h"

// The file of a book that parses without errors (lines of at most 68 bytes,
// description lines of at most 70, at most 400 puzzles).
std::vector<uint8_t> buildPuzzleFile(const PuzzleBook& book);

// Reads any file the game would open, records anywhere, shared or zero
// offsets included. Reports as an error whatever a source cannot say the
// way the game reads it (a line the game would split or cut short, a byte
// with no character of its own), and as a warning what a source says
// differently without any change in play (a mode byte other than 0 and 1,
// bytes after the end of a description line, a puzzle with offset 0, which
// the game never plays and which is left out). Lines are kept as stored,
// with their letters deciphered.
PuzzleBook readPuzzleFile(std::span<const uint8_t> bytes, Diagnostics& diagnostics);
