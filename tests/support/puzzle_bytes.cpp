/*
 * Builds a puzzle file in memory, with the header and offset table sized first and the records
 * appended behind them. Each table entry is filled in just before its record is added, when the
 * current size is that record's offset. Text is enciphered line by line, so letter positions start
 * again at 0 on each line.
 */
#include "support/puzzle_bytes.h"

#include "puzzlefile/format/alphabets.h"

PuzzleLines plainPuzzle(std::initializer_list<std::string> lines) {
    PuzzleLines puzzle;
    size_t i = 0;
    for (const std::string& text : lines)
        if (i < puzzle.size()) puzzle[i++] = text;
    return puzzle;
}

PuzzleLines onePerItem(std::initializer_list<std::string> items) {
    PuzzleLines puzzle;
    size_t k = 0;
    for (const std::string& text : items)
        if (k < ItemCount) puzzle[LinesPerItem * k++] = text;
    return puzzle;
}

std::string encipherText(const std::string& plain) {
    std::string stored = plain;
    for (size_t p = 0; p < stored.size(); ++p) stored[p] = encipherLetter(stored[p], static_cast<int>(p));
    return stored;
}

// Overwrites without growing the vector, so at + 1 must already be inside it.
void putLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void putLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> buildPuzzleFile(const PuzzleFileContents& contents) {
    const size_t count = contents.puzzles.size();
    // The zero fill also pads descriptions shorter than their field; longer ones are cut below.
    std::vector<uint8_t> bytes(TableOffset + OffsetBytes * count, 0);
    bytes[0] = contents.format;
    for (size_t line = 0; line < DescriptionLines; ++line) {
        const std::string& text = contents.description[line];
        for (size_t i = 0; i < text.size() && i < DescriptionBytes; ++i)
            bytes[DescriptionOffset + DescriptionBytes * line + i] = static_cast<uint8_t>(text[i]);
    }
    bytes[ModeByteOffset] = contents.allClues;
    putLe16(bytes, CountOffset, static_cast<uint16_t>(count));
    for (size_t k = 0; k < count; ++k) {
        putLe32(bytes, tableEntryOffset(static_cast<int>(k)), static_cast<uint32_t>(bytes.size()));
        for (const std::string& plain : contents.puzzles[k]) {
            std::string stored = encipherText(plain);
            bytes.insert(bytes.end(), stored.begin(), stored.end());
            // Added after enciphering, so an empty line is stored as a single line feed.
            bytes.push_back('\n');
        }
    }
    return bytes;
}

std::FILE* openBytes(const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Writing leaves the position at the end; without this a reader would meet the end of the file
    // at once.
    std::rewind(file);
    return file;
}
