/*
 * Checks the text console that the rest of the program draws on and reads from: windows,
 * attributes, printing, saved rectangles, presenting, keys, mouse presses and random numbers.
 * Drawing calls change the console's own cells, which the tests read back directly; presentScreen
 * then hands them to the headless backend, whose counters tell how much was sent. Input goes the
 * other way, from the backend's script into a key queue and per-button press counts. Window,
 * attribute and cursor are state shared by the calls, so their order within a test matters.
 */
#include <optional>
#include <string>
#include <vector>

#include "helpers.h"
#include "platform/scancodes.h"

class ConsoleTest : public HeadlessTest {};

TEST_F(ConsoleTest, CrossedOrOffScreenWindowIsRefused) {
    // A valid window to start from: a refused call must leave these four edges exactly as they
    // are.
    setTextWindow(10, 5, 20, 8);
    // Each case breaks one rule: left past right, top past bottom, then an edge at column 0,
    // column 81 and row 26.
    struct Case { int left, top, right, bottom; } cases[] = {
        {21, 5, 20, 8}, {10, 9, 20, 8}, {0, 5, 20, 8}, {10, 5, 81, 8}, {10, 5, 20, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        setTextWindow(c.left, c.top, c.right, c.bottom);
        TextInfo info = getTextInfo();
        EXPECT_EQ(info.winLeft, 10);
        EXPECT_EQ(info.winTop, 5);
        EXPECT_EQ(info.winRight, 20);
        EXPECT_EQ(info.winBottom, 8);
    }
}

TEST_F(ConsoleTest, ColourAndBackgroundReplaceTheirBitsOnly) {
    // Text colour sets the low four bits and the blink bit 0x80, so Red on 0x8F gives 0x04 with
    // the blink gone. Background sets only bits 4 to 6 and keeps the blink; bright colours lose
    // their top bit there, so LightRed (12) becomes 4 and turns 0x1E into 0x4E.
    struct Case { int start; std::optional<TextColour> colour, background; int expected; } cases[] = {
        {0x07, Yellow, {}, 0x0E}, {0x8F, Red, {}, 0x04}, {0x07, blinking(LightRed), {}, 0x8C},
        {0x0E, {}, Cyan, 0x3E}, {0x8E, {}, White, 0xFE}, {0x1E, {}, LightRed, 0x4E}, {0x7E, {}, LightMagenta, 0x5E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " colour " << c.colour.value_or(Black) << " bg "
                                        << c.background.value_or(Black));
        setTextAttribute(c.start);
        if (c.colour) setTextColour(*c.colour);
        if (c.background) setTextBackground(*c.background);
        EXPECT_EQ(getTextInfo().attribute, c.expected);
    }
}

TEST_F(ConsoleTest, PrintingWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
    setTextWindow(11, 3, 15, 4);  // 5 columns, 2 rows
    setTextAttribute(0x1F);
    clearWindow();
    printFormatted("abcdefgh");
    EXPECT_EQ(rowText(3, 11, 5), "abcde");
    EXPECT_EQ(rowText(4, 11, 5), "fgh  ");
    printFormatted("ij");  // fills the bottom-right cell: the window scrolls
    EXPECT_EQ(rowText(3, 11, 5), "fghij");
    EXPECT_EQ(rowText(4, 11, 5), "     ");
    // The row scrolled in is blank but takes the current attribute.
    EXPECT_EQ(attrAt(11, 4), 0x1F);
    EXPECT_EQ(rowText(3, 10, 1), " ");  // nothing outside the window
    EXPECT_EQ(rowText(3, 16, 1), " ");
}

TEST_F(ConsoleTest, ControlCharactersAreObeyedInFormatsAndShownInData) {
    setTextWindow(1, 1, 10, 3);
    clearWindow();
    // The carriage return puts X over the a. The line feed goes down a row but keeps the column,
    // so Y lands in column 2, and after the backspace Z replaces it.
    printFormatted("abc\rX\nY\bZ\a");
    EXPECT_EQ(rowText(1, 1, 10), "Xbc       ");
    EXPECT_EQ(rowText(2, 1, 10), " Z        ");
    EXPECT_EQ(backend.bells(), 1);
    moveCursor(1, 3);
    printData("a\rb\nc\a");
    // As data the same codes take one cell each, six in all, and the bell count below stays at 1.
    EXPECT_EQ(rowText(3, 1, 6), "a\rb\nc\a");
    EXPECT_EQ(backend.bells(), 1);
}

TEST_F(ConsoleTest, ClippedPrintingStopsAtTheEdgeWithoutScrolling) {
    setTextWindow(2, 25, 79, 25);
    clearWindow();
    // Window column 70 is screen column 71, which leaves nine cells up to the edge at 79. The
    // window is one row high, so ordinary printing would wrap and scroll the line away.
    moveCursor(70, 1);
    printClipped("%s", "0123456789ABCDEF");
    EXPECT_EQ(rowText(25, 71, 9), "012345678");
    EXPECT_EQ(rowText(25, 80, 1), " ");
    printClipped("%s", "XY");  // a line drawn piece by piece stays cut, unchanged
    EXPECT_EQ(rowText(25, 71, 9), "012345678");
    moveCursor(1, 1);
    printClipped("%s", "ok");
    EXPECT_EQ(rowText(25, 2, 2), "ok");
}

TEST_F(ConsoleTest, SaveAndRestoreRectangleGiveBackCellsAndAttributes) {
    setTextAttribute(0x4E);
    setTextWindow(1, 1, 80, 25);
    moveCursor(5, 5);
    printFormatted("hello");
    // Two bytes for each cell, its character and its attribute.
    uint8_t buffer[80 * 25 * 2];
    saveRectangle(1, 1, 80, 25, buffer);
    // Both the text and the attribute are changed before restoring, so that neither can match by
    // having been left alone.
    setTextAttribute(0x07);
    clearWindow();
    restoreRectangle(1, 1, 80, 25, buffer);
    EXPECT_EQ(rowText(5, 5, 5), "hello");
    EXPECT_EQ(attrAt(5, 5), 0x4E);
}

TEST_F(ConsoleTest, PresentingTwiceSendsNothingAndOneCellSendsOne) {
    presentScreen();
    EXPECT_EQ(backend.lastCellsSent(), ScreenColumns * ScreenRows);
    presentScreen();
    EXPECT_EQ(backend.lastCellsSent(), 0);
    moveCursor(40, 12);
    printFormatted("x");
    presentScreen();
    EXPECT_EQ(backend.lastCellsSent(), 1);
}

// The headless backend counts what the screen diff every output shares
// would send, by the looks, not by the bytes of the cells.
TEST_F(ConsoleTest, PresentsSendWhatTheScreenDiffFinds) {
    // Gives the diff a screen to compare with; a first present sends all cells and would hide the
    // counts checked below.
    presentScreen();
    setTextAttribute(textAttribute(Yellow, Black));
    moveCursor(1, 1);
    printFormatted(" ");  // a blank in a new text colour looks as it did
    presentScreen();
    EXPECT_EQ(backend.lastCellsSent(), 0);
    EXPECT_EQ(backend.lastCellsChanged(), 0);

    moveCursor(10, 5);
    printFormatted("a");
    moveCursor(17, 5);
    printFormatted("b");
    presentScreen();
    EXPECT_EQ(backend.lastCellsChanged(), 2);
    // Columns 10 to 17 go out as one run: the two changed cells and the six unchanged ones between
    // them.
    EXPECT_EQ(backend.lastCellsSent(), 8) << "the gap of 6 between them bridged";

    setDirectVideo(false);  // -b: a changed row goes whole
    moveCursor(40, 12);
    printFormatted("x");
    presentScreen();
    EXPECT_EQ(backend.lastCellsChanged(), 1);
    EXPECT_EQ(backend.lastCellsSent(), ScreenColumns);

    setVideoMode(VideoMonochrome);  // every cell may look different now
    presentScreen();
    EXPECT_EQ(backend.lastCellsSent(), ScreenColumns * ScreenRows);
}

TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroAndScanCode) {
    backend.key('a').extendedKey(ScanF1).key(Escape);
    EXPECT_EQ(readKey(), 'a');
    // A 0 announces an extended key, and the next read gives its scan code, 59 for F1. Callers
    // must read both, or the scan code passes for a character.
    EXPECT_EQ(readKey(), 0);
    EXPECT_EQ(readKey(), 59);
    EXPECT_EQ(keyWaiting(), 1);
    EXPECT_EQ(readKey(), Escape);
    EXPECT_EQ(keyWaiting(), 0);
    EXPECT_THROW(readKey(), ScriptExhausted);
}

TEST_F(ConsoleTest, AnExtendedKeyIsQueuedWholeOrNotAtAll) {
    // The queue holds 64 codes; an extended key needs two. Typed behind 63
    // waiting keys it is dropped whole, so that the key after it is not
    // read as its scan code.
    struct Case { int waiting; std::vector<int> after; } cases[] = {
        {62, {0, 59, 'a'}},
        {63, {'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        // The last key comes 10 ms later, when the queue has been read empty. With 62 waiting, F1
        // brings it to exactly 64, and a key typed at the same moment would find no room.
        backend.type(std::string(static_cast<size_t>(c.waiting), 'x')).extendedKey(ScanF1).key('a', 10);
        for (int i = 0; i < c.waiting; ++i) ASSERT_EQ(readKey(), 'x') << i;
        std::vector<int> after;
        // Reads only as many codes as expected, since one read more would throw on the exhausted
        // script; the checks below show that nothing remains.
        for (size_t i = 0; i < c.after.size(); ++i) after.push_back(readKey());
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(keyWaiting(), 0);
        EXPECT_TRUE(backend.scriptEmpty());
    }
}

TEST_F(ConsoleTest, MousePressesCountPerButtonWithTheLastPosition) {
    backend.click(1, 1).click(80, 25).click(10, 3, 1);
    // Takes the scripted clicks in without blocking, so that the press counts are there to be
    // queried.
    waitForInput(0);
    PressRecord left = mousePressInfo(0);
    PressRecord right = mousePressInfo(1);
    EXPECT_EQ(left.count, 2);
    EXPECT_EQ(left.column, 80);
    EXPECT_EQ(left.row, 25);
    EXPECT_EQ(right.count, 1);
    EXPECT_EQ(right.column, 10);
    EXPECT_EQ(mousePressInfo(0).count, 0);  // the query reset the count
}

TEST_F(ConsoleTest, RandomNumbersStayWithinFifteenBits) {
    seedRandom(7);
    // Starting each bound at the opposite end lets the first draw set both. The checks after the
    // loop demand values near both ends, which a generator stuck in a narrower range would fail.
    int low = 32767, high = 0;
    for (int i = 0; i < 100000; ++i) {
        int r = randomNumber();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_LT(low, 100);
    EXPECT_GT(high, 32667);
}

// A number below n is the next random number scaled, r * n / 32768 (the
// upper part of the range, not the rest after division), up to n - 1.
TEST_F(ConsoleTest, RandomNumbersBelowNAreTheNextNumberScaled) {
    for (int n : {4, 15, 30, 400}) {
        SCOPED_TRACE(n);
        seedRandom(11);
        std::vector<int64_t> raw;
        for (int i = 0; i < 20000; ++i) raw.push_back(randomNumber());
        // The same seed again makes randomBelow draw the sequence just recorded. This holds only
        // as long as it uses exactly one random number per call.
        seedRandom(11);
        int high = 0;
        for (int64_t r : raw) {
            int value = randomBelow(n);
            // For n = 4, 8192 gives 1 and 32767 gives 131068 / 32768 = 3, so n itself is never
            // reached.
            ASSERT_EQ(value, r * n / 32768) << "from " << r;
            high = std::max(high, value);
        }
        // For n = 400 the top value 399 needs a draw of at least 32687, which is 81 of the 32768
        // possible numbers, hence the many draws.
        EXPECT_EQ(high, n - 1);
    }
}
