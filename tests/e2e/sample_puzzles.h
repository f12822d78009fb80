#pragma once
// Puzzle files for the end-to-end tests, as the text of the files written
// into a scratch folder (built by the tests' puzzle file builder).

#include <cstdint>
#include <string>

// A valid file of two short puzzles, for tests that only need one there.
std::string samplePuzzleFile();

// A file of `count` puzzles all shaped alike, so that whichever one is handed
// out plays the same: clue 1 "AB", clues 2 to 4 "EF", "GH" and "IJ", the
// solution "CD". Each puzzle is solved by typing A, B, C and D.
std::string smallPuzzleFile(int count, uint8_t allClues = 0,
                            const std::string& description = "Small puzzles for the tests");
