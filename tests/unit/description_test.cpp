/*
 * Checks the box that announces a puzzle file: its frame, texts and colours, and the return of the
 * screen beneath it. The fixture builds the bytes of a puzzle file, scripts the input that
 * dismisses the box, and then opens the file, which returns once that input has been read. The box
 * is closed by then, so the tests look at the last presented screen and compare whole rows of it
 * with rows built by boxRow.
 */
#include <cstring>
#include <string>
#include <vector>

#include "helpers.h"
#include "screens/frame.h"
#include "support/puzzle_bytes.h"
#include "puzzlefile/description.h"
#include "puzzlefile/reader.h"

namespace {

constexpr int BoxLeft = 3, BoxWidth = 75;
constexpr int WhiteOnBrown = textAttribute(White, Brown), BlackOnBrown = textAttribute(Black, Brown);

// Cells left..left+BoxWidth-1 of a row as the last present showed them.
std::string shownBoxRow(const Screen& shown, int row) { return screenText(shown, row, BoxLeft, BoxWidth); }

// A row of the box as it should look: a frame row or an inner row, with
// `text` at window column `column`.
std::string boxRow(bool edge, uint8_t leftCorner, uint8_t rightCorner, const std::string& text = "",
                   int column = 1) {
    // The frame stands one column inside the window, so index 0 and index 74 stay blank. Window
    // column c is index c - 1 here and screen column c + 2: the right corner at index 73 is window
    // column 74, screen column 76.
    std::string row(BoxWidth, ' ');
    row[1] = static_cast<char>(leftCorner);
    row[BoxWidth - 2] = static_cast<char>(rightCorner);
    if (edge)
        for (size_t i = 2; i < BoxWidth - 2; ++i) row[i] = static_cast<char>(FrameHorizontal);
    // Replacing as many characters as the text has keeps the row 75 long, as long as the text
    // fits: from column 5 there is room for 71.
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row;
}

class DescriptionTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        resetPuzzleFileState();
    }
    void TearDown() override {
        if (file != nullptr) std::fclose(file);
    }
    // Opens a file of `count` puzzles with the given description; the key
    // that dismisses the box arrives after a pause, so that the box is
    // presented while it waits.
    int open(const std::string (&description)[3], int count, uint8_t allClues) {
        PuzzleFileContents contents;
        for (size_t i = 0; i < 3; ++i) contents.description[i] = description[i];
        contents.allClues = allClues;
        for (int n = 0; n < count; ++n) contents.puzzles.push_back(onePerItem({"A", "B", "C", "D", "E"}));
        file = openBytes(buildPuzzleFile(contents));
        // Scripted before the call, because openPuzzleFile does not return until the box has been
        // dismissed.
        backend.key(Enter, 500);
        return openPuzzleFile(file);
    }
    std::FILE* file = nullptr;
};

TEST_F(DescriptionTest, BoxShowsTheDescriptionCountAndModeInBlackOnBrown) {
    const std::string description[3] = {"Capitals of the world", "Forty of them", "Made for testing"};
    ASSERT_EQ(open(description, 3, 0), 0);
    const Screen shown = backend.lastPresented();

    EXPECT_EQ(shownBoxRow(shown, 8), boxRow(true, FrameTopLeft, FrameTopRight, " DESCRIPTION ", 30));
    EXPECT_EQ(shownBoxRow(shown, 9), boxRow(false, FrameVertical, FrameVertical));
    EXPECT_EQ(shownBoxRow(shown, 10), boxRow(false, FrameVertical, FrameVertical, description[0], 5));
    EXPECT_EQ(shownBoxRow(shown, 11), boxRow(false, FrameVertical, FrameVertical, description[1], 5));
    EXPECT_EQ(shownBoxRow(shown, 12), boxRow(false, FrameVertical, FrameVertical, description[2], 5));
    EXPECT_EQ(shownBoxRow(shown, 13), boxRow(false, FrameVertical, FrameVertical));
    EXPECT_EQ(shownBoxRow(shown, 14),
              boxRow(false, FrameVertical, FrameVertical, "File contains 3 puzzles and the default mode is 'Solution Only'", 5));
    EXPECT_EQ(shownBoxRow(shown, 15), boxRow(false, FrameVertical, FrameVertical));
    EXPECT_EQ(shownBoxRow(shown, 16), boxRow(true, FrameBottomLeft, FrameBottomRight, " Press any key to continue ", 25));

    // These are screen columns. 3 and 77 are the blank margins of the box, 4 and 76 its frame. The
    // title's 13 characters start at window column 30 and so cover 32 to 44, which makes 45 the
    // first frame cell after it.
    struct Case { int column, row; uint8_t attr; } cells[] = {
        {3, 8, WhiteOnBrown},   {4, 8, WhiteOnBrown},  {76, 16, WhiteOnBrown}, {77, 12, WhiteOnBrown},
        {32, 8, BlackOnBrown},  {44, 8, BlackOnBrown}, {45, 8, WhiteOnBrown},  {7, 10, BlackOnBrown},
        {7, 14, BlackOnBrown},  {27, 16, BlackOnBrown}, {40, 13, WhiteOnBrown},
    };
    for (const Case& c : cells)
        EXPECT_EQ(shown.at(c.column, c.row).attr, c.attr) << "cell " << c.column << "," << c.row;
    EXPECT_EQ(shown.at(2, 12).attr, 0x07) << "nothing outside the box";
    EXPECT_EQ(shown.at(78, 12).attr, 0x07);
}

TEST_F(DescriptionTest, ModeLineNamesTheModeAndWhereItCameFrom) {
    // The box shown on opening speaks of the default mode, the one asked for later of the current
    // mode. In the last two cases the file and the setting disagree, so a line that took the mode
    // from the wrong one would fail. Mode byte 7 checks that a value other than 1 also reads as
    // 'All Clues'.
    struct Case {
        int count;
        uint8_t fileMode;
        int16_t modeOnRequest;  // -1: the box shown on opening
        const char* text;
    } cases[] = {
        {0, 0, -1, "File contains 0 puzzles and the default mode is 'Solution Only'"},
        {1, 7, -1, "File contains 1 puzzles and the default mode is 'All Clues'"},
        {2, 0, 1, "File contains 2 puzzles and the current mode is 'All Clues'"},
        {2, 1, 0, "File contains 2 puzzles and the current mode is 'Solution Only'"},
    };
    const std::string description[3] = {"", "", ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // open() overwrites the pointer, so the stream of the previous case has to be closed
        // first.
        if (file != nullptr) std::fclose(file);
        ASSERT_EQ(open(description, c.count, c.fileMode), 0);
        if (c.modeOnRequest >= 0) {
            game.settings.allCluesMode = c.modeOnRequest;  // as the options screen would
            backend.key(' ', 500);
            EXPECT_EQ(showDescription(), 0);
            EXPECT_TRUE(backend.scriptEmpty());
        }
        EXPECT_EQ(shownBoxRow(backend.lastPresented(), 14), boxRow(false, FrameVertical, FrameVertical, c.text, 5));
    }
}

TEST_F(DescriptionTest, DescriptionBytesAreShownAsGlyphsUpToTheirZeroOrSeventyBytes) {
    // The explicit lengths matter: without one, the third string would end at its zero before it
    // reached the file. The first holds eight bytes, five of them control codes, and must fill
    // eight cells.
    const std::string description[3] = {std::string("a\r\nb\a\bc\x1b", 8), std::string(70, 'x'),
                                        std::string("ab\0cd", 5)};
    ASSERT_EQ(open(description, 1, 0), 0);
    const Screen shown = backend.lastPresented();
    EXPECT_EQ(shownBoxRow(shown, 10), boxRow(false, FrameVertical, FrameVertical, description[0], 5));
    // Seventy bytes from window column 5 cover the right frame (column 74).
    std::string full = boxRow(false, FrameVertical, FrameVertical, description[1], 5);
    EXPECT_EQ(shownBoxRow(shown, 11), full);
    EXPECT_EQ(shown.at(76, 11).ch, 'x');
    EXPECT_EQ(shown.at(77, 11).ch, ' ');
    EXPECT_EQ(shownBoxRow(shown, 12), boxRow(false, FrameVertical, FrameVertical, "ab", 5));
    EXPECT_EQ(backend.bells(), 0);
}

TEST_F(DescriptionTest, ScreenWindowAndColoursComeBackWhenTheBoxCloses) {
    struct Case { const char* name; bool click; } cases[] = {{"key", false}, {"click", true}};
    const std::string description[3] = {"Something to cover the screen with", "", ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTextWindow(1, 1, 80, 25);
        setTextAttribute(0x1E);
        clearWindow();
        for (int row = 1; row <= 25; ++row) {
            moveCursor(1, row);
            printFormatted("row %02d: the screen beneath the box", row);
        }
        // A small window and a colour the box does not use, so that a restore which forgot either
        // would show up in the comparison with `windowBefore`.
        setTextWindow(10, 12, 30, 14);
        setTextAttribute(0x4A);
        const Screen before = consoleScreen();
        const WindowAndAttribute windowBefore = windowAndAttribute();

        PuzzleFileContents contents;
        contents.description[0] = description[0];
        if (file != nullptr) std::fclose(file);
        file = openBytes(buildPuzzleFile(contents));
        if (c.click) backend.click(40, 12, 0, 500);
        else backend.key('q', 500);
        ASSERT_EQ(openPuzzleFile(file), 0);
        EXPECT_TRUE(backend.scriptEmpty());
        // Without this check a box that was not drawn at all would pass, since the screen would
        // equal `before` anyway.
        EXPECT_EQ(shownBoxRow(backend.lastPresented(), 10), boxRow(false, FrameVertical, FrameVertical, description[0], 5));

        EXPECT_TRUE(consoleScreen() == before);
        EXPECT_EQ(windowAndAttribute(), windowBefore);
    }
}

}  // namespace
