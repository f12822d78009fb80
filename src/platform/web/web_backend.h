#pragma once
// The browser page's backend: shows the console's screen in the page's
// terminal (xterm.js), reads the bytes that terminal sends through the same
// key decoder as the terminal game, sounds tones through Web Audio and keeps
// written files in the browser's storage. Everything it asks of the page
// goes through the page's `Module.tavWeb` object; its waits are promises
// that the page resolves (Asyncify), so a waiting game uses no CPU.

#include "platform/backend.h"

Backend& webBackend();

// What the page shows when storage refuses a file the game wrote.
constexpr const char* StorageRefusal = "This browser did not store it (its storage is full or blocked)";
