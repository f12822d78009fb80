#pragma once
// One guess of the current player on one item.

#include <cstdint>

// The values 1 and 2 are also the LetterStates Hit and Miss: the state the
// guessed letter took.
enum TurnResult : int {
    TurnHit = 1,         // the letter is in the item
    TurnMiss = 2,        // not in the item, time out, BANKRUPT or LOSE TURN
    TurnNextPuzzle = 3,  // leave this puzzle
    TurnQuit = 4,        // end the game
};

// Why a turn was missed. The misses sound alike; the reason tells them
// apart for the players.
enum class TurnMissReason : uint8_t {
    None,            // the turn was no miss
    LetterNotThere,  // a letter guessed that the item does not hold
    TimeUp,          // the level's time for a guess ran out
    Bankrupt,        // the wheel stopped on BANKRUPT
    LoseTurn,        // the wheel stopped on LOSE TURN
};

struct TurnOutcome {
    TurnResult result = TurnQuit;
    TurnMissReason missReason = TurnMissReason::None;  // set for TurnMiss only
    int letter = 0;       // the capital guessed: TurnHit, and a miss of LetterNotThere
    int occurrences = 0;  // TurnHit: how often the item holds it
};

// item 0..3 a clue, 4 the solution. Spins the wheel first for a clue in
// money mode, then reads inputs until one settles the turn; the menu
// commands that do not leave the puzzle are carried out on the way. The
// level's time limit counts from the wheel's stop (or the turn's start)
// through all of them, their pop-ups included.
TurnOutcome takeTurn(int item);

// Occurrences of the capital `letter` in the first 65 columns of the
// item's three lines.
int countInItem(int item, int letter);
