#pragma once
// The 80x25 text screen as plain data: one code page 437 byte and one
// attribute byte per cell. Attribute bits 0-3 are the text colour, bits 4-6
// the background, bit 7 blink.

#include <cstdint>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// The text modes the screen is shown in, all of 80x25 cells.
enum VideoMode : int {
    VideoBlackAndWhite = 2,  // attributes without colour
    VideoColour = 3,
    VideoMonochrome = 7,     // a monochrome display: attributes without colour
};

enum CursorShape : int {
    CursorHidden = 0,
    CursorBlock = 1,
    CursorUnderline = 2,
};

struct Screen {
    Cell cells[ScreenRows][ScreenColumns];

    // column and row are 1-based screen cells.
    Cell& at(int column, int row) { return cells[row - 1][column - 1]; }
    const Cell& at(int column, int row) const { return cells[row - 1][column - 1]; }
    bool operator==(const Screen&) const = default;
};
