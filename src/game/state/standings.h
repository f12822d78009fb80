#pragma once
// The final standings, as the players read them after the game: plain
// text for standard output (or the page's end box), built from the records.

#include <string>

#include "game/state/state.h"

// The listed players of `state`, each with their plays, clues, solutions
// and points (or winnings, in dollars), and who won or who tied; one
// player's line alone names no winner. Empty when no listed player has a
// clue or a solution. Names are written as their code page 437 glyphs in
// UTF-8 where `utf8` is set, else as ASCII with '?' for every other glyph:
// a control byte in a name is never written as itself. Lines end in '\n'.
std::string standingsText(const GameState& state, bool utf8);
