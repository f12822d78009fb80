/*
 * Describes small puzzle files in plain capitals, has buildPuzzleFile encode them, and returns the
 * bytes as a string ready to be written to disk.
 */
#include "sample_puzzles.h"

#include <vector>

#include "support/puzzle_bytes.h"

namespace {

// Takes the length from the iterators, so zero bytes in the file do not cut the string short.
std::string asText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

std::string samplePuzzleFile() {
    PuzzleFileContents contents;
    contents.description = {"Two short puzzles", "for the end-to-end tests", ""};
    contents.puzzles = {
        onePerItem({"RIVER BANK", "SNOW LINE", "OAK TREE", "BIRD SONG", "COUNTRY WALK"}),
        onePerItem({"BRASS BAND", "DRUM ROLL", "HIGH NOTE", "SLOW WALTZ", "MUSIC HALL"}),
    };
    return asText(buildPuzzleFile(contents));
}

std::string smallPuzzleFile(int count, uint8_t allClues, const std::string& description) {
    PuzzleFileContents contents;
    contents.description = {description, "", ""};
    contents.allClues = allClues;
    // An equal puzzle is added on each pass; a count of 0 gives a file without puzzles.
    for (int i = 0; i < count; ++i) contents.puzzles.push_back(onePerItem({"AB", "EF", "GH", "IJ", "CD"}));
    return asText(buildPuzzleFile(contents));
}
