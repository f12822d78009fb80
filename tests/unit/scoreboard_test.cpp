/*
 * Checks the points rule by itself, then draws the scoreboard on the headless screen and compares
 * characters and attributes. The heading is on row 21 and player p, counted from 0, on row 22 + p,
 * up to row 25. Most tests call raiseListedPlayersMostMisses before drawScoreboard, because the
 * drawing shows the records as they are and changes none. drawPlayerResult then draws one player's
 * row again over the finished table.
 */
#include <cstring>

#include "game/scoreboard.h"
#include "helpers.h"

namespace {

// All four names are set for every test, but how many rows are listed depends on the player count,
// so a name on a row beyond it would show up as a fault.
class ScoreboardTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        setName(0, "Ann");
        setName(1, "Bea");
        setName(2, "Carl");
        setName(3, "Dot");
    }
    static void setName(int player, const char* name) {
        // Clears the whole field first and copies at most 20 bytes, so the last byte stays 0 and
        // nothing remains of a longer earlier name.
        std::memset(game.playerName[player], 0, PlayerNameBytes);
        std::strncpy(game.playerName[player], name, PlayerNameBytes - 1);
    }
};

// Takes 66 columns, 5 to 70; the last heading, Points or Winnings, depends on the mode and is
// added by the tests.
constexpr const char* Heading = "Player Name--------  Plays   Clues Solutions     Most   Least  Now";

// Each clue gives 1 point and each solution 3, and a least number of misses below 10 gives what it
// lacks to 10: 5 clues, 2 solutions and 7 misses make 5 + 6 + 3 = 14. From 10 misses on nothing is
// added or taken off. The last row comes to 131078, so the sum needs more than 16 bits.
TEST_F(ScoreboardTest, PointsFromCluesSolutionsAndTheBestPuzzle) {
    struct Case {
        int clues, solutions, leastMisses;
        int32_t expected;
    } cases[] = {
        {5, 2, 7, 14}, {5, 2, 0, 21}, {5, 2, 999, 11}, {5, 2, 10, 11}, {5, 2, 9, 12},
        {0, 0, 999, 0}, {32767, 32767, 0, 32767 + 3 * 32767 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clues << " clues " << c.solutions << " solutions least "
                                        << c.leastMisses);
        PlayerStats stats;
        stats.clues = static_cast<int16_t>(c.clues);
        stats.solutions = static_cast<int16_t>(c.solutions);
        stats.leastMisses = static_cast<int16_t>(c.leastMisses);
        EXPECT_EQ(playerPoints(stats), c.expected);
    }
}

TEST_F(ScoreboardTest, AFreshPlayerInPointsMode) {
    raiseListedPlayersMostMisses();  // as every caller does before drawing
    drawScoreboard();
    EXPECT_EQ(rowText(21), "    " + std::string(Heading) + "  Points" + std::string(2, ' '));
    // A least of 999 means that there is no result yet and is shown as dashes. The most misses
    // show 0 because the call above raised them to the current misses.
    EXPECT_EQ(rowText(22), "  * Ann                      0       0         0        0     ---    0       0  ");
    EXPECT_EQ(game.playerStats[0].mostMisses, 0);  // raised from -1 before the drawing
    // Rows without a player are blanked but still painted, as the attribute in the last corner
    // shows.
    for (int row = 23; row <= 25; ++row) EXPECT_EQ(rowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(attrAt(1, 21), 0x70);
    EXPECT_EQ(attrAt(80, 25), 0x70);
}

TEST_F(ScoreboardTest, StatisticsInTheirColumns) {
    game.settings.playerCount = 2;
    PlayerStats& s = game.playerStats[1];
    s.plays = 3;
    s.clues = 5;
    s.solutions = 2;
    s.mostMisses = 2;
    s.leastMisses = 7;
    // The row must show 6 under both Most and Now. The points stay at 5 + 3 * 2 + 3 = 14, since
    // they depend on the least misses, not on these.
    s.misses = 6;  // above mostMisses: the rule before the drawing raises it
    raiseListedPlayersMostMisses();
    drawScoreboard();
    EXPECT_EQ(rowText(22, 3, 76), "* Ann                      0       0         0        0     ---    0       0");
    EXPECT_EQ(rowText(23, 3, 76), "  Bea                      3       5         2        6       7    6      14");
    EXPECT_EQ(game.playerStats[1].mostMisses, 6);
    EXPECT_EQ(rowText(24), std::string(80, ' '));
}

// Raising the most misses is the callers' rule: drawing the table or a
// result line changes no record.
TEST_F(ScoreboardTest, DrawingChangesNoRecord) {
    game.settings.playerCount = 2;
    game.playerStats[0].misses = 3;
    game.playerStats[1].misses = 2;
    game.playerStats[1].mostMisses = 1;
    // The raising call is left out on purpose: both players have more misses than their recorded
    // most, so a drawing that raised it would be caught.
    drawScoreboard();
    drawPlayerResult(0);
    drawPlayerResult(1);
    EXPECT_EQ(game.playerStats[0].mostMisses, -1);
    EXPECT_EQ(game.playerStats[1].mostMisses, 1);
}

TEST_F(ScoreboardTest, MoneyIsWinningsTimesFiftyRightAligned) {
    // 32767 * 50 = 1638350 does not fit in 16 bits, so the product has to be worked out in a wider
    // type. The field is columns 71 to 79, and a minus sign takes one of them.
    struct Case {
        int winnings;
        const char* field;
    } cases[] = {{27, "     1350"}, {0, "        0"}, {32767, "  1638350"}, {-3, "     -150"}};
    game.settings.moneyMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winnings);
        game.playerStats[0].winnings = static_cast<int16_t>(c.winnings);
        raiseListedPlayersMostMisses();
        drawScoreboard();
        EXPECT_EQ(rowText(21, 5, 75), std::string(Heading) + " Winnings");
        EXPECT_EQ(rowText(22, 71, 9), c.field);
        EXPECT_EQ(rowText(22, 3, 68), "* Ann                      0       0         0        0     ---    0");
    }
}

TEST_F(ScoreboardTest, OnlyTheCurrentPlayerIsWhiteAndMarked) {
    game.settings.playerCount = 4;
    game.currentPlayer = 2;
    drawScoreboard();
    for (int player = 0; player < 4; ++player) {
        SCOPED_TRACE(player);
        int row = player + 22;
        bool current = player == 2;
        EXPECT_EQ(charAt(3, row), current ? '*' : ' ');
        // 0x7F is white and 0x78 dark grey, both on light grey. The colour covers columns 3 to 78
        // of the row, and column 79 keeps the table's 0x70.
        EXPECT_EQ(attrAt(3, row), current ? 0x7F : 0x78);
        EXPECT_EQ(attrAt(78, row), current ? 0x7F : 0x78);
        EXPECT_EQ(attrAt(79, row), 0x70);  // the background stays light grey
    }
    EXPECT_EQ(rowText(24, 5, 4), "Carl");
    EXPECT_EQ(rowText(25, 5, 3), "Dot");
}

TEST_F(ScoreboardTest, NamesFillTwentyColumnsAndAreCutThere) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
        {"Jo", "Jo                  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setName(0, c.name);
        drawScoreboard();
        // The name has columns 5 to 24 and three blanks follow, so a full name cannot push the
        // number of plays out of columns 28 to 30.
        EXPECT_EQ(rowText(22, 5, 23), std::string(c.shown) + "   ");
        EXPECT_EQ(rowText(22, 28, 3), "  0");
    }
    // A stored name of 21 bytes without its zero byte is cut at 20 too.
    std::memset(game.playerName[0], 'W', PlayerNameBytes);
    // The drawing has to count to 20 itself: a search for the zero byte would run past the end of
    // this field.
    drawScoreboard();
    EXPECT_EQ(rowText(22, 5, 23), std::string(20, 'W') + "   ");
}

TEST_F(ScoreboardTest, ControlBytesInANameAreShownAsGlyphs) {
    // Each control byte takes one column like any other character, so the six bytes fill columns 5
    // to 10 and the numbers keep their place.
    setName(0, "\a\n\r\bEd");
    drawScoreboard();
    EXPECT_EQ(rowText(22, 3, 10), "* \a\n\r\bEd  ");
    EXPECT_EQ(rowText(22, 28, 3), "  0");
    // The line feed has not moved the text to the next row, and the bell byte has made no sound.
    EXPECT_EQ(rowText(23), std::string(80, ' '));
    EXPECT_EQ(backend.bells(), 0);
}

TEST_F(ScoreboardTest, TheResultLineBlinksInItsRowWithoutScrolling) {
    for (int money : {0, 1}) {
        SCOPED_TRACE(money ? "money" : "points");
        game.settings.moneyMode = static_cast<int16_t>(money);
        game.settings.playerCount = 3;
        // Player 0 is to play while the result is drawn for player 1, so the star in the expected
        // line comes from drawPlayerResult and not from the current player.
        game.currentPlayer = 0;
        game.playerStats[1].misses = 4;
        game.playerStats[1].winnings = 27;
        game.playerStats[1].clues = 2;
        raiseListedPlayersMostMisses();
        drawScoreboard();
        drawPlayerResult(1);
        // Both modes use the same record: 27 winnings are 27 * 50 = 1350, and 2 clues with no
        // solution are 2 points.
        const std::string line = money ? "* Bea                      0       2         0        4     ---    4     1350"
                                       : "* Bea                      0       2         0        4     ---    4       2";
        EXPECT_EQ(rowText(23, 3, static_cast<int>(line.size())), line);
        EXPECT_EQ(game.playerStats[1].mostMisses, 4);
        // 140 is 0x8C, light red on black with the blink bit set. It covers columns 2 to 79, so
        // the table's edge stays on both sides.
        for (int column = 2; column <= 79; ++column) EXPECT_EQ(attrAt(column, 23), 140) << column;
        EXPECT_EQ(charAt(2, 23), ' ');
        EXPECT_EQ(attrAt(1, 23), 0x70);
        EXPECT_EQ(attrAt(80, 23), 0x70);
        // The rows around it are untouched.
        EXPECT_EQ(rowText(22, 3, 5), "* Ann");
        EXPECT_EQ(rowText(24, 3, 6), "  Carl");
        // The call leaves the text window on this single row, so whatever writes next has to set
        // its own window first.
        TextInfo info = getTextInfo();
        EXPECT_EQ(info.winTop, 23);
        EXPECT_EQ(info.winBottom, 23);
    }
}

}  // namespace
