#pragma once

// The Save command: asks for a suffix and writes the saved game file.
// Returns 0.
int saveGame();

// The Restore command. Returns 1 when a game was restored, 0 when no usable
// saved game file was found (the caller sounds the error tone), -1 when the
// user pressed Escape.
int restoreGame();

// The prompts; askSaveSuffix returns 'd' for Enter, else the key (Escape for
// Escape). askRestorePlayers returns nonzero for Y or y.
int askSaveSuffix(const char* name);
int askRestorePlayers();
