#include "input/command.h"

#include <cstdint>

#include "game/state/state.h"
#include "input/elapsed.h"
#include "input/menubar.h"
#include "input/wholekey.h"
#include "platform/console.h"
#include "platform/scancodes.h"

namespace {

// The wait for the next second ends a little after the calendar second
// turns, so that a timer that fires a shade early still finds the new
// second instead of waking once more for the last millisecond.
constexpr int WakeSlackMs = 10;

struct ScanCommand {
    int scan;
    int command;
};

constexpr ScanCommand ScanCommands[] = {
    {ScanF1, CmdHelp},       {ScanF2, CmdQuit},       {ScanF3, CmdNext},     {ScanF4, CmdOptions},
    {ScanF5, CmdPuzzles},    {ScanF6, CmdDescribe},   {ScanF7, CmdSave},     {ScanF8, CmdRestore},
    {ScanAltH, CmdHelp},     {ScanAltQ, CmdQuit},     {ScanAltN, CmdNext},   {ScanAltO, CmdOptions},
    {ScanAltP, CmdPuzzles},  {ScanAltD, CmdDescribe}, {ScanAltS, CmdSave},   {ScanAltR, CmdRestore},
};

bool limitPassed(int shownSeconds) {
    const int allowed = guessSecondsAllowed(game.settings);
    return allowed > 0 && shownSeconds > allowed;
}

// Reads one whole key: its code when it is 1..127 or a command key, else 0.
int takeKey() {
    WholeKey key = readWholeKey();
    if (key.extended()) return commandForScanCode(key.scan);
    if (key.code >= 128) return 0;
    return key.code;
}

// What a guess may take from the current player's device: letters, typed or
// clicked on the letters row, and no command.
InputGate guessGate() {
    InputGate gate;
    gate.player = game.currentPlayer;
    gate.allowed = PlayerInput::Letters;
    gate.letterClicks = {LettersRow, letterColumn(0), letterColumn(25)};
    return gate;
}

int readGuessInput(int64_t guessStart);

}  // namespace

int commandForScanCode(int scan) {
    for (const ScanCommand& entry : ScanCommands)
        if (entry.scan == scan) return entry.command;
    return 0;
}

int commandForClick(int column, int row) {
    if (row == MenuBarRow) {
        for (const MenuWord& word : MenuWords)
            if (column >= word.hotFirst && column <= word.hotLast) return word.command;
        return 0;
    }
    if (row == LettersRow && column >= letterColumn(0) && column <= letterColumn(25) &&
        (column - FirstLetterColumn) % LetterSpacing == 0)
        return 'A' + (column - FirstLetterColumn) / LetterSpacing;
    return 0;
}

int readCommand(int64_t guessStart) {
    acceptInputFrom(guessGate());
    const int code = readGuessInput(guessStart);
    acceptInputFrom(HostOnly);
    return code;
}

namespace {

int readGuessInput(int64_t guessStart) {
    // The seconds as they stand, drawn again over the title bar just drawn.
    // A limit that passed meanwhile (in a pop-up of this guess) ends the
    // guess before a key typed since is looked at.
    forgetElapsedShown();
    if (limitPassed(showElapsed(guessStart))) return CmdTimeout;

    const bool withMouse = game.settings.mouseEnabled != 0;
    if (!withMouse) {
        // Keyboard only: from here on a key already typed is taken before
        // the seconds are looked at.
        for (;;) {
            if (keyWaiting()) {
                int code = takeKey();
                if (code != 0) return code;
                continue;
            }
            if (limitPassed(showElapsed(guessStart))) return CmdTimeout;
            // A click is left for the next reader that looks (the wheel
            // does); it does not end this wait.
            waitForInput(msUntilNextSecond() + WakeSlackMs, false);
        }
    }

    mouseShow();
    for (;;) {
        if (limitPassed(showElapsed(guessStart))) return CmdTimeout;

        if (keyWaiting()) {
            mouseHide();
            int code = takeKey();
            if (code != 0) return code;
            mouseShow();
            continue;
        }

        refreshPresses();
        if (game.leftPress.count > 0 || game.rightPress.count > 0) {
            mouseHide();
            const PressRecord& press = game.leftPress.count > 0 ? game.leftPress : game.rightPress;
            int code = commandForClick(press.column, press.row);
            if (code != 0) return code;
            mouseShow();
            continue;
        }

        waitForInput(msUntilNextSecond() + WakeSlackMs);
    }
}

}  // namespace
