#pragma once

// The description box of the open file, with the mode word `modeWord`
// ("default" on opening, "current" on request). Waits for a key or click
// and puts the screen back.
void showDescriptionBox(const char* modeWord);

// The Describe command: the box with the word "current". Returns 0.
int showDescription();
