#pragma once

enum OptionsMode : int { OptionsAtStartup = 0, OptionsInGame = 1 };

// How the options screen was left, as the codes it has always returned.
enum OptionsResult : int {
    OptionsCancelled = 0,  // Escape: the changes made stay; at start-up the game ends
    OptionsDone = 1,       // Enter, or a click on the prompt's row
};

// The options screen. Each key changes its setting at once. Leaves the
// screen drawn.
OptionsResult chooseOptions(OptionsMode mode);

// The next key, or the key a click on the options screen stands for.
int readOptionKey();
