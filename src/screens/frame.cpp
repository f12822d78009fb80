/*
 * Saves the screen, lays a framed box over it and puts the old picture back. A pop-up such as the
 * wheel's calls saveScreen, openBox, its own drawing, then restoreScreen. Both ends share `saved`,
 * so pop-ups cannot nest: an inner save would lose the outer picture.
 */
#include "screens/frame.h"

#include "platform/console.h"

namespace {
SavedScreen saved;
}

// The corners give only the size; drawing counts from the window's own column 1. Columns 15 to 65
// give width 51 and 47 bars: corner on 2, bars on 3 to 49, corner on 50.
void drawFrame(int left, int top, int right, int bottom) {
    int height = bottom - top + 1;
    int width = right - left + 1;
    int bars = right - left - 3;
    auto edge = [&](int row, FrameGlyph leftCorner, FrameGlyph rightCorner) {
        moveCursor(2, row);
        printFormatted("%c", leftCorner);
        for (int i = 0; i < bars; ++i) printFormatted("%c", FrameHorizontal);
        printFormatted("%c", rightCorner);
    };
    edge(1, FrameTopLeft, FrameTopRight);
    for (int row = 2; row <= height - 1; ++row) {
        moveCursor(2, row);
        printFormatted("%c", FrameVertical);
        moveCursor(width - 1, row);
        printFormatted("%c", FrameVertical);
    }
    if (height > 1) edge(height, FrameBottomLeft, FrameBottomRight);
}

void openBox(int left, int top, int right, int bottom, TextColour background, TextColour textColour) {
    setTextWindow(left, top, right, bottom);
    setTextBackground(background);
    setTextColour(textColour);
    clearWindow();
    drawFrame(left, top, right, bottom);
}

void saveScreen() {
    TextInfo info = getTextInfo();
    saved.left = static_cast<uint8_t>(info.winLeft);
    saved.top = static_cast<uint8_t>(info.winTop);
    saved.right = static_cast<uint8_t>(info.winRight);
    saved.bottom = static_cast<uint8_t>(info.winBottom);
    saved.attribute = info.attribute;
    saveRectangle(1, 1, 80, 25, saved.cells);
}

void restoreScreen() {
    restoreRectangle(1, 1, 80, 25, saved.cells);
    setTextWindow(saved.left, saved.top, saved.right, saved.bottom);
    setTextAttribute(saved.attribute);
}
