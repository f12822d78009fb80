// The puzzle file chooser through the real terminal: the numbered list four
// to a row, a number typed or an entry clicked opening that file with its
// description box, and a file that is not valid sending the players back.

#include <gtest/gtest.h>

#include <filesystem>

#include "game_fixture.h"
#include "platform/console.h"

namespace {

constexpr int WhiteOnCyan = textAttribute(White, Cyan);
constexpr int WhiteOnBlack = textAttribute(White, Black);
constexpr int BlackOnBrown = 0x60;

std::string notValid(std::string bytes) {
    bytes[0] = 16;  // any format byte but 17
    return bytes;
}

// Five files, listed in name order: a full first row and one entry on the
// second.
FileList fiveFiles() {
    return {
        {"alpha.pzl", smallPuzzleFile(2, 0, "The alpha file")},
        {"bravo.pzl", smallPuzzleFile(3, 1, "The bravo file")},
        {"charlie.pzl", smallPuzzleFile(1, 0, "The charlie file")},
        {"delta.pzl", notValid(smallPuzzleFile(2, 0, "The delta file"))},
        {"echo.pzl", smallPuzzleFile(4, 0, "The echo file")},
    };
}

// The description box of a file just opened, on the screen rows 8 to 16.
std::vector<CellExpectation> descriptionBox(const std::string& line1, const std::string& countAndMode) {
    return {
        {32, 8, " DESCRIPTION ", BlackOnBrown},
        {7, 10, line1, BlackOnBrown},
        {7, 14, countAndMode, BlackOnBrown},
        {27, 16, " Press any key to continue ", BlackOnBrown},
    };
}

class Chooser : public GameTest {
protected:
    // Players and sound settled on the command line: the chooser comes first.
    void SetUp() override {
        start({"-n", "-p1Ann"}, fiveFiles());
        ASSERT_TRUE(waitForText("Enter puzzle number [ 1]:"));
    }

    void expectEndedWithStatus0() {
        std::optional<ExitStatus> status = waitForExit();
        ASSERT_TRUE(status.has_value()) << term().dump();
        EXPECT_EQ(status->describe(), "exit status 0");
        EXPECT_FALSE(term().altScreen());
    }
};

}  // namespace

TEST_F(Chooser, ListsTheFilesFourToARowAndOpensTheNumberTyped) {
    EXPECT_TRUE(waitForCells({
        {18, 1, "Tavrin 2.0", WhiteOnCyan},
        {1, 2, " ", WhiteOnCyan},  // the cyan border around the list
        {80, 13, " ", WhiteOnCyan},
        {2, 2, "   # --Puzzles---      # --Puzzles---      # --Puzzles---      # --Puzzles---", WhiteOnBlack},
        {2, 3, "   1 alpha.pzl ", WhiteOnBlack},
        {22, 3, "   2 bravo.pzl ", WhiteOnBlack},
        {42, 3, "   3 charlie.pzl ", WhiteOnBlack},
        {62, 3, "   4 delta.pzl ", WhiteOnBlack},
        {2, 4, "   5 echo.pzl ", WhiteOnBlack},
        {22, 4, "        ", WhiteOnBlack},
        {2, 24, "Enter puzzle number [ 1]:", WhiteOnBlack},
    })) << term().dump();

    type("2");
    ASSERT_TRUE(waitForCells({{2, 24, "Enter puzzle number [ 1]: 2"}}));
    key(VTERM_KEY_ENTER);
    ASSERT_TRUE(
        waitForCells(descriptionBox("The bravo file", "File contains 3 puzzles and the default mode is 'All Clues'")));

    type("x");
    ASSERT_TRUE(waitForCells({{30, 4, "Puzzle: bravo.pzl    # "}, puzzlesRemaining(2)}));
    alt('q');
    expectEndedWithStatus0();
}

TEST_F(Chooser, AClickedEntryOpensThatFile) {
    struct Case {
        const char* what;
        int column, row, button;
        std::string line1, countAndMode, header;
    };
    const Case cases[] = {
        {"left button on the name of entry 3", 45, 3, 1, "The charlie file",
         "File contains 1 puzzles and the default mode is 'Solution Only'", "Puzzle: charlie.pzl  # "},
        {"right button at the start of entry 5, on the second row", 5, 4, 3, "The echo file",
         "File contains 4 puzzles and the default mode is 'Solution Only'", "Puzzle: echo.pzl     # "},
        {"column 39, the last that counts for entry 2", 39, 3, 1, "The bravo file",
         "File contains 3 puzzles and the default mode is 'All Clues'", "Puzzle: bravo.pzl    # "},
        {"the prompt's row takes the default", 60, 24, 1, "The alpha file",
         "File contains 2 puzzles and the default mode is 'Solution Only'", "Puzzle: alpha.pzl    # "},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            start({"-n", "-p1Ann"}, {});
            ASSERT_TRUE(waitForText("Enter puzzle number [ 1]:"));
        }
        first = false;
        click(c.column, c.row, c.button);
        ASSERT_TRUE(waitForCells(descriptionBox(c.line1, c.countAndMode)));
        type("x");
        ASSERT_TRUE(waitForCells({{30, 4, c.header}}));
        alt('q');
        expectEndedWithStatus0();
    }
}

TEST_F(Chooser, AFileThatIsNotValidIsReportedAndTheChooserComesBack) {
    type("4");
    key(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForCells({
        {23, 11, "The puzzle file is not valid.", BlackOnBrown},
        {23, 12, "    please select another    ", BlackOnBrown},
        {24, 15, " Press any key to continue ", BlackOnBrown},
        {14, 9, " \u2554\u2550", BlackOnBrown},  // the frame lies one column in
        {59, 15, "\u255d ", BlackOnBrown},
    }));
    // The file was refused before any description could be shown.
    EXPECT_EQ(term().output().find("DESCRIPTION"), std::string::npos);

    type("x");
    // The list again, offering the next file as the default.
    ASSERT_TRUE(waitForCells({{2, 24, "Enter puzzle number [ 2]:       "}, {62, 3, "   4 delta.pzl "}}));
    EXPECT_FALSE(term().screenContains("not valid")) << term().dump();
    key(VTERM_KEY_ESCAPE);
    expectEndedWithStatus0();
}

// Byte 255, the no-break space, fills one column like any other byte, so
// that what follows it keeps its column: here up to the last of the
// description's 70 columns.
class DescriptionBox : public GameTest {};

TEST_F(DescriptionBox, ANoBreakSpaceTakesOneColumn) {
    std::string line = "No\xFF" "break\xFF" "space";
    line.resize(69, '\xFF');
    line += '|';
    start({"-n", "-p1Ann"}, {{"nbsp.pzl", smallPuzzleFile(1, 0, line)}});
    std::string shown;
    for (const char c : line) shown += c == '\xFF' ? std::string("\u00a0") : std::string(1, c);
    EXPECT_TRUE(waitForCells({{7, 10, shown, BlackOnBrown}, {77, 10, " ", BlackOnBrown}})) << term().dump();
}

// A file listed under a name with the 8-bit CSI in it and gone when it is
// chosen: the message that names it, printed once the terminal is given
// back, shows the byte escaped instead of sending it, which an 8-bit
// terminal would obey ("\x9b?1049h" would switch it to its alternate screen).
class ChosenFile : public GameTest {};

TEST_F(ChosenFile, ThatCannotBeOpenedIsNamedWithItsControlBytesEscaped) {
    const std::string name = "\x9b?1049h.pzl";
    start({"-n", "-p1Ann"}, {{"plain.pzl", smallPuzzleFile(1)}, {name, smallPuzzleFile(1)}});
    ASSERT_TRUE(waitForText("Enter puzzle number [ 1]:"));
    std::filesystem::remove(dir.file(name));
    type("2");
    key(VTERM_KEY_ENTER);
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value()) << term().dump();
    EXPECT_EQ(status->describe(), "exit status 4");
    EXPECT_FALSE(term().altScreen());
    const std::string& out = term().output();
    const size_t givenBack = out.rfind("\x1b[?1049l");
    ASSERT_NE(givenBack, std::string::npos) << printable(out);
    const std::string after = out.substr(givenBack);
    EXPECT_EQ(after.find('\x9b'), std::string::npos) << printable(after);
    EXPECT_NE(after.find("Unable to open \\x9b?1049h.pzl \r\n"), std::string::npos) << printable(after);
}
