#pragma once

enum OptionsMode : int { OptionsAtStartup = 0, OptionsInGame = 1 };

// The options screen. Each key changes its setting at once. Returns 1 on
// Enter (or a click on row 24), 0 on Escape. Leaves the screen drawn.
int chooseOptions(OptionsMode mode);

// The next key, or the key a click on the options screen stands for.
int readOptionKey();
