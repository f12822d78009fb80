#include "puzzlefile/description.h"

#include "game/state/state.h"
#include "input/wait.h"
#include "platform/console.h"
#include "puzzlefile/reader.h"
#include "screens/frame.h"

namespace {
constexpr int BoxLeft = 3, BoxTop = 8, BoxRight = 77, BoxBottom = 16;
}  // namespace

void showDescriptionBox(const char* modeWord) {
    const PuzzleFileState& file = puzzleFileState();
    saveScreen();
    openBox(BoxLeft, BoxTop, BoxRight, BoxBottom, Brown, White);
    setTextColour(Black);

    moveCursor(30, 1);
    printFormatted(" DESCRIPTION ");
    // The maker's text is shown byte for byte: a control byte is a glyph.
    // Each line stops at its first zero byte, after at most 70 bytes.
    for (int line = 0; line < 3; ++line) {
        moveCursor(5, 3 + line);
        printData("%.70s", reinterpret_cast<const char*>(file.fileDescription[line]));
    }
    moveCursor(5, 7);
    printFormatted("File contains %d puzzles and ", file.puzzleCount);
    if (game.settings.allCluesMode != 0)
        printFormatted("the %s mode is 'All Clues'", modeWord);
    else
        printFormatted("the %s mode is 'Solution Only'", modeWord);
    moveCursor(25, 9);
    printFormatted(" Press any key to continue ");

    waitKeyOrClick();
    restoreScreen();
}

int showDescription() {
    showDescriptionBox("current");
    return 0;
}
