#pragma once
// The pop-ups of Save and Restore, in the box from column 20, row 5 to
// column 60, row 10.

#include <string>

// The suffix that Enter (or a click, or an extended key) gives.
constexpr int DefaultSuffix = 'd';

// Shows `name` (the saved game's name ending in "SVD") and asks for the
// suffix character: DefaultSuffix for Enter, else the key's code, Escape
// for Escape.
int askSaveSuffix(const char* name);

// Asks whether to take the players of the saved game: yes only for Y or y.
bool askRestorePlayers();

// The box that tells that the save `name` failed and why, until a key or a
// click.
void showSaveFailure(const std::string& name, const std::string& reason);
