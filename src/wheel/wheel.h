#pragma once

// Spins the money wheel for a guess on clue game.itemIndex. Returns 0 for
// no money (Solve chosen, now or before, or only vowels left), 1 BANKRUPT,
// 2 LOSE TURN, else the worth of each consonant in units of 50 dollars.
int spinWheel();

// Nine characters at the cursor: " BANKRUPT" for 50, "LOSE TURN" for 100,
// else the dollars in "  %5d  ".
void printWheelSlot(int value);
