// The browser page's program: the game on the web backend. The page gives
// the command line (from its address) and the file system: the bundled
// puzzles in a read-only puzzle folder, the user's saves and added puzzles
// in the browser's storage.

#include <emscripten.h>
#include <sys/stat.h>

#include <string>

#include "game/startup.h"
#include "platform/console.h"
#include "platform/web/puzzle_name.h"
#include "platform/web/web_backend.h"

// For the page's "add a puzzle file": empty when the chooser would list a
// file of this name, else why it is refused. The name is `length` bytes of
// UTF-8, whole as the player gave it: a zero byte in it is part of it.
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
    runProgram(argc, argv);
}
