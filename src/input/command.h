#pragma once
// The guess screen's input: a typed character, a menu command (function
// key, Alt+letter, its control code, or a click on the menu bar), a letter
// clicked on the letters row, or the end of the level's time limit.

#include <cstdint>

enum CommandCode : int {
    CmdDescribe = 4,
    CmdHelp = 8,
    CmdNext = 14,
    CmdOptions = 15,
    CmdPuzzles = 16,
    CmdQuit = 17,
    CmdRestore = 18,
    CmdSave = 19,
    CmdTimeout = 200,
};

// Waits for one input of the guess that began at `guessStart` (currentTime
// then) and returns its code: a character 1..127 as typed, a command code,
// or CmdTimeout once the seconds since guessStart pass the level's limit
// (60 at the expert level, 30 at the wizard levels). The limit counts every
// second the players could see since then, those of earlier waits and
// pop-ups of the same guess included: a limit passed before the call ends
// it at once, before any key typed since. Never returns 0.
//
// Keeps the seconds since guessStart drawn on the title bar, and draws them
// at once as it starts: the caller has drawn the title bar again, which
// clears them.
int readCommand(int64_t guessStart);

// The command code for an extended key's scan code (F1..F8, Alt+H/Q/N/O/
// P/D/S/R), or 0 when the key is no command.
int commandForScanCode(int scan);

// The code a click on screen cell (column, row) stands for on the game
// screen (a command on row 2, a letter on row 3), or 0 for none.
int commandForClick(int column, int row);
