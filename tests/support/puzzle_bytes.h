#pragma once
// Puzzle files for the tests, built byte by byte from plain text: the
// header, the table, then each puzzle's fifteen lines with their capitals
// enciphered as a puzzle maker's would be, each ending in a line feed. The
// unit tests open them as a FILE*, the end-to-end tests write them into a
// scratch folder.
//
//   PuzzleFileContents contents;
//   contents.description[0] = "Twenty rivers";
//   contents.puzzles.push_back(onePerItem({"NILE", "RHINE", "TIBER", "NIGER", "RIVERS"}));
//   std::vector<uint8_t> bytes = buildPuzzleFile(contents);

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "puzzlefile/format/layout.h"

// The fifteen plain lines of one puzzle in file order: clue 1 lines 1..3,
// clue 2 lines 1..3, clue 3, clue 4, then the solution's three lines.
using PuzzleLines = std::array<std::string, ItemCount * LinesPerItem>;

// Up to fifteen lines in file order; missing lines are empty.
PuzzleLines plainPuzzle(std::initializer_list<std::string> lines);

// A puzzle whose item k (0..3 the clues, 4 the solution) is `items[k]` on
// its first line, the other two lines empty.
PuzzleLines onePerItem(std::initializer_list<std::string> items);

struct PuzzleFileContents {
    uint8_t format = PuzzleFormatByte;
    std::array<std::string, DescriptionLines> description;  // each padded with zero bytes to 70
    uint8_t allClues = 0;
    std::vector<PuzzleLines> puzzles;  // records follow the table in this order
};

// The bytes of the file.
std::vector<uint8_t> buildPuzzleFile(const PuzzleFileContents& contents);

// A text line as stored: each capital enciphered for its position in the
// line, every other byte as it stands.
std::string encipherText(const std::string& plain);

// Little-endian numbers written over bytes already there.
void putLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void putLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// The bytes as a file open for binary reading (a temporary file, so that an
// empty file works too). The caller closes it.
std::FILE* openBytes(const std::vector<uint8_t>& bytes);
