#pragma once
// The browser page's backend: shows the console's screen in the page's
// terminal (xterm.js), reads the bytes that terminal sends through the same
// key decoder as the terminal game, sounds tones through Web Audio and keeps
// written files in the browser's storage. Everything it asks of the page
// goes through the page's `Module.tavWeb` object, declared in
// web/page/seam.js; its waits are promises that the page resolves
// (Asyncify), so a waiting game uses no CPU. Why the storage did not keep a
// file is the page's text, handed back by keepWrittenFiles.

#include <string>

#include "platform/backend.h"

Backend& webBackend();

// The folders the page prepares: the user's save and puzzle folders, which
// it keeps in the browser's storage (a database for each, named by its
// path), and the read-only folder it fills with the bundled puzzles.
struct WebFolders {
    std::string saves;
    std::string userPuzzles;
    std::string bundledPuzzles;
};

// Before the game starts: the page makes the folders, puts the bundled
// puzzles in theirs and brings in the files it keeps. Blocks until that is
// done; storage that does not answer within 3 s leaves the page keeping no
// files (it says so).
void prepareWebFiles(const WebFolders& folders);
