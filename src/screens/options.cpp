#include "screens/options.h"

#include "game/state/state.h"
#include "platform/console.h"
#include "screens/frame.h"

namespace {

// One choice of the screen: its first character in red while it is the
// setting in force, the rest of its label in white.
void printChoice(int column, int row, char first, const char* rest, bool current) {
    moveCursor(column, row);
    setTextColour(current ? Red : White);
    printFormatted("%c", first);
    setTextColour(White);
    printFormatted("%s", rest);
}

void printModeTexts(OptionsMode mode) {
    if (mode == OptionsAtStartup) {
        setTextColour(Black);
        moveCursor(17, 4);
        printFormatted("  A Game of Logic  ");
        setTextColour(DarkGrey);
        moveCursor(17, 5);
        printFormatted("(and a bit of luck)");
    } else {
        setTextColour(Black);
        moveCursor(10, 4);
        printFormatted("Specify the options to change:");
        setTextColour(DarkGrey);
        moveCursor(5, 6);
        printFormatted("(Some options will not change immediately)");
    }
}

void printChoices(OptionsMode mode) {
    const GameSettings& s = game.settings;
    printChoice(15, 10, '1', "-player", s.playerCount == 1);
    printChoice(30, 10, '2', "", s.playerCount == 2);
    printChoice(35, 10, '3', "", s.playerCount == 3);
    printChoice(40, 10, '4', "    -players", s.playerCount == 4);
    printChoice(15, 12, 'B', "eginner", !s.expertLevel && !s.wizardLevel);
    printChoice(30, 12, 'E', "xpert", s.expertLevel != 0);
    printChoice(45, 12, 'W', "izard", s.wizardLevel != 0);
    printChoice(15, 14, 'M', "ouse", s.mouseEnabled != 0);
    printChoice(30, 14, 'K', "eyboard", s.mouseEnabled == 0);
    printChoice(15, 16, 'N', "oise", s.soundOn != 0);
    printChoice(30, 16, 'O', "ff", s.soundOn == 0);
    printChoice(15, 18, 'C', "onsecutive", s.randomClueOrder == 0);
    printChoice(30, 18, 'R', "andom", s.randomClueOrder != 0);
    printChoice(15, 20, 'P', "oints", s.moneyMode == 0);
    printChoice(30, 20, 'D', "ollars", s.moneyMode != 0);
    if (mode == OptionsInGame) {
        printChoice(15, 22, 'S', "olution", s.allCluesMode == 0);
        printChoice(30, 22, 'A', "ll Clues", s.allCluesMode != 0);
    }
    setTextColour(White);
    moveCursor(15, 24);
    printFormatted("Enter 1st character to change, ENTER to continue");
}

// Applies one key of the table to the settings. Keys outside it change
// nothing.
void applyKey(int code) {
    GameSettings& s = game.settings;
    switch (code) {
    case '1': case '2': case '3': case '4': s.playerCount = static_cast<int16_t>(code - '0'); break;
    case 'B': s.expertLevel = 0; s.wizardLevel = 0; break;
    case 'E': s.expertLevel = static_cast<int16_t>((s.expertLevel + 1) % 2); break;
    case 'W': s.wizardLevel = static_cast<int16_t>((s.wizardLevel + 1) % 2); break;
    case 'M': s.mouseEnabled = static_cast<int16_t>(mouseReset()); break;
    case 'K': s.mouseEnabled = 0; break;
    case 'N': s.soundOn = 1; break;
    case 'O': s.soundOn = 0; break;
    case 'C': s.randomClueOrder = 0; break;
    case 'R': s.randomClueOrder = 1; break;
    case 'P': s.moneyMode = 0; break;
    case 'D': s.moneyMode = 1; break;
    case 'S': s.allCluesMode = 0; break;
    case 'A': s.allCluesMode = 1; break;
    default: break;
    }
}

// A key without echo; an extended key becomes a blank, which no choice uses.
int readPlainKey() {
    int code = readKey();
    if (code != 0) return code;
    readKey();  // its scan code
    return ' ';
}

struct HotSpot {
    int row;
    int firstColumn;
    int lastColumn;
    int result;
};

// Each spot starts on the first character of its label or one column
// before it. Row 22 answers on both screens.
constexpr HotSpot hotSpots[] = {
    {10, 15, 18, '1'}, {10, 29, 33, '2'}, {10, 34, 38, '3'}, {10, 39, 43, '4'},
    {12, 15, 18, 'B'}, {12, 29, 33, 'E'}, {12, 44, 48, 'W'},
    {14, 15, 18, 'M'}, {14, 29, 33, 'K'},
    {16, 15, 18, 'N'}, {16, 29, 33, 'O'},
    {18, 15, 18, 'C'}, {18, 29, 33, 'R'},
    {20, 15, 18, 'P'}, {20, 29, 33, 'D'},
    {22, 15, 18, 'S'}, {22, 29, 33, 'A'},
};

int hotSpotAt(int column, int row) {
    if (row == 24) return Enter;
    for (const HotSpot& spot : hotSpots)
        if (spot.row == row && column >= spot.firstColumn && column <= spot.lastColumn)
            return spot.result;
    return 0;
}

}  // namespace

int readOptionKey() {
    if (game.settings.mouseEnabled == 0) return readPlainKey();
    mouseShow();
    for (;;) {
        if (keyWaiting()) {
            mouseHide();
            return readPlainKey();
        }
        refreshPresses();
        const PressRecord& left = game.leftPress;
        const PressRecord& right = game.rightPress;
        if (left.count <= 0 && right.count <= 0) {
            waitForInput(-1);
            continue;
        }
        mouseHide();
        int column = right.column;
        int row = right.row;
        if (left.count > 0) {
            column = left.column;
            // Both buttons in one poll: row 23 holds no spot.
            row = right.count > 0 ? 23 : left.row;
        }
        int result = hotSpotAt(column, row);
        if (result > 0) return result;
        mouseShow();
    }
}

int chooseOptions(OptionsMode mode) {
    openBox(1, 1, 80, 25, Cyan, White);
    openBox(15, 2, 65, 8, LightGrey, Magenta);
    setTextColour(Yellow);
    moveCursor(11, 2);
    printFormatted("Tavrinel (Tavrin V%4.4s)", VersionText);

    bool modeTextsShown = false;
    int code = 0;
    while (code != Enter) {
        if (!modeTextsShown) {
            printModeTexts(mode);
            modeTextsShown = true;
        }
        setTextWindow(1, 1, 80, 25);
        setTextBackground(Cyan);
        setTextColour(White);
        printChoices(mode);

        code = readOptionKey();
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        if (code == Escape) return 0;
        applyKey(code);
    }
    return 1;
}
