#pragma once
// A lower bound for the bytes that carry a change of the screen: what a
// terminal needs at the least to turn one screen into the next, so that the
// bytes a program actually sent can be set beside it.
//
// The price of a changed cell is its UTF-8 bytes, the SGR sequence that sets
// its look when that differs from the pen in use, and a cursor move when the
// cursor is not already on it. The cheapest of these is taken each time:
// - a move: the shortest of an absolute position (CUP, with the parameters
//   that may be left out left out), a column or row of its own (HPA, VPA),
//   relative steps (CUF, CUB, CUU, CUD), carriage return, backspaces and line
//   feeds;
// - rewriting the unchanged cells in between instead, when that is cheaper;
// - a run of identical cells sent once and repeated (REP);
// - an SGR either changing only what differs or starting from a reset.
// A blank (without reverse or underline) shows only its background, so a
// blank whose text colour alone changed is no change, and a blank is written
// with whatever text colour is in use.
// The pen in use before the first changed cell is taken to be the one that
// cell needs, and the cursor starts where the terminal showed it. Erasing
// (EL, ECH) and scrolling are not counted as ways to carry a change, so the
// bound can only be too low for a screen that blanks many cells at once.

#include "pty_session.h"

struct ChangeCost {
    int changedCells = 0;
    int fewestBytes = 0;
};

ChangeCost fewestBytes(const ScreenShot& before, const ScreenShot& after);

// The parts of the price, 0-based positions.
int moveBytes(int fromRow, int fromColumn, int toRow, int toColumn);
int sgrBytes(const Pen& from, const Pen& to);
