#pragma once

// What spinWheel returns: one of these codes, or the worth of each
// consonant in units of 50 dollars, SpinLowestWorth or more (3 to 17, or
// 50, 70 and 100 for the jackpots). The guess turn keeps it as the spin
// value, so the codes are the values it has always had.
enum SpinCode : int {
    SpinNoMoney = 0,   // Solve chosen, now or before, or only vowels left
    SpinBankrupt = 1,
    SpinLoseTurn = 2,
};
constexpr int SpinLowestWorth = 3;

// Spins the money wheel for a guess on clue game.itemIndex: a SpinCode or
// the worth of each consonant.
int spinWheel();

// Nine characters at the cursor: " BANKRUPT" for 50, "LOSE TURN" for 100,
// else the dollars in "  %5d  ".
void printWheelSlot(int value);
