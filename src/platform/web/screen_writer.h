#pragma once
// The text the browser page's terminal is written to show the screen: the
// runs of cells the screen diff finds changed since the last frame, as
// cursor moves, 24-bit colours of the PC palette and Unicode glyphs, then the
// cursor. Pure and free of the browser, so that every rule is tested
// natively; one writer for each terminal it writes to.

#include <cstdint>
#include <string>

#include "platform/screen.h"
#include "platform/screen_diff.h"

// The modes the page's terminal is set to before the first frame: no line
// wrap at the last column (a cell written there never scrolls the screen),
// the cursor hidden, and mouse presses reported in the SGR form.
constexpr const char* WebTerminalOpening = "\x1b[?7l\x1b[?25l\x1b[?1000h\x1b[?1006h";

// The look of a cell on the page: the colours it is drawn in, its blink and
// its underline.
struct WebCellLook {
    uint32_t text = 0xAAAAAA;  // 0xRRGGBB
    uint32_t background = 0x000000;
    bool blink = false;
    bool underline = false;
    bool operator==(const WebCellLook&) const = default;
};

// In colour, the PC palette: text colour 0..15, background 0..7. Without
// colour (black-and-white and monochrome) the cell's attributes as greys:
// bright text white, dark grey text dark, the light backgrounds reversed
// (dark text on the text's grey), a key's red mark in the other video and
// underlined, as on the terminal. A cell whose text is its background
// (showsBlank in cell_look.h) is written as a blank in every mode.
WebCellLook webCellLook(uint8_t ch, uint8_t attribute, VideoMode videoMode);

class WebScreenWriter {
public:
    // The text that brings the terminal from the last frame written to
    // `screen` with the cursor at (cursorColumn, cursorRow), 1-based, unless
    // it is CursorHidden. Empty when nothing changed. With `wholeRows` a row
    // with any change is written whole.
    std::string update(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape,
                       bool wholeRows = false);

    // Updates are drawn in this mode; the next one after a change of mode
    // writes every cell.
    void setVideoMode(VideoMode videoMode);
    // The next update writes every cell (the terminal was cleared).
    void invalidate() { diff_.invalidate(); }

private:
    void writeCell(std::string& out, const Cell& cell);

    ScreenDiff diff_;
    VideoMode videoMode_ = VideoColour;
    WebCellLook pen_;  // the colours the terminal writes in now
    bool penKnown_ = false;
    CursorShape cursorShape_ = CursorHidden;  // as the terminal shows it
    int cursorColumn_ = 0;
    int cursorRow_ = 0;
};
