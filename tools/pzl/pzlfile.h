#pragma once
// Puzzle files: the bytes the game reads, built from a book and read back.
//
// Layout: the format byte 17; three description lines of 70 bytes, padded
// with zero bytes; the mode byte (0 Solution Only, 1 All Clues); the puzzle
// count (16 bits, little-endian); one 32-bit offset per puzzle; then the
// records in puzzle order. A record is fifteen lines (clue 1 lines 1 to 3,
// ... clue 4, solution lines 1 to 3), each its text and one line feed, with
// every capital enciphered by its position in the line.

#include <cstdint>
#include <span>
#include <vector>

#include "pzl/puzzlebook.h"

constexpr size_t HeaderBytes = 214;  // the header before the table of offsets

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
