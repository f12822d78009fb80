#pragma once
// The game loop: one pass per puzzle until the players quit.

#include <cstdio>

// Plays puzzles from `stream`, the open puzzle file (already opened with
// openPuzzleFile), choosing other files as they run out. Ends through
// shutDown.
[[noreturn]] void playPuzzles(std::FILE* stream);

// Closes the open puzzle file, if any (the shut-down does this).
void closePuzzleStream();

// 1 when item (0..4) has a consonant capital, in any of its 80 stored
// columns, that is Unguessed on game.board; else 0.
int itemHasUnguessedConsonant(int item);

// The turn passes to the next player of the game.
void nextPlayer();
