#include "cell_cost.h"

#include <algorithm>
#include <optional>

namespace {

int digits(int n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// "\033[" n letter, with n left out when it is 1.
int stepBytes(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

int colourParamBytes(int32_t colour, bool foreground) {
    if (colour < 0) return 2;                      // 39 / 49
    if (colour < 8) return 2;                      // 3n / 4n
    if (colour < 16) return foreground ? 2 : 3;    // 9n / 10n
    if (colour < 256) return 5 + digits(colour);   // 38;5;n
    int r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
    return 7 + digits(r) + digits(g) + digits(b);  // 38;2;r;g;b
}

struct Params {
    int count = 0;
    int bytes = 0;
    void add(int length) {
        ++count;
        bytes += length;
    }
    // "\033[" params joined by ';' "m"
    int sequenceBytes() const { return 3 + bytes + (count > 0 ? count - 1 : 0); }
};

void addFlag(Params& p, bool wanted, int onBytes) { if (wanted) p.add(onBytes); }

// Horizontal moves within a row, from column `from` to `to`.
int columnMoveBytes(int from, int to) {
    if (from == to) return 0;
    int best = 3 + (to == 0 ? 0 : digits(to + 1));  // HPA
    if (to == 0) best = std::min(best, 1);          // CR
    if (to > from) best = std::min(best, stepBytes(to - from));  // CUF
    if (to < from) best = std::min({best, from - to, stepBytes(from - to)});  // BS, CUB
    return best;
}

int rowMoveBytes(int from, int to) {
    if (from == to) return 0;
    int best = 3 + (to == 0 ? 0 : digits(to + 1));  // VPA
    if (to > from) best = std::min({best, to - from, stepBytes(to - from)});  // LF, CUD
    if (to < from) best = std::min(best, stepBytes(from - to));             // CUU
    return best;
}

int textBytes(const ScreenCell& cell) { return static_cast<int>(cell.text.size()); }

// A blank shows only its background: its text colour, boldness, blink and
// slant cannot be seen, so they need not be sent.
bool plainBlank(const ScreenCell& cell) {
    return cell.text == " " && !cell.pen.reverse && !cell.pen.underline;
}

bool looksSame(const ScreenCell& a, const ScreenCell& b) {
    if (plainBlank(a) && plainBlank(b)) return a.pen.bg == b.pen.bg;
    return a == b;
}

// The pen to write `cell` with, given the pen in use: a blank keeps whatever
// of the pen it cannot show.
Pen penFor(const ScreenCell& cell, const std::optional<Pen>& current) {
    if (!current || !plainBlank(cell)) return cell.pen;
    Pen pen = *current;
    pen.bg = cell.pen.bg;
    pen.reverse = false;
    pen.underline = false;
    return pen;
}

}  // namespace

int moveBytes(int fromRow, int fromColumn, int toRow, int toColumn) {
    if (fromRow == toRow && fromColumn == toColumn) return 0;
    int cup = 3 + (toRow == 0 ? 0 : digits(toRow + 1)) + (toColumn == 0 ? 0 : 1 + digits(toColumn + 1));
    int stepwise = rowMoveBytes(fromRow, toRow) + columnMoveBytes(fromColumn, toColumn);
    return std::min(cup, stepwise);
}

int sgrBytes(const Pen& from, const Pen& to) {
    if (from == to) return 0;
    Params change;
    if (from.fg != to.fg) change.add(colourParamBytes(to.fg, true));
    if (from.bg != to.bg) change.add(colourParamBytes(to.bg, false));
    if (from.bold != to.bold) change.add(to.bold ? 1 : 2);
    if (from.underline != to.underline) change.add(to.underline ? 1 : 2);
    if (from.italic != to.italic) change.add(to.italic ? 1 : 2);
    if (from.blink != to.blink) change.add(to.blink ? 1 : 2);
    if (from.reverse != to.reverse) change.add(to.reverse ? 1 : 2);

    // From a reset: "\033[;...m", the 0 of the reset left out.
    Params reset;
    if (to.fg >= 0) reset.add(colourParamBytes(to.fg, true));
    if (to.bg >= 0) reset.add(colourParamBytes(to.bg, false));
    addFlag(reset, to.bold, 1);
    addFlag(reset, to.underline, 1);
    addFlag(reset, to.italic, 1);
    addFlag(reset, to.blink, 1);
    addFlag(reset, to.reverse, 1);
    int fromReset = reset.count == 0 ? 3 : reset.sequenceBytes() + 1;
    return std::min(change.sequenceBytes(), fromReset);
}

ChangeCost fewestBytes(const ScreenShot& before, const ScreenShot& after) {
    ChangeCost cost;
    int cursorRow = before.cursorRow;
    int cursorColumn = before.cursorColumn;
    std::optional<Pen> pen;  // unknown until the first cell is written
    auto penBytes = [&](const Pen& wanted) { return pen ? sgrBytes(*pen, wanted) : 0; };

    for (int row = 0; row < after.rows; ++row) {
        for (int column = 0; column < after.columns; ++column) {
            const ScreenCell& target = after.at(row, column);
            if (looksSame(target, before.at(row, column))) continue;
            ++cost.changedCells;

            // Reach the cell: a move, or rewriting the cells between.
            Pen wanted = penFor(target, pen);
            int reach = moveBytes(cursorRow, cursorColumn, row, column) + penBytes(wanted);
            if (cursorRow == row && cursorColumn < column) {
                int bytes = 0;
                std::optional<Pen> gapPen = pen;
                for (int c = cursorColumn; c < column; ++c) {
                    const ScreenCell& cell = after.at(row, c);
                    Pen cellPen = penFor(cell, gapPen);
                    if (gapPen) bytes += sgrBytes(*gapPen, cellPen);
                    gapPen = cellPen;
                    bytes += textBytes(cell);
                }
                Pen wantedAfterGap = penFor(target, gapPen);
                bytes += gapPen ? sgrBytes(*gapPen, wantedAfterGap) : 0;
                if (bytes < reach) {
                    reach = bytes;
                    wanted = wantedAfterGap;
                }
            }
            cost.fewestBytes += reach + textBytes(target);
            pen = wanted;

            // Cells right after it that change to the same look: written out
            // or repeated.
            int repeats = 0;
            while (column + 1 + repeats < after.columns) {
                const ScreenCell& next = after.at(row, column + 1 + repeats);
                if (looksSame(next, before.at(row, column + 1 + repeats)) || !looksSame(next, target)) break;
                ++repeats;
            }
            if (repeats > 0) {
                cost.fewestBytes += std::min(repeats * textBytes(target), 3 + digits(repeats));
                cost.changedCells += repeats;
                column += repeats;
            }
            cursorRow = row;
            cursorColumn = column + 1;
        }
    }
    return cost;
}
