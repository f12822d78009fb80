#pragma once
// The saved game record as the game's state maps to it, both ways.

#include "puzzlefile/format/savedgame.h"

// The game as it stands, as a saved game: the open file's table with the
// puzzle in progress given back as not yet handed out, and all four
// players with their statistics, the turn and the number of players.
SavedGame savedGameOfPlay();

// Takes the saved game's table into the open file's progress, and with
// `players` also its players, their statistics, the turn and the number of
// players (the misses of those in play start at 0).
void applySavedGame(const SavedGame& saved, bool players);
