#pragma once

#include <cstdint>

#include "game/state/state.h"

// The players' table on rows 21 to 25, the listed players' records as they
// stand (the caller raises their most misses first).
void drawScoreboard();

// The line of `player` (0..3) highlighted in blinking light red on black
// (the caller raises that player's most misses first).
void drawPlayerResult(int player);
