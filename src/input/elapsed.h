#pragma once

#include <cstdint>

// Draws the whole seconds since `start` (calendar seconds) at columns 75 to
// 78 of the title bar when they differ from the value last drawn
// (game.lastElapsedShown). Returns the new value when it drew, else 0.
// Leaves the window and attribute as they were.
int showElapsed(int64_t start);

// The next showElapsed draws its value even when it is the one drawn last:
// for a wait that begins after the title bar was drawn again, which clears
// the seconds.
void forgetElapsedShown();
