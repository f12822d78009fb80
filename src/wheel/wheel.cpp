#include "wheel/wheel.h"

#include <cstdint>

#include "game/state/state.h"
#include "input/tones.h"
#include "input/wholekey.h"
#include "platform/console.h"
#include "screens/frame.h"
#include "screens/gamescreen.h"

namespace {

constexpr int WheelSlots = 30;
constexpr int BankruptValue = 50;
constexpr int LoseTurnValue = 100;
constexpr uint8_t PointerGlyph = 16;  // a right-pointing triangle in code page 437

// The pop-up sits between the clues so that it never covers the one being
// played: from the row below clues 1 to 3, and ending on the row above clue 4.
constexpr int PopupLeft = 15, PopupRight = 55, PopupHeight = 9;
constexpr int popupTop(int item) {
    return item < ClueCount - 1 ? itemLastRow(item) + 1 : ItemPlaces[item].firstRow - PopupHeight;
}
constexpr int16_t Jackpot[4] = {0, 2500, 3500, 5000};  // clue 1 has none

void buildWheel(int item) {
    game.wheelBuiltForItem = static_cast<int16_t>(item);
    for (int i = 0; i < WheelSlots; ++i) {
        game.wheelValue[i] = static_cast<int16_t>(50 * (3 + randomBelow(15)));
        game.wheelColour[i] = static_cast<TextColour>(i % 8);  // the eight backgrounds in turn, from Black
    }
    int p = randomBelow(WheelSlots);
    game.wheelValue[p] = BankruptValue;
    p = (p + 10) % WheelSlots;
    game.wheelValue[p] = LoseTurnValue;
    p = (p + 8) % WheelSlots;
    if (Jackpot[item] != 0) game.wheelValue[p] = Jackpot[item];
}

void printChoiceLine() {
    moveCursor(8, 8);
    setTextBackground(Blue);
    setTextColour(LightRed);
    printFormatted(" G");
    setTextColour(White);
    printFormatted("uess ");
    setTextBackground(Red);
    printFormatted("  or  ");
    setTextBackground(Green);
    setTextColour(LightRed);
    printFormatted(" S");
    setTextColour(White);
    printFormatted("olve ");
}

// Five slots from `top`, the third one at the pointer.
void drawSlots(int top) {
    for (int row = 3; row <= 7; ++row) {
        int slot = top + row - 3;
        if (row == 5) {
            setTextColour(White);
            setTextBackground(Red);
            moveCursor(10, 5);
            printFormatted("Consonants worth %c", PointerGlyph);
        }
        setTextBackground(game.wheelColour[slot]);
        moveCursor(30, row);
        printWheelSlot(game.wheelValue[slot]);
    }
}

bool onSolveButton(const PressRecord& press, int boxTop) {
    return press.row == boxTop + 7 && press.column >= 35 && press.column <= 41;
}

}  // namespace

void printWheelSlot(int value) {
    if (value == BankruptValue)
        printFormatted(" BANKRUPT");
    else if (value == LoseTurnValue)
        printFormatted("LOSE TURN");
    else
        printFormatted("  %5d  ", value);
}

int spinWheel() {
    if (game.solveChosen != 0 || (game.consonantsRemain == 0 && game.vowelsOnlyShown == 1)) return SpinNoMoney;
    const int item = game.itemIndex;
    if (item < 0 || item > 3) return SpinNoMoney;  // the solution is played without the wheel

    saveScreen();
    const int boxTop = popupTop(item);
    openBox(PopupLeft, boxTop, PopupRight, boxTop + PopupHeight - 1, Red, White);

    if (game.consonantsRemain == 0) {
        moveCursor(10, 5);
        printFormatted("Only Vowels Remain");
        delayMs(1000);
        restoreScreen();
        game.vowelsOnlyShown = 1;
        return SpinNoMoney;
    }
    game.vowelsOnlyShown = 0;
    printChoiceLine();

    if (game.wheelBuiltForItem != item) buildWheel(item);
    for (int i = 0; i < 4; ++i) {
        game.wheelValue[WheelSlots + i] = game.wheelValue[i];
        game.wheelColour[WheelSlots + i] = game.wheelColour[i];
    }

    int top = 0;
    int slow = 0;
    bool stoppedByExtendedKey = false;
    mouseShow();
    while (slow <= 8) {
        playCue(Cue::WheelTick);
        drawSlots(top);
        top = (top + 1) % WheelSlots;
        delayMs(100 + 10 * slow);
        if (slow > 0) {
            ++slow;
            continue;
        }
        if (keyWaiting()) {
            WholeKey key = readWholeKey();
            slow = 1;
            stoppedByExtendedKey = key.extended();
            if (key.code == 's' || key.code == 'S') game.solveChosen = 1;
        } else {
            refreshPresses();
            const PressRecord* press = nullptr;
            if (game.leftPress.count > 0)
                press = &game.leftPress;
            else if (game.rightPress.count > 0)
                press = &game.rightPress;
            if (press != nullptr) {
                slow = 1;
                if (onSolveButton(*press, boxTop)) game.solveChosen = 1;
            }
        }
        if (game.solveChosen != 0) slow = 10;
    }
    mouseHide();
    if (game.solveChosen == 0) delayMs(1250);

    restoreScreen();
    // One key code more is dropped: the scan code of an extended stopping
    // key, which was taken with it, or else a key typed during the spin,
    // whole (a lone scan code would come back as a letter guess).
    if (!stoppedByExtendedKey && keyWaiting()) readWholeKey();
    refreshPresses();

    if (game.solveChosen != 0) return SpinNoMoney;
    return game.wheelValue[top + 1] / 50;
}
