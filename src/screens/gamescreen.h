#pragma once
// The game screen: title and menu bars, the letters row, the puzzle area
// and its items.

#include <cstdint>

#include "game/state/state.h"

// Rows 1 and 2: the title bar, with the caption while one lasts, and the
// menu bar with its red hot letters and the spin amount or "SOLVE".
void drawMenuBar();

// Where each item stands: its label in the puzzle frame, and the three rows
// of its text (from column ItemLeftColumn to ItemRightColumn, the mark ">"
// first). The frame, the items and the wheel's pop-up, which sits between
// the clues, all take their rows from here.
struct ItemPlace {
    const char* label;
    int labelColumn;  // screen column of the label
    int firstRow;     // screen row of the label and of the item's first line
};

constexpr ItemPlace ItemPlaces[ItemCount] = {
    {"Clue 1:", 2, 5}, {"Clue 2:", 2, 8}, {"Clue 3:", 2, 11}, {"Clue 4:", 2, 14}, {"Solution:", 1, 17},
};
constexpr int ItemLeftColumn = 10;
constexpr int ItemRightColumn = 78;

constexpr int itemLastRow(int item) { return ItemPlaces[item].firstRow + LinesPerItem - 1; }

// Rows 4 to 20: the header "Puzzle: ..." and the labels of the items.
void drawPuzzleFrame(int puzzleIndex, const char* fileName);

enum class Reveal : uint8_t {
    None,  // every letter masked
    Hits   // the letters game.board has Hit shown
};

// One item (0..3 clues, 4 the solution) on its three rows, its letters
// masked but for those `reveal` shows.
void drawItem(int item, TextColour background, TextColour textColour, Reveal reveal);

// The item a guess is awaited on, in its phase's colours: yellow behind
// black for a clue, behind blue for the solution; its hits shown.
void drawItemForGuess(int item);

// Row 3: the letters A to Z in the colours of their states on `board` (the
// caller applies the vowel lock first).
void drawAlphabet(const LetterBoard& board);
