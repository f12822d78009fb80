// The browser page's program: the game on the web backend. The page gives
// the command line (from its address) and the file system: the bundled
// puzzles in a read-only puzzle folder, the user's saves and added puzzles
// in the browser's storage, in the folders this program names.

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "game/startup.h"
#include "platform/console.h"
#include "platform/datafolders.h"
#include "platform/web/puzzle_name.h"
#include "platform/web/web_backend.h"

// For the page's "add a puzzle file": empty when the chooser would list a
// file of this name, else why it is refused. The name is `length` bytes of
// UTF-8, whole as the player gave it: a zero byte in it is part of it.
// Declared for the page in web/page/seam.js.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tav_web_puzzle_name_problem(const char* name, int length) {
    static std::string answer;
    answer = puzzleNameProblem(std::string(name, static_cast<size_t>(length)));
    return answer.c_str();
}

int main(int argc, char** argv) {
    // The virtual file system starts with a mask that gives new files no
    // permissions at all; files are made as on a Linux system instead.
    umask(022);
    useBackend(&webBackend());

    // The folders follow the terminal game's rules in the page's
    // environment, which always has a HOME: the user's save folder and own
    // puzzle folder (the first puzzle folder), and the last shared one,
    // /usr/share/tavrinel/puzzles, where the bundled puzzles go as the
    // Debian package puts them.
    FolderEnvironment environment = processFolderEnvironment();
    DataFolders folders = dataFoldersFrom(environment);
    if (!environment.home || folders.saveFolder.empty() || folders.puzzleFolders.size() < 2) {
        webBackend().printStderr("tavrinel: the page gives the game no home folder\n");
        webBackend().endProgram(1);
    }
    // The current folder is the home folder, empty and not kept (or, should
    // that fail, the root folder the program starts in).
    (void)chdir(environment.home->c_str());
    prepareWebFiles({folders.saveFolder, folders.puzzleFolders.front(), folders.puzzleFolders.back()});
    runProgram(argc, argv);
}
