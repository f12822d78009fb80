/*
 * Blocks until a key or click arrives, sleeping between checks, and reduces either to one nonzero
 * code.
 */
#include "input/wait.h"

#include "game/state/state.h"
#include "platform/console.h"

namespace {

int readWholeKey() {
    int code = readKey();
    if (code != 0) return code;
    readKey();  // the scan code of an extended key is dropped
    return Enter;
}

}  // namespace

int waitKeyOrClick() {
    if (game.settings.mouseEnabled == 0) return readWholeKey();
    for (;;) {
        refreshPresses();
        int result = 0;
        if (game.leftPress.count > 0 || game.rightPress.count > 0) result = Enter;
        // Checked after the clicks, so a key arriving with one is consumed and wins.
        if (keyWaiting()) result = readWholeKey();
        if (result != 0) return result;
        waitForInput(-1);
    }
}
