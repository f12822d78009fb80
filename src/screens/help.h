#pragma once

// The help box for the settings in force; waits for a key or click, puts
// the screen back and returns 0.
int showHelp();
