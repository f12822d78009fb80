#pragma once

// The Save command: asks for a suffix and writes the saved game file.
// Returns 0.
int saveGame();

// What the Restore command came to, as the codes it has always returned.
enum RestoreResult : int {
    RestoreCancelled = -1,  // Escape at the prompt: nothing read
    RestoreFailed = 0,      // no usable saved game file: the caller sounds the error tone
    Restored = 1,           // the puzzle in progress is left for one of the restored table
};

// The Restore command.
RestoreResult restoreGame();

