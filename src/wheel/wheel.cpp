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

// A new wheel for clue `item`: every slot one of the fifteen amounts 150,
// 200, ... 850 dollars, in the eight backgrounds in turn from black; then
// BANKRUPT on a random slot, LOSE TURN ten slots on and the clue's jackpot
// eight slots after that.
void buildWheel(int item) {
    game.wheelBuiltForItem = static_cast<int16_t>(item);
    for (int i = 0; i < WheelSlots; ++i) {
        game.wheelValue[i] = static_cast<int16_t>(50 * (3 + randomBelow(15)));
        game.wheelColour[i] = static_cast<TextColour>(i % 8);
    }
    const int bankrupt = randomBelow(WheelSlots);
    const int loseTurn = (bankrupt + 10) % WheelSlots;
    const int jackpot = (loseTurn + 8) % WheelSlots;
    game.wheelValue[bankrupt] = BankruptValue;
    game.wheelValue[loseTurn] = LoseTurnValue;
    if (Jackpot[item] != 0) game.wheelValue[jackpot] = Jackpot[item];
}

// The choice line on row 8 of the pop-up, piece by piece: its column in the
// pop-up, its text and colours.
struct ChoicePiece {
    int column;
    const char* text;
    TextColour colour;
    TextColour background;
};

constexpr int ChoiceRow = 8;
constexpr ChoicePiece ChoiceLine[] = {
    {8, " G", LightRed, Blue},   {10, "uess ", White, Blue}, {15, "  or  ", White, Red},
    {21, " S", LightRed, Green}, {23, "olve ", White, Green},
};

// Where a click chooses Solve, in the pop-up's columns: the Solve button.
// Like every screen's hot spans it is data of its own beside the drawn
// pieces; any other click stops the wheel.
struct HotSpan {
    int row, first, last;
};
constexpr HotSpan SolveButton{ChoiceRow, 21, 27};

// The slots: five rows of the pop-up show five consecutive entries of the
// wheel, the pointer at the third.
constexpr int SlotColumn = 30;
constexpr int FirstSlotRow = 3;
constexpr int SlotRows = 5;
constexpr int PointerRow = 5;

// The pace: a step each 100 ms until a stop, then eight steps slowing by
// 10 ms each; the result stays shown 1250 ms (not after Solve).
constexpr int StepMs = 100;
constexpr int SlowingSteps = 8;
constexpr int SlowingMs = 10;
constexpr int ResultShownMs = 1250;

// What a look for input during the spin found.
enum class Stop {
    None,   // nothing: the wheel turns on
    Spin,   // a key or a click: the wheel slows down and stops
    Solve,  // S, or a click on the Solve button: the wheel stops at once
};

struct SpinEnd {
    Stop stop = Stop::None;
    bool byExtendedKey = false;  // the stopping key was an extended one
    int pointerSlot = 0;         // the entry at the pointer in the last step shown
};

void drawChoiceLine() {
    for (const ChoicePiece& piece : ChoiceLine) {
        moveCursor(piece.column, ChoiceRow);
        setTextBackground(piece.background);
        setTextColour(piece.colour);
        printFormatted("%s", piece.text);
    }
}

bool onSolveButton(const PressRecord& press, int boxTop) {
    const int row = press.row - boxTop + 1;
    const int column = press.column - PopupLeft + 1;
    return row == SolveButton.row && column >= SolveButton.first && column <= SolveButton.last;
}

// The five visible rows read five consecutive entries from any first slot
// 0 to 29, so the entries after the thirtieth repeat the first four.
static_assert(sizeof GameState::wheelValue / sizeof(int16_t) == WheelSlots + SlotRows - 1);
void repeatFirstSlots() {
    for (int i = 0; i < SlotRows - 1; ++i) {
        game.wheelValue[WheelSlots + i] = game.wheelValue[i];
        game.wheelColour[WheelSlots + i] = game.wheelColour[i];
    }
}

// One step's picture: the slots from `first` on, the pointer's label
// before the pointer's row.
void drawSlots(int first) {
    for (int k = 0; k < SlotRows; ++k) {
        const int row = FirstSlotRow + k;
        if (row == PointerRow) {
            setTextColour(White);
            setTextBackground(Red);
            moveCursor(10, PointerRow);
            printFormatted("Consonants worth %c", PointerGlyph);
        }
        setTextBackground(game.wheelColour[first + k]);
        moveCursor(SlotColumn, row);
        printWheelSlot(game.wheelValue[first + k]);
    }
}

// Keys first, then clicks of either button (the left one first).
Stop lookForStop(int boxTop, bool& byExtendedKey) {
    if (keyWaiting()) {
        const WholeKey key = readWholeKey();
        byExtendedKey = key.extended();
        return key.code == 's' || key.code == 'S' ? Stop::Solve : Stop::Spin;
    }
    refreshPresses();
    const PressRecord* press = nullptr;
    if (game.leftPress.count > 0)
        press = &game.leftPress;
    else if (game.rightPress.count > 0)
        press = &game.rightPress;
    if (press == nullptr) return Stop::None;
    return onSolveButton(*press, boxTop) ? Stop::Solve : Stop::Spin;
}

// Turns the wheel one slot a step, with a tick, until a key or a click is
// noticed; after a stop it turns eight slowing steps more and reads no
// input, after Solve none. The pointer (mouse) is shown throughout,
// whatever mouseEnabled says: a click stops the wheel either way.
SpinEnd turnUntilStopped(int boxTop) {
    SpinEnd end;
    int first = 0;  // the entry on the first slot row of the next step
    auto step = [&](int pauseMs) {
        playCue(Cue::WheelTick);
        drawSlots(first);
        end.pointerSlot = first + (PointerRow - FirstSlotRow);
        first = (first + 1) % WheelSlots;
        delayMs(pauseMs);
    };
    mouseShow();
    // The current player's device may stop the wheel, and choose Solve.
    InputGate spinner;
    spinner.player = game.currentPlayer;
    spinner.allowed = PlayerInput::Everything;
    acceptInputFrom(spinner);
    while (end.stop == Stop::None) {
        step(StepMs);
        end.stop = lookForStop(boxTop, end.byExtendedKey);
    }
    acceptInputFrom(HostOnly);
    if (end.stop == Stop::Spin)
        for (int k = 1; k <= SlowingSteps; ++k) step(StepMs + SlowingMs * k);
    mouseHide();
    if (end.stop == Stop::Spin) delayMs(ResultShownMs);
    return end;
}

// Drops what came during the spin: one key code more (the scan code of an
// extended stopping key, which was taken with it, or else a key typed
// meanwhile, whole: a lone scan code would come back as a letter guess),
// and every click.
void dropInputOfTheSpin(const SpinEnd& end) {
    if (!end.byExtendedKey && keyWaiting()) readWholeKey();
    refreshPresses();
}

// "Only Vowels Remain" for a second in the open pop-up, which then closes.
void sayOnlyVowelsRemain() {
    moveCursor(10, 5);
    printFormatted("Only Vowels Remain");
    delayMs(1000);
    restoreScreen();
    game.vowelsOnlyShown = 1;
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
    const int item = game.itemIndex;
    if (game.solveChosen != 0) return SpinNoMoney;
    if (game.consonantsRemain == 0 && game.vowelsOnlyShown == 1) return SpinNoMoney;
    if (item < 0 || item >= ClueCount) return SpinNoMoney;  // the solution is played without the wheel

    saveScreen();
    const int boxTop = popupTop(item);
    openBox(PopupLeft, boxTop, PopupRight, boxTop + PopupHeight - 1, Red, White);
    if (game.consonantsRemain == 0) {
        sayOnlyVowelsRemain();
        return SpinNoMoney;
    }
    game.vowelsOnlyShown = 0;
    drawChoiceLine();
    if (game.wheelBuiltForItem != item) buildWheel(item);
    repeatFirstSlots();

    const SpinEnd end = turnUntilStopped(boxTop);
    restoreScreen();
    dropInputOfTheSpin(end);

    if (end.stop == Stop::Solve) {
        game.solveChosen = 1;
        return SpinNoMoney;
    }
    return game.wheelValue[end.pointerSlot] / 50;
}
