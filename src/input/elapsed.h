#pragma once

#include <cstdint>

// Draws the whole seconds since `start` (calendar seconds) at columns 75 to
// 78 of the title bar when they differ from the value last drawn
// (game.lastElapsedShown). Returns the new value when it drew, else 0.
// Leaves the window and attribute as they were.
int showElapsed(int64_t start);
