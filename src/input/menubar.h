#pragma once
// The game screen's rows that answer clicks, as data that the drawing and
// the click handling both walk: the menu bar (row 2) with its words and
// their hot spans, and the letters row (row 3).
//
// A hot span is where a click answers, fixed on its own and not taken from
// the drawn word: Quit answers on columns 8 to 12, the other words on their
// first letter only.

#include "input/command.h"

constexpr int MenuBarRow = 2;

struct MenuWord {
    int column;         // screen column of the word, whose first letter is its key
    const char* word;
    bool runsOn;        // the blanks up to the next word are drawn in the key's red
    int hotFirst;       // the screen columns a click answers on
    int hotLast;
    int command;
};

// "Alt - " stands red at column 2 and runs on into Quit; Help stands apart.
constexpr int MenuLabelColumn = 2;
constexpr const char* MenuLabel = "Alt - ";

constexpr MenuWord MenuWords[] = {
    {8, "Quit", true, 8, 12, CmdQuit},
    {14, "Next", true, 14, 14, CmdNext},
    {20, "Options", true, 20, 20, CmdOptions},
    {28, "Puzzles", true, 28, 28, CmdPuzzles},
    {36, "Describe", true, 36, 36, CmdDescribe},
    {46, "Save", true, 46, 46, CmdSave},
    {52, "Restore", false, 52, 52, CmdRestore},
    {67, "Help", false, 67, 67, CmdHelp},
};

// The letters row: the label, then A to Z on every other column, each
// letter the key it answers for.
constexpr int LettersRow = 3;
constexpr int LettersLabelColumn = 2;
constexpr int FirstLetterColumn = 15;
constexpr int LetterSpacing = 2;

constexpr int letterColumn(int letterIndex) { return FirstLetterColumn + LetterSpacing * letterIndex; }
