/*
 * Checks the seconds counter in row 1, columns 75 to 78. showElapsed returns the whole seconds
 * since a start time and draws them when they differ from game.lastElapsedShown, a value that
 * outlives a single wait. The tests move a scripted clock and blank the cells between calls, to
 * tell a redraw from a skipped one.
 */
#include "helpers.h"
#include "input/elapsed.h"

namespace {

class ElapsedTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A whole number of seconds, so that 999 ms later the clock is still in the same second
        // and 1 ms more reaches the next.
        backend.setCalendarMs(1'700'000'000'000);
    }
};

TEST_F(ElapsedTest, TheFirstCallOfARunDrawsZero) {
    int64_t start = currentTime();
    // The zero is drawn because a new run starts with some other last value.
    EXPECT_EQ(showElapsed(start), 0);
    EXPECT_EQ(rowText(1, 75, 4), "   0");
    for (int column = 75; column <= 78; ++column) EXPECT_EQ(attrAt(column, 1), 0x1F) << column;
    EXPECT_EQ(game.lastElapsedShown, 0.0);
}

TEST_F(ElapsedTest, DrawsTheSecondsRightAlignedInFourColumns) {
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{1, "   1"}, {7, "   7"}, {61, "  61"}, {999, " 999"}, {1234, "1234"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        game.lastElapsedShown = -1.0;  // anything but the value to draw
        int64_t start = currentTime() - c.seconds;
        EXPECT_EQ(showElapsed(start), c.seconds);
        EXPECT_EQ(rowText(1, 75, 4), c.text);
    }
}

TEST_F(ElapsedTest, NothingIsDrawnWhileTheValueStaysTheSame) {
    int64_t start = currentTime();
    showElapsed(start);
    setTextWindow(1, 1, 80, 1);
    setTextAttribute(0x70);
    clearWindow();  // as a redraw of the title bar would
    delayMs(999);
    EXPECT_EQ(showElapsed(start), 0);
    EXPECT_EQ(rowText(1, 75, 4), "    ");
    EXPECT_EQ(attrAt(75, 1), 0x70);
    delayMs(1);
    EXPECT_EQ(showElapsed(start), 1);
    EXPECT_EQ(rowText(1, 75, 4), "   1");
}

TEST_F(ElapsedTest, TheLastValueCarriesOverToTheNextWait) {
    EXPECT_EQ(showElapsed(currentTime()), 0);
    // The cells are blank while the last value is still 0, so a redraw would be visible.
    setTextWindow(75, 1, 78, 1);
    clearWindow();

    int64_t next = currentTime();  // a new wait, while 0 is still the value shown
    EXPECT_EQ(showElapsed(next), 0);
    EXPECT_EQ(rowText(1, 75, 4), "    ");
    delayMs(1000);
    EXPECT_EQ(showElapsed(next), 1);
    EXPECT_EQ(rowText(1, 75, 4), "   1");

    int64_t third = currentTime();  // 1 was shown last: the new 0 is drawn
    EXPECT_EQ(showElapsed(third), 0);
    EXPECT_EQ(rowText(1, 75, 4), "   0");
}

TEST_F(ElapsedTest, LeavesTheWindowAndAttributeAndColumns79And80) {
    setTextWindow(1, 1, 80, 1);
    setTextAttribute(0x2A);
    clearWindow();
    setTextWindow(10, 5, 30, 9);
    setTextAttribute(0x4E);
    moveCursor(7, 3);
    // This covers the window and the colours but not the cursor, which stands at 7,3 here and at
    // 1,1 after the call.
    const WindowAndAttribute before = windowAndAttribute();
    showElapsed(currentTime() - 12);
    EXPECT_EQ(windowAndAttribute(), before);
    TextInfo info = getTextInfo();
    EXPECT_EQ(info.cursorX, 1);  // restoring the window puts the cursor at its corner
    EXPECT_EQ(info.cursorY, 1);
    EXPECT_EQ(rowText(1, 74, 7), "   12  ");
    EXPECT_EQ(attrAt(74, 1), 0x2A);
    EXPECT_EQ(attrAt(79, 1), 0x2A);
    EXPECT_EQ(attrAt(80, 1), 0x2A);
}

}  // namespace
