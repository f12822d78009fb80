/*
 * Compares a new screen with the last frame row by row, gathers cells that look different into
 * runs, then copies just those runs into the last frame, so that it keeps matching what was sent.
 * While the last frame is not valid, every cell counts as changed.
 */
#include "platform/screen_diff.h"

#include <algorithm>

int ScreenChanges::cellsInRuns() const {
    int cells = 0;
    for (const CellRun& run : runs) cells += run.length;
    return cells;
}

void ScreenDiff::setLooks(const OutputLooks& looks) {
    if (looks == looks_) return;
    looks_ = looks;
    valid_ = false;
}

bool ScreenDiff::looksAlike(const Cell& a, const Cell& b) const {
    return ::looksAlike(a.ch, a.attr, b.ch, b.attr, looks_.videoMode, looks_.scheme, looks_.hasDim,
                       looks_.hasUnderline);
}

ScreenChanges ScreenDiff::update(const Screen& screen) {
    runs_.clear();
    ScreenChanges changes;
    changes.wholeScreen = !valid_;
    for (int row = 0; row < ScreenRows; ++row) {
        const Cell* now = screen.cells[row];
        const Cell* shown = last_.cells[row];
        const size_t firstOfRow = runs_.size();
        int start = -1;  // the open run: [start, end)
        int end = 0;
        for (int column = 0; column < ScreenColumns; ++column) {
            if (valid_ && looksAlike(now[column], shown[column])) continue;
            ++changes.changedCells;
            // The gap is column - end, as end is one past the last changed cell: after a change at
            // column 10, one at 17 joins the run (gap 6) and one at 18 starts another.
            if (start >= 0 && column - end <= BridgedGap) {
                end = column + 1;
                continue;
            }
            if (start >= 0) runs_.push_back({row, start, end - start});
            start = column;
            end = column + 1;
        }
        if (start < 0) continue;
        if (wholeRows_) {
            // Drops the runs this row has already stored, so that the full row replaces them.
            runs_.resize(firstOfRow);
            start = 0;
            end = ScreenColumns;
        }
        runs_.push_back({row, start, end - start});
    }
    for (const CellRun& run : runs_)
        std::copy_n(&screen.cells[run.row][run.column], run.length, &last_.cells[run.row][run.column]);
    valid_ = true;
    changes.runs = runs_;
    return changes;
}
