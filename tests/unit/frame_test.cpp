/*
 * Checks the drawing of frames and the saving of the screen beneath a pop-up. drawFrame takes the
 * bounds of its window, draws in the current colours and keeps a blank column on either side, so
 * it does not print in the window's bottom right cell, where output could scroll. The tests turn
 * cells into a text picture, or compare snapshots taken before saveScreen and after restoreScreen.
 */
#include "helpers.h"
#include "screens/frame.h"

namespace {

class FrameTest : public HeadlessTest {};

// Which frame glyph each screen cell of the window shows, as a picture:
// corners, '-' for the horizontal edge, '|' for the vertical one, '.' for
// the background.
std::string framePicture(int left, int top, int right, int bottom) {
    std::string picture;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            switch (charAt(column, row)) {
            case FrameTopLeft: picture += 'A'; break;
            case FrameTopRight: picture += 'B'; break;
            case FrameBottomLeft: picture += 'C'; break;
            case FrameBottomRight: picture += 'D'; break;
            case FrameHorizontal: picture += '-'; break;
            case FrameVertical: picture += '|'; break;
            case ' ': picture += '.'; break;
            // An unexpected glyph becomes a character that no expected picture contains, so it
            // fails the comparison.
            default: picture += '?'; break;
            }
        }
        picture += '\n';
    }
    return picture;
}

TEST_F(FrameTest, FramesLeaveTheFirstAndLastColumnsAndNeverScroll) {
    // The blank columns count as part of the window: columns 10 to 13 leave 11 and 12 for the
    // corners and nothing between them, and the failure box, 47 columns wide, has 47 - 4 = 43
    // horizontal glyphs.
    struct Case {
        const char* what;
        int left, top, right, bottom;
        const char* picture;
    } cases[] = {
        {"four columns: the corners touch", 10, 5, 13, 7, ".AB.\n.||.\n.CD.\n"},
        {"two rows: no vertical edges", 20, 5, 25, 6, ".A--B.\n.C--D.\n"},
        {"the failure box", 14, 9, 60, 15,
         ".A" "-------------------------------------------" "B.\n"
         ".|" "                                           " "|.\n"
         ".|" "                                           " "|.\n"
         ".|" "                                           " "|.\n"
         ".|" "                                           " "|.\n"
         ".|" "                                           " "|.\n"
         ".C" "-------------------------------------------" "D.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole screen goes back to 0x07 for each case, so that the check left of the window
        // does not see colours of an earlier one.
        setTextWindow(1, 1, 80, 25);
        setTextAttribute(0x07);
        clearWindow();
        setTextWindow(c.left, c.top, c.right, c.bottom);
        setTextAttribute(0x60);
        clearWindow();
        drawFrame(c.left, c.top, c.right, c.bottom);
        std::string expected = c.picture;
        // The pictures write the inside of the box as blanks, while framePicture gives a dot for a
        // blank cell.
        for (char& ch : expected) if (ch == ' ') ch = '.';
        EXPECT_EQ(framePicture(c.left, c.top, c.right, c.bottom), expected);
        EXPECT_EQ(attrAt(c.left + 1, c.top), 0x60);
        EXPECT_EQ(attrAt(c.left - 1, c.top), 0x07);  // nothing outside the window
    }
}

TEST_F(FrameTest, TheWholeScreenFrameStandsOnColumnsTwoAndSeventyNine) {
    setTextWindow(1, 1, 80, 25);
    setTextAttribute(0x3F);
    clearWindow();
    drawFrame(1, 1, 80, 25);
    EXPECT_EQ(charAt(2, 1), FrameTopLeft);
    EXPECT_EQ(charAt(79, 1), FrameTopRight);
    EXPECT_EQ(charAt(2, 25), FrameBottomLeft);
    EXPECT_EQ(charAt(79, 25), FrameBottomRight);
    // The 76 cells between the corners, columns 3 to 78.
    EXPECT_EQ(rowText(1, 3, 76), std::string(76, static_cast<char>(FrameHorizontal)));
    EXPECT_EQ(rowText(25, 3, 76), std::string(76, static_cast<char>(FrameHorizontal)));
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(charAt(1, row), ' ');
        EXPECT_EQ(charAt(80, row), ' ');
        EXPECT_EQ(attrAt(80, row), 0x3F);
    }
    EXPECT_EQ(charAt(2, 12), FrameVertical);  // nothing scrolled up
}

TEST_F(FrameTest, RestoreGivesBackTheCellsTheWindowAndTheColours) {
    setTextWindow(1, 1, 80, 25);
    setTextAttribute(0x1E);
    printFormatted("under the box");
    setTextWindow(30, 10, 40, 12);
    setTextAttribute(0x4F);
    const Screen before = consoleScreen();
    // Taken after the small window and its colours are set and before saveScreen, so it is the
    // state that restoreScreen has to bring back.
    const WindowAndAttribute windowBefore = windowAndAttribute();
    saveScreen();

    setTextWindow(1, 1, 80, 25);
    setTextAttribute(0x60);
    clearWindow();
    printFormatted("a pop-up");
    restoreScreen();

    EXPECT_TRUE(consoleScreen() == before);
    EXPECT_EQ(windowAndAttribute(), windowBefore);
    printFormatted("x");  // printing goes on in the saved window and colours
    EXPECT_EQ(charAt(30, 10), 'x');
    EXPECT_EQ(attrAt(30, 10), 0x4F);
}

}  // namespace
