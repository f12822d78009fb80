/*
 * Turns plain texts into the bytes of a whole puzzle file, held in a string. The two ready-made
 * files at the end fill a PuzzleFileContents by way of simplePuzzle and pass it to
 * puzzleFileBytes, which alone decides the layout. Nothing is kept between calls.
 */
#include "puzzle_bytes.h"

#include "puzzlefile/format/alphabets.h"

namespace {

// Low byte first: 300 in two bytes gives 0x2C, 0x01. Bits above the given width are dropped.
void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The position passed to encipherLetter starts at 0 again for each line, since each line comes
// here on its own.
std::string enciphered(const std::string& plain) {
    std::string out = plain;
    for (size_t p = 0; p < out.size(); ++p) out[p] = encipherLetter(out[p], static_cast<int>(p));
    return out;
}

}  // namespace

std::string puzzleFileBytes(const PuzzleFileContents& contents) {
    std::string header;
    header += static_cast<char>(17);
    for (const std::string& line : contents.description) {
        std::string field = line.substr(0, 70);
        field.resize(70, ' ');
        header += field;
    }
    header += static_cast<char>(contents.allClues);
    putLittleEndian(header, static_cast<uint32_t>(contents.puzzles.size()), 2);

    std::string records;
    std::vector<uint32_t> offsets;
    // The offsets count from the start of the file, so the table's own size must be included
    // before it is written. With three puzzles that is 214 + 12 = 226; if each record takes 25
    // bytes, the table holds 226, 251 and 276.
    const size_t recordsStart = header.size() + 4 * contents.puzzles.size();
    for (const PuzzleLines& puzzle : contents.puzzles) {
        offsets.push_back(static_cast<uint32_t>(recordsStart + records.size()));
        for (const std::string& line : puzzle) records += enciphered(line) + '\n';
    }
    for (uint32_t offset : offsets) putLittleEndian(header, offset, 4);
    return header + records;
}

PuzzleLines simplePuzzle(const std::string& clue1, const std::string& clue2, const std::string& clue3,
                         const std::string& clue4, const std::string& solution) {
    PuzzleLines lines;
    const std::string* items[5] = {&clue1, &clue2, &clue3, &clue4, &solution};
    for (int item = 0; item < 5; ++item) lines[static_cast<size_t>(item * 3)] = *items[item];
    return lines;
}

std::string samplePuzzleFile() {
    PuzzleFileContents contents;
    contents.description = {"Two short puzzles", "for the end-to-end tests", ""};
    contents.puzzles = {
        simplePuzzle("RIVER BANK", "SNOW LINE", "OAK TREE", "BIRD SONG", "COUNTRY WALK"),
        simplePuzzle("BRASS BAND", "DRUM ROLL", "HIGH NOTE", "SLOW WALTZ", "MUSIC HALL"),
    };
    return puzzleFileBytes(contents);
}

std::string smallPuzzleFile(int count, uint8_t allClues, const std::string& description) {
    PuzzleFileContents contents;
    contents.description = {description, "", ""};
    contents.allClues = allClues;
    for (int i = 0; i < count; ++i) contents.puzzles.push_back(simplePuzzle("AB", "EF", "GH", "IJ", "CD"));
    return puzzleFileBytes(contents);
}
