#pragma once
// The one screen diff every output shares: the last frame the output shows,
// the runs of cells that bring it to a new screen, the rule that bridges a
// short gap between two changes, the looks that count as the same, and the
// whole screen after the output lost what it showed. An output keeps a
// ScreenDiff of its own (the terminal, the page, each device of a game that
// several watch) and only moves, writes and flushes the runs it is given.

#include <span>
#include <vector>

#include "platform/cell_look.h"
#include "platform/screen.h"

// `length` cells of row `row` from `column`, all 0-based: what an output
// writes, left to right, after moving to the run's first cell.
struct CellRun {
    int row = 0;
    int column = 0;
    int length = 0;
    bool operator==(const CellRun&) const = default;
};

// How the output shows cells, which decides what looks alike (looksAlike in
// cell_look.h): a blank whose text colour alone changed shows no change.
struct OutputLooks {
    VideoMode videoMode = VideoColour;
    ColourScheme scheme = ColourScheme::Pc;
    bool hasDim = true;
    bool hasUnderline = true;
    bool operator==(const OutputLooks&) const = default;
};

// What a new screen changes, as ScreenDiff::update finds it. The runs stay
// valid until the next update.
struct ScreenChanges {
    // Every row is one whole run: the output's picture was not known (the
    // first frame, after invalidate, or in new looks).
    bool wholeScreen = false;
    std::span<const CellRun> runs;  // in row order, left to right, apart
    int changedCells = 0;           // cells that look different (all, when whole)

    bool empty() const { return runs.empty(); }
    // The cells the runs hold: the changed ones, the gaps bridged and, for
    // whole rows, the rest of each row.
    int cellsInRuns() const;
};

class ScreenDiff {
public:
    // A gap of at most this many unchanged cells between two changed ones of
    // a row is written through rather than moved past: a cursor move costs
    // about as many bytes, and a cell left out between two written ones
    // would keep whatever look the output last gave it.
    static constexpr int BridgedGap = 6;

    // Cells are compared as these looks show them; new looks make the next
    // update whole (every attribute may look different now).
    void setLooks(const OutputLooks& looks);
    const OutputLooks& looks() const { return looks_; }
    // With whole rows (the -b switch), a row with any change is one run of
    // the whole row.
    void setWholeRows(bool wholeRows) { wholeRows_ = wholeRows; }
    bool wholeRows() const { return wholeRows_; }
    // The next update sends the whole screen: the output was cleared,
    // resized, or showed something else meanwhile.
    void invalidate() { valid_ = false; }

    // The runs that bring the last frame to `screen`; their cells then are
    // the last frame's. An unchanged screen gives no run.
    ScreenChanges update(const Screen& screen);

    // The cells as the output shows them: those of every run sent. A cell
    // that only looked alike keeps what was sent before it.
    const Screen& lastFrame() const { return last_; }

private:
    bool looksAlike(const Cell& a, const Cell& b) const;

    Screen last_;
    bool valid_ = false;
    bool wholeRows_ = false;
    OutputLooks looks_;
    std::vector<CellRun> runs_;
};
