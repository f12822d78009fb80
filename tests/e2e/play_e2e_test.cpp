// Whole puzzles played through the real terminal: letters typed and clicked
// land in the right cells in the right colours, a solved puzzle shows the
// solver's blinking result line, and the menu bar takes clicks.

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

// Game attributes: text colour | background << 4 | blink << 7.
constexpr int YellowOnBlack = 0x0E;
constexpr int DarkGreyOnCyan = 0x38;
constexpr int BlackOnCyan = 0x30;
constexpr int YellowOnBlue = 0x1E;
constexpr int RedOnBlack = 0x04;
constexpr int WhiteOnBlack = 0x0F;
constexpr int GreenOnBlack = 0x02;
constexpr int DarkGreyOnBlack = 0x08;
constexpr int WhiteOnGrey = 0x7F;
constexpr int BlinkingLightRedOnBlack = 0x8C;
constexpr int BlackOnBrown = 0x60;

// The letters row: letter k at column 15 + 2k of row 3.
int letterColumn(char letter) { return 15 + 2 * (letter - 'A'); }

struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<CellExpectation> then;
};

class Play : public GameTest {
protected:
    // One player named on the command line and no sound: the game goes from
    // the chooser (one file, taken at once) to the description box.
    void startOn(const std::string& file) {
        start({"-n", "-p1Ann"}, {{"small.pzl", file}});
        ASSERT_TRUE(passDescriptionBox());
    }

    void runSteps(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            ASSERT_TRUE(waitForCells(step.then));
            ASSERT_TRUE(term().running());
        }
    }

    void expectQuitWithStatus0() {
        std::optional<ExitStatus> status = waitForExit();
        ASSERT_TRUE(status.has_value()) << term().dump();
        EXPECT_EQ(status->describe(), "exit status 0");
        EXPECT_FALSE(term().altScreen());
    }
};

}  // namespace

TEST_F(Play, APuzzleSolvedByTypedLetters) {
    startOn(smallPuzzleFile(1));
    ASSERT_TRUE(waitForCells({
        {30, 4, "Puzzle: small.pzl    #    1"},
        puzzlesRemaining(0),
        {10, 5, ">__", YellowOnBlack},   // the clue to guess on
        {13, 5, " ", YellowOnBlack},     // the rest of its row
        {10, 8, ">__", DarkGreyOnCyan},  // the clues still masked
        {10, 17, ">__", DarkGreyOnCyan},
        {2, 3, "Letters:", YellowOnBlack},
        {letterColumn('A'), 3, "A B C", WhiteOnBlack},
        {letterColumn('Z'), 3, "Z", WhiteOnBlack},
        {3, 22, "* Ann                      0       0         0        0     ---    0       0", WhiteOnGrey},
    }));

    runSteps({
        {"a hit in lower case shows the capital and turns it green",
         [this] { type("a"); },
         {{10, 5, ">A_", YellowOnBlack}, {11, 5, "A", YellowOnBlack}, {letterColumn('A'), 3, "A", GreenOnBlack}}},
        {"a miss greys the letter, counts the miss and leaves the same player on the clue",
         [this] { type("z"); },
         {{10, 5, ">A_", YellowOnBlack},
          {letterColumn('Z'), 3, "Z", DarkGreyOnBlack},
          {3, 22, "* Ann                      0       0         0        1     ---    1       0", WhiteOnGrey}}},
        {"the last letter completes the clue; the solution is next on a fresh letters row",
         [this] { type("B"); },
         {{10, 5, ">AB", BlackOnCyan},
          {10, 17, ">__", YellowOnBlue},
          {letterColumn('A'), 3, "A", WhiteOnBlack},
          {letterColumn('Z'), 3, "Z", WhiteOnBlack},
          {3, 22, "* Ann                      0       1         0        1     ---    1       1", WhiteOnGrey}}},
        {"a hit on the solution",
         [this] { type("c"); },
         {{10, 17, ">C_", YellowOnBlue}, {letterColumn('C'), 3, "C", GreenOnBlack}}},
        {"the solution solved: red on black, and the solver's line blinks",
         [this] { type("d"); },
         {{10, 17, ">CD", RedOnBlack},
          {11, 17, "CD", RedOnBlack},
          {10, 5, ">AB", BlackOnCyan},
          {2, 22, " * Ann                      1       1         1        1       1    1      13 ",
           BlinkingLightRedOnBlack},
          {79, 22, " ", BlinkingLightRedOnBlack}}},
        {"a key: the file has no puzzle left",
         [this] { type("x"); },
         {{23, 11, "You have completed all puzzles", BlackOnBrown},
          {23, 12, "        in this file          ", BlackOnBrown},
          {25, 15, "Press any key to continue", BlackOnBrown}}},
    });
    key(VTERM_KEY_ESCAPE);
    expectQuitWithStatus0();
}

TEST_F(Play, LettersAndMenuCommandsClicked) {
    startOn(smallPuzzleFile(2));
    ASSERT_TRUE(waitForCells({puzzlesRemaining(1), {10, 5, ">__", YellowOnBlack}}));

    runSteps({
        {"a click between B and C is no letter; one on A is",
         [this] {
             click(18, 3);
             click(letterColumn('A'), 3);
         },
         {{10, 5, ">A_", YellowOnBlack},
          {letterColumn('A'), 3, "A", GreenOnBlack},
          {letterColumn('B'), 3, "B", WhiteOnBlack}}},
        {"a right click on the last letter guesses it like a left one",
         [this] { click(letterColumn('Z'), 3, 3); },
         {{letterColumn('Z'), 3, "Z", DarkGreyOnBlack}, {10, 5, ">A_", YellowOnBlack}}},
        {"a click on the N of Next leaves the puzzle for the other one",
         [this] { click(14, 2); },
         {puzzlesRemaining(0),
          {10, 5, ">__", YellowOnBlack},
          {letterColumn('A'), 3, "A", WhiteOnBlack},
          {letterColumn('Z'), 3, "Z", WhiteOnBlack}}},
    });
    // The blank after Quit still counts as Quit.
    click(12, 2);
    expectQuitWithStatus0();
}
