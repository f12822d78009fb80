#pragma once
// The open puzzle file: its stream, its header, its table of puzzles and
// the progress through it. This module owns PuzzleFileState and the stream;
// the reader, the description box and the saved game file are its
// operations.

#include <cstdint>
#include <cstdio>

#include "puzzlefile/format/layout.h"

constexpr int AllPuzzlesPlayed = -1;
constexpr int PuzzleFileInvalid = -2;

struct PuzzleFileState {
    uint8_t fileFormat = 0;
    uint8_t fileDescription[DescriptionLines][75] = {};  // each ends in zero bytes
    int16_t puzzleCount = 0;
    uint32_t puzzleOffset[MaxPuzzles] = {};
    int16_t puzzlesPlayed = 0;
    int16_t currentPuzzleIndex = 0;
    uint32_t currentPuzzleOffset = 0;
};

PuzzleFileState& puzzleFileState();
// Puts the state back as at program start, and closes the stream.
void resetPuzzleFileState();

// The stream of the open puzzle file is the reader's from here on; the one
// it held before is closed.
void keepPuzzleStream(std::FILE* stream);
// The stream the reader holds, or nullptr.
std::FILE* puzzleStream();
// Closes the stream the reader holds, if any (the shut-down does this).
void closePuzzleStream();

// Reads and checks the header of `file` (opened for binary reading by the
// caller), starts its table afresh, sets allCluesMode from it and shows the
// description box. Returns 0, or PuzzleFileInvalid (nothing shown or set).
int openPuzzleFile(std::FILE* file);

// Puts the next puzzle into game.items and game.letterCount and returns its
// table index, or AllPuzzlesPlayed, or PuzzleFileInvalid.
int loadNextPuzzle(std::FILE* file);
