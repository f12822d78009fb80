#pragma once
// The header of a puzzle file read from its bytes: the format byte, the
// description, the mode byte and the table of puzzles, checked whole before
// anything is taken from it.

#include <cstdint>
#include <span>

#include "puzzlefile/format/layout.h"

struct PuzzleHeader {
    uint8_t description[DescriptionLines][DescriptionBytes] = {};  // as stored, zero bytes included
    uint8_t modeByte = 0;       // 0 Solution Only, any other All Clues
    uint16_t storedCount = 0;   // the count as stored
    int16_t puzzleCount = 0;    // 0..MaxPuzzles once the header is whole
    uint32_t puzzleOffset[MaxPuzzles] = {};
};

// What a header's bytes are, in the order they are checked.
enum class HeaderCheck : uint8_t {
    Whole,           // a puzzle file's header and its whole table
    Empty,           // no byte at all
    NotPuzzleFile,   // the first byte is not the format byte
    EndsInHeader,    // fewer bytes than the header before the table
    TooManyPuzzles,  // a count above MaxPuzzles (or below 0 as a 16-bit number)
    EndsInTable      // fewer bytes than the table of the count
};

// Reads the header from the first bytes of a file (bytes beyond the table
// are not looked at). Fills `header` from as much as was checked; only a
// Whole header is fit to open.
HeaderCheck parsePuzzleHeader(std::span<const uint8_t> bytes, PuzzleHeader& header);

// The bytes a header and its table can take: what a reader reads at most.
constexpr size_t MaxHeaderBytes = TableOffset + OffsetBytes * MaxPuzzles;
