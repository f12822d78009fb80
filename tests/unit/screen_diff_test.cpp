// The one screen diff every output shares: the runs it finds, the gaps it
// bridges, the cells it counts alike, whole rows, and the whole screen after
// it was invalidated or the looks changed.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/screen_diff.h"

// Lets gtest show a run readably when an EXPECT_EQ on a list of runs fails. It stands outside the
// unnamed namespace below because gtest's templates find it by argument-dependent lookup, which
// searches the namespace of CellRun.
std::ostream& operator<<(std::ostream& out, const CellRun& run) {
    return out << "{row " << run.row << ", column " << run.column << ", " << run.length << " cells}";
}

namespace {

// A screen with some text on it, as the output shows it before each case.
Screen startingScreen() {
    Screen screen;
    const char* text = "The quick brown fox";
    // The 19 characters fill columns 4 to 22 of row 2, so 'T' is at column 4 and 'h' at column 5;
    // the cases that rewrite or recolour a letter depend on these places and on 0x1E.
    for (int column = 0; text[column] != '\0'; ++column) screen.cells[2][column + 4] = {uint8_t(text[column]), 0x1E};
    // Row 10 is blanks on a background of its own, so that cases can change a blank's background
    // and nothing else.
    for (int column = 0; column < ScreenColumns; ++column) screen.cells[10][column] = {' ', 0x70};
    return screen;
}

std::vector<CellRun> runsOf(const ScreenChanges& changes) { return {changes.runs.begin(), changes.runs.end()}; }

constexpr OutputLooks Colour{VideoColour, ColourScheme::Pc, true};
constexpr OutputLooks Monochrome{VideoMonochrome, ColourScheme::None, true};

struct Change {
    int row, column;  // 0-based
    Cell cell;
};

// Each case gives a fresh diff the starting screen, applies its changes and checks the second
// update. Up to 6 unchanged cells between two changes are bridged: changes at columns 7 and 14
// leave columns 8 to 13 between them and give one run of 14 - 7 + 1 = 8 cells, while 7 and 15
// leave 7 cells and give two runs. Changes at the end of one row and the start of the next stay
// two runs.
TEST(ScreenDiff, FindsTheRunsOfChangedCellsBridgingShortGapsAndLeavingCellsThatLookAlike) {
    struct Case {
        const char* name;
        // Decides which cells count as alike: turning a blank from 0x70 to 0x20 is a change in
        // Colour but none in Monochrome.
        OutputLooks looks;
        bool wholeRows;
        std::vector<Change> changes;
        std::vector<CellRun> runs;
        // Counts the cells that look different, not the cells sent: a gap of one gives a run of 3
        // with 2 changed cells, and whole rows send 80 cells for 1.
        int changedCells;
    } cases[] = {
        {"nothing changed", Colour, false, {}, {}, 0},
        {"the same cell written again", Colour, false, {{2, 4, {'T', 0x1E}}}, {}, 0},
        {"one changed cell", Colour, false, {{5, 7, {'x', 0x07}}}, {{5, 7, 1}}, 1},
        {"a new colour on a letter", Colour, false, {{2, 5, {'h', 0x1F}}}, {{2, 5, 1}}, 1},
        {"a gap of one", Colour, false, {{5, 7, {'x', 0x07}}, {5, 9, {'y', 0x07}}}, {{5, 7, 3}}, 2},
        {"a gap of 6 is bridged", Colour, false, {{5, 7, {'x', 0x07}}, {5, 14, {'y', 0x07}}}, {{5, 7, 8}}, 2},
        {"a gap of 7 is not", Colour, false, {{5, 7, {'x', 0x07}}, {5, 15, {'y', 0x07}}}, {{5, 7, 1}, {5, 15, 1}},
         2},
        {"bridges chain along a row", Colour, false,
         {{5, 0, {'a', 0x07}}, {5, 6, {'b', 0x07}}, {5, 12, {'c', 0x07}}, {5, 30, {'d', 0x07}}},
         {{5, 0, 13}, {5, 30, 1}}, 4},
        {"no bridge from one row to the next", Colour, false, {{5, 79, {'x', 0x07}}, {6, 0, {'y', 0x07}}},
         {{5, 79, 1}, {6, 0, 1}}, 2},
        {"the last column", Colour, false, {{24, 79, {'z', 0x07}}}, {{24, 79, 1}}, 1},
        {"in colour a blank's text colour does not show", Colour, false, {{0, 0, {' ', 0x0E}}}, {}, 0},
        {"blanks of every kind look alike", Colour, false, {{0, 1, {0, 0x07}}, {0, 2, {255, 0x0C}}}, {}, 0},
        {"a blank's background shows", Colour, false, {{10, 3, {' ', 0x20}}}, {{10, 3, 1}}, 1},
        {"a letter over a blank", Colour, false, {{10, 3, {'A', 0x70}}}, {{10, 3, 1}}, 1},
        {"without colour two reversed backgrounds look alike", Monochrome, false, {{10, 3, {' ', 0x20}}}, {}, 0},
        {"without colour a blank's reverse shows", Monochrome, false, {{10, 3, {' ', 0x10}}}, {{10, 3, 1}}, 1},
        {"whole rows: one changed cell sends its row", Colour, true, {{5, 40, {'x', 0x07}}}, {{5, 0, 80}}, 1},
        {"whole rows: each changed row once", Colour, true,
         {{5, 1, {'x', 0x07}}, {5, 70, {'y', 0x07}}, {7, 2, {'z', 0x07}}}, {{5, 0, 80}, {7, 0, 80}}, 3},
        {"whole rows: looks alike is still no change", Colour, true, {{0, 0, {' ', 0x0E}}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenDiff diff;
        diff.setLooks(c.looks);
        // Both settings come before the first update, since new looks after it would make the
        // second update a whole screen and hide the runs under test.
        diff.setWholeRows(c.wholeRows);
        Screen screen = startingScreen();
        ASSERT_TRUE(diff.update(screen).wholeScreen);
        for (const Change& change : c.changes) screen.cells[change.row][change.column] = change.cell;
        const ScreenChanges changes = diff.update(screen);
        EXPECT_FALSE(changes.wholeScreen);
        EXPECT_EQ(runsOf(changes), c.runs);
        EXPECT_EQ(changes.changedCells, c.changedCells);
        int cells = 0;
        for (const CellRun& run : c.runs) cells += run.length;
        EXPECT_EQ(changes.cellsInRuns(), cells);
        EXPECT_TRUE(diff.update(screen).empty()) << "the same screen again sends nothing";
    }
}

// Every row as one whole run.
std::vector<CellRun> wholeScreen() {
    std::vector<CellRun> runs;
    // One run per row, as runs end at the row's edge.
    for (int row = 0; row < ScreenRows; ++row) runs.push_back({row, 0, ScreenColumns});
    return runs;
}

// A new diff has no frame to compare with, so even blanks that would look alike count as changed,
// all 25 x 80 = 2000 of them. The second update compares with what the first one stored.
TEST(ScreenDiff, TheFirstFrameIsTheWholeScreenAndPresentingTwiceSendsNothing) {
    ScreenDiff diff;
    Screen screen;  // blanks, as a cleared output would show them too
    ScreenChanges first = diff.update(screen);
    EXPECT_TRUE(first.wholeScreen);
    EXPECT_EQ(runsOf(first), wholeScreen());
    EXPECT_EQ(first.changedCells, ScreenRows * ScreenColumns);
    EXPECT_EQ(first.cellsInRuns(), ScreenRows * ScreenColumns);

    ScreenChanges second = diff.update(screen);
    EXPECT_FALSE(second.wholeScreen);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(second.changedCells, 0);
}

TEST(ScreenDiff, InvalidationAndNewLooksSendTheWholeScreenAgain) {
    struct Case {
        const char* name;
        void (*step)(ScreenDiff&);
        bool whole;
    } cases[] = {
        {"invalidated (resized, cleared)", [](ScreenDiff& d) { d.invalidate(); }, true},
        {"a new video mode", [](ScreenDiff& d) { d.setLooks(Monochrome); }, true},
        {"a terminal of 8 colours", [](ScreenDiff& d) { d.setLooks({VideoColour, ColourScheme::Eight, true}); }, true},
        {"no dim on the terminal", [](ScreenDiff& d) { d.setLooks({VideoColour, ColourScheme::Pc, false}); }, true},
        {"the same looks again", [](ScreenDiff& d) { d.setLooks(Colour); }, false},
        {"rows whole from now on", [](ScreenDiff& d) { d.setWholeRows(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenDiff diff;
        diff.setLooks(Colour);
        Screen screen = startingScreen();
        // Uses up the whole screen that a new diff sends anyway; without it every case would see
        // wholeScreen set, whatever its step does.
        diff.update(screen);
        c.step(diff);
        ScreenChanges changes = diff.update(screen);
        EXPECT_EQ(changes.wholeScreen, c.whole);
        // Switching to whole rows shapes later runs but resends nothing by itself, so that case
        // expects an empty list.
        EXPECT_EQ(runsOf(changes), c.whole ? wholeScreen() : std::vector<CellRun>{});
        EXPECT_TRUE(diff.update(screen).empty());
    }
}

TEST(ScreenDiff, TheLastFrameHoldsWhatWasSentAndNotWhatOnlyLookedAlike) {
    ScreenDiff diff;
    Screen screen = startingScreen();
    diff.update(screen);
    screen.cells[0][0] = {' ', 0x0E};  // looks alike: not sent
    screen.cells[0][20] = {'q', 0x07};
    diff.update(screen);
    // The output was not told of the new colour, so the last frame keeps 0x07 here while the
    // screen holds 0x0E.
    EXPECT_EQ(diff.lastFrame().cells[0][0], (Cell{' ', 0x07}));
    EXPECT_EQ(diff.lastFrame().cells[0][20], (Cell{'q', 0x07}));
    // Between two changes the same blank is sent, with its new colour.
    screen.cells[0][40] = {' ', 0x0E};
    screen.cells[0][39] = {'r', 0x07};
    screen.cells[0][41] = {'s', 0x07};
    EXPECT_EQ(runsOf(diff.update(screen)), (std::vector<CellRun>{{0, 39, 3}}));
    EXPECT_EQ(diff.lastFrame().cells[0][40], (Cell{' ', 0x0E}));
    EXPECT_EQ(diff.lastFrame().cells[0][0], (Cell{' ', 0x07}));
}

TEST(ScreenDiff, EachOutputKeepsADiffOfItsOwn) {
    // Two outputs of one game, the second joining late: each is sent what
    // it lacks, the newcomer the whole screen, the other only the change.
    Screen screen = startingScreen();
    ScreenDiff early;
    early.update(screen);
    screen.cells[3][3] = {'!', 0x0C};
    ScreenDiff late;
    EXPECT_EQ(runsOf(early.update(screen)), (std::vector<CellRun>{{3, 3, 1}}));
    EXPECT_EQ(runsOf(late.update(screen)), wholeScreen());
    // By now both diffs hold the same frame, so the late one needs just this cell too.
    screen.cells[4][4] = {'?', 0x0C};
    EXPECT_EQ(runsOf(early.update(screen)), (std::vector<CellRun>{{4, 4, 1}}));
    EXPECT_EQ(runsOf(late.update(screen)), (std::vector<CellRun>{{4, 4, 1}}));
}

}  // namespace
