#pragma once
// Shared pieces of every pop-up: the double-line frame and the one saved
// copy of the screen and window state.

#include <cstdint>

#include "platform/console.h"

// The code page 437 glyphs of the double-line frame.
enum FrameGlyph : uint8_t {
    FrameTopLeft = 201,
    FrameTopRight = 187,
    FrameBottomLeft = 200,
    FrameBottomRight = 188,
    FrameHorizontal = 205,
    FrameVertical = 186,
};

struct SavedScreen {
    uint8_t left = 1;
    uint8_t top = 1;
    uint8_t right = 80;
    uint8_t bottom = 25;
    uint8_t attribute = 0x07;
    uint8_t cells[80 * 25 * 2] = {};
};

// Draws the frame inside the current window, whose corners the caller has
// just passed to setTextWindow: corners on the window's columns 2 and W-1 of
// its first and last rows. Never scrolls; moves the cursor.
void drawFrame(int left, int top, int right, int bottom);

// Opens a framed box: makes (left, top, right, bottom) the window, clears
// it in `background` and draws the frame in `textColour`, which stays the
// text colour.
void openBox(int left, int top, int right, int bottom, TextColour background, TextColour textColour);

// Takes a copy of the whole screen, the window and the attribute. One copy
// only: a second save replaces the first.
void saveScreen();
// Puts the copy back: cells, window (cursor at its top-left) and attribute.
void restoreScreen();
