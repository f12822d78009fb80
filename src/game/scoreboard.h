#pragma once

#include <cstdint>

#include "game/state/state.h"

// The players' table on rows 21 to 25. Raises mostMisses to misses for each
// player listed.
void drawScoreboard();

// The line of `player` (0..3) highlighted in blinking light red on black.
void drawPlayerResult(int player);

// clues + 3 x solutions + (10 - leastMisses when leastMisses < 10).
int32_t playerPoints(const PlayerStats& stats);
