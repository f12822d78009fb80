// The first screen through the real terminal: its glyphs, colours and
// places as a terminal shows them, and keys and clicks as a terminal
// encodes them.

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/console.h"

namespace {

constexpr int RedOnCyan = textAttribute(Red, Cyan);
constexpr int WhiteOnCyan = textAttribute(White, Cyan);

class OptionsScreen : public GameTest {
protected:
    void SetUp() override {
        start();
        ASSERT_TRUE(waitForText("Enter 1st character to change, ENTER to continue"));
    }
};

}  // namespace

TEST_F(OptionsScreen, IsDrawnWithItsGlyphsColoursAndPlaces) {
    // Waited for: the prompt may arrive before the rows below it.
    EXPECT_TRUE(waitForCells({
        {2, 1, "\u2554\u2550\u2550", WhiteOnCyan},   // the whole-screen frame
        {79, 1, "\u2557", WhiteOnCyan},
        {2, 25, "\u255a", WhiteOnCyan},
        {79, 25, "\u255d", WhiteOnCyan},
        {2, 13, "\u2551", WhiteOnCyan},
        {16, 2, "\u2554", 0x75},                      // the banner box, magenta on light grey
        {64, 8, "\u255d", 0x75},
        {25, 3, "Tavrinel (Tavrin V2.0A)", 0x7E},     // yellow
        {31, 5, "  A Game of Logic  ", 0x70},         // black
        {31, 6, "(and a bit of luck)", 0x78},         // dark grey
        {15, 10, "1", RedOnCyan},
        {16, 10, "-player", WhiteOnCyan},
        {30, 10, "2", WhiteOnCyan},
        {40, 10, "4    -players", WhiteOnCyan},
        {15, 12, "B", RedOnCyan},
        {30, 12, "E", WhiteOnCyan},
        {15, 14, "M", RedOnCyan},                     // a mouse was found
        {30, 14, "K", WhiteOnCyan},
        {15, 22, "        ", -1},                     // no mode row at start-up
        {15, 24, "Enter 1st character to change, ENTER to continue", WhiteOnCyan},
    })) << term().dump();
}

TEST_F(OptionsScreen, TakesKeysAndClicksAsTheTerminalSendsThem) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<CellExpectation> then;
    };
    // A step whose keys should change nothing ends with a key that does, so
    // that the wait knows the game has read them all.
    const Step steps[] = {
        {"2", [this] { type("2"); }, {{30, 10, "2", RedOnCyan}, {15, 10, "1", WhiteOnCyan}}},
        {"w then upper-case E",
         [this] { type("wE"); },
         {{45, 12, "W", RedOnCyan}, {30, 12, "E", RedOnCyan}, {15, 12, "B", WhiteOnCyan}}},
        {"F1, Alt+O, Up and Tab change nothing; then 3",
         [this] {
             term().functionKey(1);
             alt('o');
             key(VTERM_KEY_UP);
             key(VTERM_KEY_TAB);
             type("3");
         },
         {{35, 10, "3", RedOnCyan},
          {30, 10, "2", WhiteOnCyan},
          {15, 16, "N", RedOnCyan},
          {30, 16, "O", WhiteOnCyan},
          {15, 20, "P", RedOnCyan}}},
        {"a click just beyond the 1-player spot does nothing; one on its last column sets it",
         [this] {
             click(19, 10);
             click(18, 10);
         },
         {{15, 10, "1", RedOnCyan}, {35, 10, "3", WhiteOnCyan}}},
        {"a right click on Dollars",
         [this] { click(29, 20, 3); },
         {{30, 20, "D", RedOnCyan}, {15, 20, "P", WhiteOnCyan}}},
        {"b clears both levels",
         [this] { type("b"); },
         {{15, 12, "B", RedOnCyan}, {30, 12, "E", WhiteOnCyan}, {45, 12, "W", WhiteOnCyan}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(waitForCells(step.then));
        ASSERT_TRUE(term().running());
    }
    // A click anywhere on the prompt's row acts as Enter: the screen goes.
    click(70, 24);
    EXPECT_TRUE(term().waitFor([&] { return !term().screenContains("ENTER to continue"); },
                               "the options screen to close"));
    EXPECT_TRUE(term().running());
}
