#pragma once
// Builds the bytes of puzzle files for tests from plain text, enciphering the
// capitals as a puzzle maker would, and hands them to the reader as an open
// FILE*.
//
//   PuzzleFileContents contents;
//   contents.description[0] = "Twenty rivers";
//   contents.puzzles.push_back(plainPuzzle({"NILE", "", "", "RHINE", ...}));
//   std::vector<uint8_t> bytes = buildPuzzleFile(contents);
//   std::FILE* file = openBytes(bytes);

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "puzzlefile/format/alphabets.h"

// The fifteen plain lines of one puzzle in file order: clue 1 lines 1..3,
// clue 2 lines 1..3, clue 3, clue 4, then the solution's three lines.
struct PlainPuzzle {
    std::string line[15];
};

// Up to fifteen lines in file order; missing lines are empty.
inline PlainPuzzle plainPuzzle(std::initializer_list<std::string> lines) {
    PlainPuzzle puzzle;
    int i = 0;
    for (const std::string& text : lines)
        if (i < 15) puzzle.line[i++] = text;
    return puzzle;
}

// A puzzle whose item k (0..3 the clues, 4 the solution) is `items[k]` on
// its first line, the other two lines empty.
inline PlainPuzzle onePerItem(std::initializer_list<std::string> items) {
    PlainPuzzle puzzle;
    int k = 0;
    for (const std::string& text : items)
        if (k < 5) puzzle.line[3 * k++] = text;
    return puzzle;
}

struct PuzzleFileContents {
    uint8_t format = 17;
    std::string description[3];  // each padded with zero bytes to 70
    uint8_t allClues = 0;
    std::vector<PlainPuzzle> puzzles;  // records follow the table in this order
};

// A text line as stored: each capital enciphered for its position in the
// line, every other byte as it stands.
inline std::string encipherText(const std::string& plain) {
    std::string stored = plain;
    for (size_t p = 0; p < stored.size(); ++p)
        stored[p] = encipherLetter(stored[p], static_cast<int>(p));
    return stored;
}

inline void putLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void putLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Offset of table entry k in a file's bytes.
constexpr size_t tableEntryAt(int k) { return 214 + 4 * static_cast<size_t>(k); }

// The bytes of the file: header, table, then each record's fifteen lines
// enciphered, each ending with a line feed.
inline std::vector<uint8_t> buildPuzzleFile(const PuzzleFileContents& contents) {
    size_t count = contents.puzzles.size();
    std::vector<uint8_t> bytes(214 + 4 * count, 0);
    bytes[0] = contents.format;
    for (int line = 0; line < 3; ++line) {
        const std::string& text = contents.description[line];
        for (size_t i = 0; i < text.size() && i < 70; ++i)
            bytes[1 + 70 * line + i] = static_cast<uint8_t>(text[i]);
    }
    bytes[211] = contents.allClues;
    putLe16(bytes, 212, static_cast<uint16_t>(count));
    for (size_t k = 0; k < count; ++k) {
        putLe32(bytes, tableEntryAt(static_cast<int>(k)), static_cast<uint32_t>(bytes.size()));
        for (const std::string& plain : contents.puzzles[k].line) {
            std::string stored = encipherText(plain);
            bytes.insert(bytes.end(), stored.begin(), stored.end());
            bytes.push_back('\n');
        }
    }
    return bytes;
}

// The bytes as a file open for binary reading (a temporary file, so that an
// empty file works too). The caller closes it.
inline std::FILE* openBytes(const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}
