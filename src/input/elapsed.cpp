#include "input/elapsed.h"

#include <limits>

#include "game/state/state.h"
#include "platform/console.h"

int showElapsed(int64_t start) {
    double elapsed = secondsBetween(currentTime(), start);
    if (elapsed == game.lastElapsedShown) return 0;
    game.lastElapsedShown = elapsed;

    TextInfo saved = getTextInfo();
    setTextWindow(75, 1, 80, 1);
    setTextColour(White);
    setTextBackground(Blue);
    moveCursor(1, 1);
    printFormatted("%4.0f", elapsed);
    // Putting the window back also puts the cursor at its top-left cell.
    setTextWindow(saved.winLeft, saved.winTop, saved.winRight, saved.winBottom);
    setTextAttribute(saved.attribute);
    return static_cast<int>(elapsed);
}

// No value equals NaN, not even NaN: the next value is drawn, whatever it is.
void forgetElapsedShown() { game.lastElapsedShown = std::numeric_limits<double>::quiet_NaN(); }
