#pragma once
// One guess of the current player on one item.

enum TurnResult : int {
    TurnHit = 1,         // the letter is in the item
    TurnMiss = 2,        // not in the item, time out, BANKRUPT or LOSE TURN
    TurnNextPuzzle = 3,  // leave this puzzle
    TurnQuit = 4,        // end the game
};

// item 0..3 a clue, 4 the solution. Spins the wheel first for a clue in
// money mode, then reads inputs until one settles the turn; the menu
// commands that do not leave the puzzle are carried out on the way.
int takeTurn(int item);

// Occurrences of the capital `letter` in the first 65 columns of the
// item's three lines.
int countInItem(int item, int letter);
