/*
 * Waits for a key or click by checking for both after each wake-up; one that brings neither only
 * goes round again.
 */
#include "input/wait.h"

#include "game/state/state.h"
#include "input/wholekey.h"
#include "platform/console.h"

namespace {

// A key's code, or Enter for an extended key.
int readAnyKey() {
    WholeKey key = readWholeKey();
    return key.extended() ? Enter : key.code;
}

}  // namespace

int waitKeyOrClick() {
    if (game.settings.mouseEnabled == 0) return readAnyKey();
    for (;;) {
        refreshPresses();
        int result = 0;
        if (game.leftPress.count > 0 || game.rightPress.count > 0) result = Enter;
        // A waiting key overrides a click seen in the same round.
        if (keyWaiting()) result = readAnyKey();
        if (result != 0) return result;
        waitForInput(-1);
    }
}
