#pragma once
// The game loop: one pass per puzzle until the players quit.

// Plays puzzles from the open puzzle file, the reader's stream (already
// opened with openPuzzleFile), choosing other files as they run out. Ends
// through shutDown.
[[noreturn]] void playPuzzles();

// 1 when item (0..4) has a consonant capital, in any of its 80 stored
// columns, that is Unguessed on game.board; else 0.
int itemHasUnguessedConsonant(int item);

// The turn passes to the next player of the game.
void nextPlayer();
