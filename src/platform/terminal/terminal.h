#pragma once
// The backend that shows the console on a real terminal through ncurses.

#include "platform/backend.h"

// The one terminal backend of the program. Nothing is done to the terminal
// until open() is called.
Backend& terminalBackend();
