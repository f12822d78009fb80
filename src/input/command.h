#pragma once
// The guess screen's input: a typed character, a menu command (function
// key, Alt+letter, its control code, or a click on the menu bar), a letter
// clicked on the letters row, or the end of the level's time limit.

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

// Waits for one input and returns its code: a character 1..127 as typed,
// a command code, or CmdTimeout (60 s at the expert level, 30 s at the
// wizard levels). Never returns 0. Keeps the elapsed seconds drawn.
int readCommand();

// The command code for an extended key's scan code (F1..F8, Alt+H/Q/N/O/
// P/D/S/R), or 0 when the key is no command.
int commandForScanCode(int scan);

// The code a click on screen cell (column, row) stands for on the game
// screen (a command on row 2, a letter on row 3), or 0 for none.
int commandForClick(int column, int row);
