#include "screens/options.h"

#include "game/state/state.h"
#include "input/wholekey.h"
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

// One choice of the screen as data that the drawing and the clicks both
// walk: where its label stands, and the columns a click answers on. The hot
// spans are fixed on their own: most start one column before their label.
struct Choice {
    int row;
    int column;        // of the label's first character, its key
    char key;
    const char* rest;  // the rest of the label
    int hotFirst;
    int hotLast;
    bool inGameOnly;   // drawn only on the in-game screen (its spot answers on both)
    bool (*inForce)(const GameSettings&);
};

constexpr Choice Choices[] = {
    {10, 15, '1', "-player", 15, 18, false, [](const GameSettings& s) { return s.playerCount == 1; }},
    {10, 30, '2', "", 29, 33, false, [](const GameSettings& s) { return s.playerCount == 2; }},
    {10, 35, '3', "", 34, 38, false, [](const GameSettings& s) { return s.playerCount == 3; }},
    {10, 40, '4', "    -players", 39, 43, false, [](const GameSettings& s) { return s.playerCount == 4; }},
    {12, 15, 'B', "eginner", 15, 18, false,
     [](const GameSettings& s) { return !s.expertLevel && !s.wizardLevel; }},
    {12, 30, 'E', "xpert", 29, 33, false, [](const GameSettings& s) { return s.expertLevel != 0; }},
    {12, 45, 'W', "izard", 44, 48, false, [](const GameSettings& s) { return s.wizardLevel != 0; }},
    {14, 15, 'M', "ouse", 15, 18, false, [](const GameSettings& s) { return s.mouseEnabled != 0; }},
    {14, 30, 'K', "eyboard", 29, 33, false, [](const GameSettings& s) { return s.mouseEnabled == 0; }},
    {16, 15, 'N', "oise", 15, 18, false, [](const GameSettings& s) { return s.soundOn != 0; }},
    {16, 30, 'O', "ff", 29, 33, false, [](const GameSettings& s) { return s.soundOn == 0; }},
    {18, 15, 'C', "onsecutive", 15, 18, false, [](const GameSettings& s) { return s.randomClueOrder == 0; }},
    {18, 30, 'R', "andom", 29, 33, false, [](const GameSettings& s) { return s.randomClueOrder != 0; }},
    {20, 15, 'P', "oints", 15, 18, false, [](const GameSettings& s) { return s.moneyMode == 0; }},
    {20, 30, 'D', "ollars", 29, 33, false, [](const GameSettings& s) { return s.moneyMode != 0; }},
    {22, 15, 'S', "olution", 15, 18, true, [](const GameSettings& s) { return s.allCluesMode == 0; }},
    {22, 30, 'A', "ll Clues", 29, 33, true, [](const GameSettings& s) { return s.allCluesMode != 0; }},
};

// The prompt's row; a click anywhere on it stands for Enter.
constexpr int PromptRow = 24;

void printChoices(OptionsMode mode) {
    for (const Choice& choice : Choices) {
        if (choice.inGameOnly && mode != OptionsInGame) continue;
        printChoice(choice.column, choice.row, choice.key, choice.rest, choice.inForce(game.settings));
    }
    setTextColour(White);
    moveCursor(15, PromptRow);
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
    WholeKey key = readWholeKey();
    return key.extended() ? ' ' : key.code;
}

int hotSpotAt(int column, int row) {
    if (row == PromptRow) return Enter;
    for (const Choice& choice : Choices)
        if (choice.row == row && column >= choice.hotFirst && column <= choice.hotLast) return choice.key;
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
