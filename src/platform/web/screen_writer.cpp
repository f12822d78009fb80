/*
 * Turns each frame into the shortest text that brings the terminal up to date. The diff yields the
 * changed runs; each gets a cursor move, then its cells, with a colour sequence only where the
 * look differs from the pen, and the cursor is settled last. Pen, cursor shape and position mirror
 * what the terminal holds, so every returned text must reach it, in order.
 */
#include "platform/web/screen_writer.h"

#include "platform/cell_look.h"
#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/utf8.h"

namespace {

uint32_t rgbValue(Rgb colour) {
    return static_cast<uint32_t>(colour.red) << 16 | static_cast<uint32_t>(colour.green) << 8 | colour.blue;
}

ColourScheme schemeOf(VideoMode videoMode) {
    return videoMode == VideoColour ? ColourScheme::Pc : ColourScheme::None;
}

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

void appendColour(std::string& out, const char* kind, uint32_t rgb) {
    out += kind;
    appendNumber(out, static_cast<int>(rgb >> 16 & 0xFF));
    out += ';';
    appendNumber(out, static_cast<int>(rgb >> 8 & 0xFF));
    out += ';';
    appendNumber(out, static_cast<int>(rgb & 0xFF));
}

// The sequence takes the row before the column, both counted from 1.
void appendMove(std::string& out, int column, int row) {
    out += "\x1b[";
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
}

}  // namespace

WebCellLook webCellLook(uint8_t ch, uint8_t attribute, VideoMode videoMode) {
    WebCellLook look;
    if (videoMode == VideoColour) {
        look.text = rgbValue(PcPalette[attribute & 15]);
        // Bit 7 is the blink, so only three bits are left for the background: 0x9E gives text 14
        // on background 1, blinking.
        look.background = rgbValue(PcPalette[(attribute >> 4) & 7]);
        look.blink = (attribute & 0x80) != 0;
        return look;
    }
    CellLook cell = glyphLook(ch, attribute, videoMode, ColourScheme::None);
    uint32_t grey = cell.bold ? rgbValue(PcPalette[15]) : cell.dim ? rgbValue(PcPalette[8]) : rgbValue(PcPalette[7]);
    look.text = cell.reverse ? 0x000000 : grey;
    look.background = cell.reverse ? grey : 0x000000;
    look.blink = cell.blink;
    look.underline = cell.underline;
    return look;
}

void WebScreenWriter::setVideoMode(VideoMode videoMode) {
    videoMode_ = videoMode;
    diff_.setLooks({videoMode, schemeOf(videoMode)});
}

void WebScreenWriter::writeCell(std::string& out, const Cell& cell) {
    WebCellLook look = webCellLook(cell.ch, cell.attr, videoMode_);
    if (!penKnown_ || !(look == pen_)) {
        out += "\x1b[";
        // The first parameter, hence no leading semicolon; the later ones bring their own.
        out += look.blink ? "5" : "25";
        // The underline only where it changes: the colour screen never has one.
        if (!penKnown_ || look.underline != pen_.underline) out += look.underline ? ";4" : ";24";
        appendColour(out, ";38;2;", look.text);
        appendColour(out, ";48;2;", look.background);
        out += 'm';
        pen_ = look;
        penKnown_ = true;
    }
    appendUtf8(out, cp437ToUnicode[hiddenText(cell.attr) ? ' ' : cell.ch]);
}

std::string WebScreenWriter::update(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape,
                                    bool wholeRows) {
    std::string out;
    diff_.setWholeRows(wholeRows);
    for (const CellRun& run : diff_.update(screen).runs) {
        appendMove(out, run.column + 1, run.row + 1);
        for (int c = run.column; c < run.column + run.length; ++c) writeCell(out, screen.cells[run.row][c]);
    }
    // Taken before any cursor text joins `out`: writing cells drags the terminal's cursor along,
    // so it must be put back even when its own position is unchanged.
    bool cellsWritten = !out.empty();

    if (cursorShape == CursorHidden) {
        if (cursorShape_ != CursorHidden) out += "\x1b[?25l";
    } else {
        // The stored position is not updated while the cursor is hidden, so reappearing always
        // moves it.
        if (cellsWritten || cursorShape_ == CursorHidden || cursorColumn != cursorColumn_ || cursorRow != cursorRow_)
            appendMove(out, cursorColumn, cursorRow);
        if (cursorShape != cursorShape_) {
            out += cursorShape == CursorBlock ? "\x1b[2 q" : "\x1b[4 q";
            // Shown only after the move and the shape, so it never flashes at its old place.
            if (cursorShape_ == CursorHidden) out += "\x1b[?25h";
        }
        cursorColumn_ = cursorColumn;
        cursorRow_ = cursorRow;
    }
    cursorShape_ = cursorShape;
    return out;
}
