#pragma once
// The program's one orderly way out.

#include "platform/console.h"

// Keeps the console's window, attribute and video mode as the program found
// them, for shutDown to put back, and returns them.
TextInfo rememberConsoleState();

// Puts the console back as it was found, closes the puzzle file, prints
// the final standings on standard output once the terminal is given back
// (nothing when no player has a clue or a solution) and ends the program
// with status 0.
[[noreturn]] void shutDown();
