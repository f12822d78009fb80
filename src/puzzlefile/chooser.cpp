#include "puzzlefile/chooser.h"

#include "game/state/state.h"
#include "input/wholekey.h"
#include "platform/console.h"
#include "platform/cp437.h"

namespace {

constexpr int MaxListed = 80;
constexpr int FirstListRow = 3, LastListRow = 22, PromptRow = 24;  // screen rows

// The list's layout, which the drawing and the clicks both take: four
// entries to a row, each 20 columns wide, from the window's first column
// (screen column 2) on the row below the heading.
constexpr int EntriesPerRow = 4;
constexpr int EntryWidth = 20;

int entryColumn(int number) { return EntryWidth * ((number - 1) % EntriesPerRow) + 1; }  // in the window
int entryRow(int number) { return (number - 1) / EntriesPerRow + 2; }                    // in the window

// The entry a click on a list row stands for. Its own rule, not the drawn
// entries': the screen column divided by the width, so that column 20 is
// already the next entry and column 80 the first of the next row.
int entryAt(int column, int row) { return (row - FirstListRow) * EntriesPerRow + column / EntryWidth + 1; }

bool isDigit(int code) { return code >= '0' && code <= '9'; }

// One key with echo; an extended key is 0, which is no digit.
int readEchoedKey() { return readWholeKeyEcho().code; }

void writeEntry(int number, const char* name) {
    char shown[ShortNameFieldBytes];
    cp437FromUtf8(name, shown, sizeof shown);
    printData(" %3d %s ", number, shown);
}

}  // namespace

void choosePuzzleFile(FileSearch& search) {
    setTextWindow(1, 1, 80, 25);
    setTextBackground(Cyan);
    setTextColour(White);
    clearWindow();
    moveCursor(18, 1);
    printFormatted("Tavrin %3.3s", VersionText);

    setTextWindow(2, 2, 79, 24);
    setTextColour(White);
    setTextBackground(Black);
    clearWindow();
    setCursorShape(CursorUnderline);
    // Eighty characters in a window of 78: the last two blanks wrap onto the
    // next row, where entry 1 covers them.
    moveCursor(1, 1);
    printFormatted("   # --Puzzles---      # --Puzzles---      # --Puzzles---      # --Puzzles---   ");
    moveCursor(entryColumn(1), entryRow(1));
    writeEntry(1, search.name);

    int listed = 1;
    while (listed < MaxListed && findNext(search)) {
        int n = listed + 1;
        moveCursor(entryColumn(n), entryRow(n));
        writeEntry(n, search.name);
        listed = n;
    }

    ++game.defaultFileNumber;
    if (game.defaultFileNumber > listed) game.defaultFileNumber = 1;
    search.name[0] = NoChoiceMark;

    int choice = 1;
    if (listed > 1) {
        expectInput(InputKind::Number);
        do {
            moveCursor(1, 23);
            printFormatted("Enter puzzle number [%2d]:       ", game.defaultFileNumber);
            moveCursor(27, 23);
            choice = readFileNumber(game.defaultFileNumber);
        } while (choice != FileNumberCancelled && (choice < 1 || choice > listed));
        expectInput(InputKind::Keys);
        if (choice == FileNumberCancelled) return;
    }

    setCursorShape(CursorHidden);
    rewindSearch(search);
    for (int step = 1; step < choice; ++step) findNext(search);
}

bool choiceCancelled(const FileSearch& search) { return search.name[0] == NoChoiceMark; }

int readFileNumber(int defaultNumber) {
    if (game.settings.mouseEnabled == 0) return readFileNumberKeys(defaultNumber);
    mouseShow();
    for (;;) {
        int result = 0;
        if (keyWaiting()) {
            mouseHide();
            result = readFileNumberKeys(defaultNumber);
        } else {
            refreshPresses();
            if (game.leftPress.count <= 0 && game.rightPress.count <= 0) {
                waitForInput(-1);
                continue;
            }
            mouseHide();
            const PressRecord& press = game.leftPress.count > 0 ? game.leftPress : game.rightPress;
            if (press.row >= FirstListRow && press.row <= LastListRow)
                result = entryAt(press.column, press.row);
            else if (press.row == PromptRow)
                result = defaultNumber;
        }
        if (result != 0) return result;
        // A typed 0 or a click off the list: the pointer comes back (every
        // hide is answered by a show) and the wait goes on.
        mouseShow();
    }
}

int readFileNumberKeys(int defaultNumber) {
    int first = readEchoedKey();
    if (first == Escape) return FileNumberCancelled;
    if (first == Enter) return defaultNumber;
    if (!isDigit(first)) return FileNumberInvalid;
    int second = readEchoedKey();
    if (second == Enter) return first - '0';
    if (isDigit(second)) return 10 * (first - '0') + (second - '0');
    return FileNumberInvalid;
}
