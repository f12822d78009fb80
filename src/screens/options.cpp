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

// One choice of the screen as data that the drawing, the keys and the
// clicks all walk: where its label stands, the columns a click answers on,
// when it is the setting in force and what choosing it does. The hot spans
// are fixed on their own: most start one column before their label. A new
// choice is one more entry here.
struct Choice {
    int row;
    int column;        // of the label's first character, its key
    char key;
    const char* rest;  // the rest of the label
    int hotFirst;
    int hotLast;
    bool inGameOnly;   // drawn only on the in-game screen (its key and spot answer on both)
    bool (*inForce)(const GameSettings&);
    void (*choose)(GameSettings&);
};

using S = GameSettings;

constexpr Choice Choices[] = {
    {10, 15, '1', "-player", 15, 18, false,
     [](const S& s) { return s.playerCount == 1; }, [](S& s) { s.playerCount = 1; }},
    {10, 30, '2', "", 29, 33, false,
     [](const S& s) { return s.playerCount == 2; }, [](S& s) { s.playerCount = 2; }},
    {10, 35, '3', "", 34, 38, false,
     [](const S& s) { return s.playerCount == 3; }, [](S& s) { s.playerCount = 3; }},
    {10, 40, '4', "    -players", 39, 43, false,
     [](const S& s) { return s.playerCount == 4; }, [](S& s) { s.playerCount = 4; }},
    {12, 15, 'B', "eginner", 15, 18, false,
     [](const S& s) { return !s.expertLevel && !s.wizardLevel; },
     [](S& s) { s.expertLevel = 0; s.wizardLevel = 0; }},
    {12, 30, 'E', "xpert", 29, 33, false,
     [](const S& s) { return s.expertLevel != 0; },
     [](S& s) { s.expertLevel = static_cast<int16_t>((s.expertLevel + 1) % 2); }},
    {12, 45, 'W', "izard", 44, 48, false,
     [](const S& s) { return s.wizardLevel != 0; },
     [](S& s) { s.wizardLevel = static_cast<int16_t>((s.wizardLevel + 1) % 2); }},
    // The mouse is looked for again: without one, Keyboard is in force.
    {14, 15, 'M', "ouse", 15, 18, false,
     [](const S& s) { return s.mouseEnabled != 0; }, [](S& s) { s.mouseEnabled = static_cast<int16_t>(mouseReset()); }},
    {14, 30, 'K', "eyboard", 29, 33, false,
     [](const S& s) { return s.mouseEnabled == 0; }, [](S& s) { s.mouseEnabled = 0; }},
    {16, 15, 'N', "oise", 15, 18, false,
     [](const S& s) { return s.soundOn != 0; }, [](S& s) { s.soundOn = 1; }},
    {16, 30, 'O', "ff", 29, 33, false,
     [](const S& s) { return s.soundOn == 0; }, [](S& s) { s.soundOn = 0; }},
    {18, 15, 'C', "onsecutive", 15, 18, false,
     [](const S& s) { return s.randomClueOrder == 0; }, [](S& s) { s.randomClueOrder = 0; }},
    {18, 30, 'R', "andom", 29, 33, false,
     [](const S& s) { return s.randomClueOrder != 0; }, [](S& s) { s.randomClueOrder = 1; }},
    {20, 15, 'P', "oints", 15, 18, false,
     [](const S& s) { return s.moneyMode == 0; }, [](S& s) { s.moneyMode = 0; }},
    {20, 30, 'D', "ollars", 29, 33, false,
     [](const S& s) { return s.moneyMode != 0; }, [](S& s) { s.moneyMode = 1; }},
    {22, 15, 'S', "olution", 15, 18, true,
     [](const S& s) { return s.allCluesMode == 0; }, [](S& s) { s.allCluesMode = 0; }},
    {22, 30, 'A', "ll Clues", 29, 33, true,
     [](const S& s) { return s.allCluesMode != 0; }, [](S& s) { s.allCluesMode = 1; }},
};

// The prompt's row; a click anywhere on it stands for Enter.
constexpr int PromptRow = 24;

void drawBanner() {
    openBox(1, 1, 80, 25, Cyan, White);
    openBox(15, 2, 65, 8, LightGrey, Magenta);
    setTextColour(Yellow);
    moveCursor(11, 2);
    printFormatted("Tavrinel (Tavrin V%4.4s)", VersionText);
}

// Every choice row and the prompt, over what the rows showed before.
void printChoices(OptionsMode mode) {
    setTextWindow(1, 1, 80, 25);
    setTextBackground(Cyan);
    setTextColour(White);
    for (const Choice& choice : Choices) {
        if (choice.inGameOnly && mode != OptionsInGame) continue;
        printChoice(choice.column, choice.row, choice.key, choice.rest, choice.inForce(game.settings));
    }
    setTextColour(White);
    moveCursor(15, PromptRow);
    printFormatted("Enter 1st character to change, ENTER to continue");
}

// Carries out the choice of key `code` (upper case); other keys change
// nothing.
void chooseByKey(int code) {
    for (const Choice& choice : Choices)
        if (choice.key == code) choice.choose(game.settings);
}

// A key without echo; an extended key becomes a blank, which no choice uses.
int readPlainKey() {
    WholeKey key = readWholeKey();
    return key.extended() ? ' ' : key.code;
}

// The key a click on (column, row) stands for, or 0 off every hot spot.
int hotSpotAt(int column, int row) {
    if (row == PromptRow) return Enter;
    for (const Choice& choice : Choices)
        if (choice.row == row && column >= choice.hotFirst && column <= choice.hotLast) return choice.key;
    return 0;
}

// The press one poll found: the left button's, else the right button's.
// None when both buttons were pressed before the poll: such a press
// answers nowhere.
const PressRecord* pressOfThePoll() {
    const PressRecord& left = game.leftPress;
    const PressRecord& right = game.rightPress;
    if (left.count > 0 && right.count > 0) return nullptr;
    return left.count > 0 ? &left : &right;
}

int upperCase(int code) { return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code; }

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
        if (game.leftPress.count <= 0 && game.rightPress.count <= 0) {
            waitForInput(-1);
            continue;
        }
        mouseHide();
        if (const PressRecord* press = pressOfThePoll()) {
            if (int key = hotSpotAt(press->column, press->row); key > 0) return key;
        }
        mouseShow();
    }
}

OptionsResult chooseOptions(OptionsMode mode) {
    drawBanner();
    printModeTexts(mode);
    for (;;) {
        printChoices(mode);
        const int code = upperCase(readOptionKey());
        if (code == Escape) return OptionsCancelled;
        if (code == Enter) return OptionsDone;
        chooseByKey(code);
    }
}
