#pragma once
// The open puzzle file: its header, its table of puzzles and the progress
// through it. This module owns PuzzleFileState; the reader, the
// description box and the saved game file are its operations.

#include <cstdint>
#include <cstdio>

constexpr int AllPuzzlesPlayed = -1;
constexpr int PuzzleFileInvalid = -2;
constexpr int MaxPuzzles = 400;
constexpr uint8_t PuzzleFormatByte = 17;

struct PuzzleFileState {
    uint8_t fileFormat = 0;
    uint8_t fileDescription[3][75] = {};
    int16_t puzzleCount = 0;
    uint32_t puzzleOffset[MaxPuzzles] = {};
    int16_t puzzlesPlayed = 0;
    int16_t currentPuzzleIndex = 0;
    uint32_t currentPuzzleOffset = 0;
};

PuzzleFileState& puzzleFileState();
void resetPuzzleFileState();

// Reads and checks the header of `file` (opened for binary reading by the
// caller), starts its table afresh, sets allCluesMode from it and shows the
// description box. Returns 0, or PuzzleFileInvalid (nothing shown or set).
int openPuzzleFile(std::FILE* file);

// Puts the next puzzle into game.items and game.letterCount and returns its
// table index, or AllPuzzlesPlayed, or PuzzleFileInvalid.
int loadNextPuzzle(std::FILE* file);

// Reads the next text line of `file` into an 80-byte destination line,
// deciphered when `format` is the puzzle format byte.
void readPuzzleLine(uint8_t* destination, std::FILE* file, uint8_t format);
