#pragma once
// Puzzle files built byte by byte for the end-to-end tests: format byte 17,
// three description lines of 70 bytes, the All-Clues byte, a 16-bit count,
// the table of 32-bit offsets, then each puzzle as fifteen lines ending in a
// line feed, its capitals enciphered. Texts are given in plain capitals.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Clue 1 lines 1-3, clue 2 lines 1-3, ... clue 4, then the solution's three.
using PuzzleLines = std::array<std::string, 15>;

struct PuzzleFileContents {
    std::array<std::string, 3> description = {"A small file for the tests", "", ""};
    uint8_t allClues = 0;
    std::vector<PuzzleLines> puzzles;
};

std::string puzzleFileBytes(const PuzzleFileContents& contents);

// One puzzle whose clues and solution are one line each.
PuzzleLines simplePuzzle(const std::string& clue1, const std::string& clue2, const std::string& clue3,
                         const std::string& clue4, const std::string& solution);

// A valid file of two short puzzles, for tests that only need one there.
std::string samplePuzzleFile();

// A file of `count` puzzles all shaped alike, so that whichever one is handed
// out plays the same: clue 1 "AB", clues 2 to 4 "EF", "GH" and "IJ", the
// solution "CD". Each puzzle is solved by typing A, B, C and D.
std::string smallPuzzleFile(int count, uint8_t allClues = 0,
                            const std::string& description = "Small puzzles for the tests");
