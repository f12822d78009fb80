// What a new player is told: who won, printed once the terminal is given
// back, and what just happened, in a caption on the title bar that goes
// after two seconds.

#include <gtest/gtest.h>

#include <chrono>

#include "game_fixture.h"

namespace {

constexpr int BlackOnCyan = 0x30;
constexpr int WhiteOnBlue = 0x1F;
constexpr int GreenOnBlack = 0x02;

// The caption's room on the title bar: columns 29 to 64.
constexpr int RoomColumn = 29;
constexpr int RoomColumns = 36;

// Where a caption of `length` characters starts: centred in the room.
int captionColumn(int length) { return RoomColumn + (RoomColumns - length) / 2; }

class FirstEvening : public GameTest {};

TEST_F(FirstEvening, QuitPrintsTheStandingsOnceTheTerminalIsGivenBack) {
    start({"-2", "-n", "-p1Ann", "-p2Bob"}, {{"small.pzl", smallPuzzleFile(1)}});
    ASSERT_TRUE(passDescriptionBox());
    type("ab");  // Ann solves clue 1 and goes on to the solution
    ASSERT_TRUE(waitForCells({{10, 5, ">AB", BlackOnCyan}}));
    alt('q');
    const std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value()) << term().dump();
    EXPECT_EQ(status->describe(), "exit status 0");
    EXPECT_FALSE(term().altScreen());

    const std::string standings =
        "Final standings\n"
        "\n"
        "  Player                Plays  Clues  Solutions    Points\n"
        "  Ann                       0      1          0         1\n"
        "  Bob                       0      0          0         0\n"
        "\n"
        "Ann wins with 1 point.";
    EXPECT_NE(term().screenText().find(standings), std::string::npos) << term().dump();
    // Written after the game's screen was left, not onto it.
    const std::string& output = term().output();
    const size_t left = output.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    EXPECT_GT(output.find("Final standings"), left);
}

TEST_F(FirstEvening, QuitBeforeAnyClueIsSolvedPrintsNothing) {
    start({"-2", "-n", "-p1Ann", "-p2Bob"}, {{"small.pzl", smallPuzzleFile(1)}});
    ASSERT_TRUE(passDescriptionBox());
    type("a");
    ASSERT_TRUE(waitForCells({{11, 5, "A"}}));
    alt('q');
    ASSERT_TRUE(waitForExit().has_value()) << term().dump();
    EXPECT_EQ(term().output().find("Final standings"), std::string::npos);
    EXPECT_EQ(term().screenText().find_first_not_of(" \n"), std::string::npos) << term().dump();
}

TEST_F(FirstEvening, ACaptionWhereNoRealToneSoundsIsShownAndGoesAfterTwoSeconds) {
    // The noise is on, but TAVRINEL_SOUND=off chooses silence: auto shows
    // captions.
    start({"-p1Ann"}, {{"small.pzl", smallPuzzleFile(1)}}, {{"TAVRINEL_CAPTIONS", "auto"}});
    ASSERT_TRUE(passDescriptionBox());
    const auto typed = std::chrono::steady_clock::now();
    type("a");
    ASSERT_TRUE(waitForCells({
        {captionColumn(12) - 1, 1, " A found once ", WhiteOnBlue},
        {18, 1, "Tavrin 2.0", WhiteOnBlue},
        {66, 1, "Elapsed:", WhiteOnBlue},
        {15, 3, "A", GreenOnBlack},
    }));
    ASSERT_TRUE(waitForTextGone("A found once", 6000));
    const auto shownMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - typed).count();
    EXPECT_GE(shownMs, 1900);
    EXPECT_LE(shownMs, 4000);
    // The bar's blanks in its place; the title and Elapsed untouched.
    EXPECT_TRUE(showsCells({
        {RoomColumn, 1, std::string(RoomColumns, ' '), WhiteOnBlue},
        {18, 1, "Tavrin 2.0", WhiteOnBlue},
        {66, 1, "Elapsed:", WhiteOnBlue},
    }));
    alt('q');
    ASSERT_TRUE(waitForExit().has_value());
}

TEST_F(FirstEvening, WithCaptionsOffTheTitleBarShowsNoCaption) {
    start({"-n", "-p1Ann"}, {{"small.pzl", smallPuzzleFile(1)}}, {{"TAVRINEL_CAPTIONS", "off"}});
    ASSERT_TRUE(passDescriptionBox());
    type("a");
    ASSERT_TRUE(waitForCells({{15, 3, "A", GreenOnBlack}}));
    EXPECT_TRUE(showsCells({{RoomColumn, 1, std::string(RoomColumns, ' '), WhiteOnBlue}}));
    alt('q');
    ASSERT_TRUE(waitForExit().has_value());
}

}  // namespace
