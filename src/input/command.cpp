#include "input/command.h"

#include <cstdint>

#include "game/state/state.h"
#include "input/elapsed.h"
#include "platform/console.h"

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
    {59, CmdHelp},     {60, CmdQuit},    {61, CmdNext},     {62, CmdOptions},
    {63, CmdPuzzles},  {64, CmdDescribe}, {65, CmdSave},    {66, CmdRestore},
    {35, CmdHelp},     {16, CmdQuit},    {49, CmdNext},     {24, CmdOptions},
    {25, CmdPuzzles},  {32, CmdDescribe}, {31, CmdSave},    {19, CmdRestore},
};

bool limitPassed(int shownSeconds) {
    if (game.settings.wizardLevel != 0) return shownSeconds > 30;
    if (game.settings.expertLevel != 0) return shownSeconds > 60;
    return false;
}

// Reads one whole key: its code when it is 1..127 or a command key, else 0.
int takeKey() {
    int code = readKey();
    if (code == 0) return commandForScanCode(readKey());
    if (code >= 128) return 0;
    return code;
}

}  // namespace

int commandForScanCode(int scan) {
    for (const ScanCommand& entry : ScanCommands)
        if (entry.scan == scan) return entry.command;
    return 0;
}

int commandForClick(int column, int row) {
    if (row == 2) {
        if (column >= 8 && column <= 12) return CmdQuit;
        switch (column) {
        case 14: return CmdNext;
        case 20: return CmdOptions;
        case 28: return CmdPuzzles;
        case 36: return CmdDescribe;
        case 46: return CmdSave;
        case 52: return CmdRestore;
        case 67: return CmdHelp;
        default: return 0;
        }
    }
    if (row == 3 && column >= 15 && column <= 65 && (column - 15) % 2 == 0)
        return 'A' + (column - 15) / 2;
    return 0;
}

int readCommand() {
    const int64_t start = currentTime();
    const bool withMouse = game.settings.mouseEnabled != 0;
    if (!withMouse) {
        // Keyboard only: a key already typed is taken before the seconds
        // are looked at.
        for (;;) {
            if (keyWaiting()) {
                int code = takeKey();
                if (code != 0) return code;
                continue;
            }
            if (limitPassed(showElapsed(start))) return CmdTimeout;
            // A click is left for the next reader that looks (the wheel
            // does); it does not end this wait.
            waitForInput(msUntilNextSecond() + WakeSlackMs, false);
        }
    }

    mouseShow();
    for (;;) {
        if (limitPassed(showElapsed(start))) return CmdTimeout;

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
