// The final standings as printed after the game: the table of the listed
// players, the winner or the tie, and the names written so that nothing in
// them acts on the terminal.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/state/standings.h"

namespace {

// One player's record, in the order the cases write it. Winnings are in units of 50 dollars: 27 is
// shown as $1350. The cases give 999 as leastMisses to players without a solution, and it adds no
// points.
struct Player {
    const char* name;
    int plays, clues, solutions, leastMisses, winnings;
};

// Builds a game from the given records. With listed left at -1, playerCount covers all of them; a
// smaller value still fills in the later records, which lets a case check that they are passed
// over. The numbers are narrowed to 16 bits, so they have to fit.
GameState gameOf(int moneyMode, const std::vector<Player>& players, int listed = -1) {
    GameState state;
    state.settings.moneyMode = static_cast<int16_t>(moneyMode);
    state.settings.playerCount = static_cast<int16_t>(listed < 0 ? static_cast<int>(players.size()) : listed);
    for (size_t p = 0; p < players.size(); ++p) {
        // strncpy() writes no terminator when a name reaches the limit, so the last byte is left
        // alone and has to be zero already in the new state.
        std::strncpy(state.playerName[p], players[p].name, PlayerNameBytes - 1);
        PlayerStats& s = state.playerStats[p];
        s.plays = static_cast<int16_t>(players[p].plays);
        s.clues = static_cast<int16_t>(players[p].clues);
        s.solutions = static_cast<int16_t>(players[p].solutions);
        s.leastMisses = static_cast<int16_t>(players[p].leastMisses);
        s.winnings = static_cast<int16_t>(players[p].winnings);
        s.bankedWinnings = s.winnings;
    }
    return state;
}

// The two headings differ in the last column only, which is equally wide in both, so the rows line
// up the same way under either.
const std::string PointsHeading =
    "Final standings\n"
    "\n"
    "  Player                Plays  Clues  Solutions    Points\n";
const std::string MoneyHeading =
    "Final standings\n"
    "\n"
    "  Player                Plays  Clues  Solutions  Winnings\n";

// Each text is compared whole. In the one-player case the points are 0 clues + 3 x 1 solution +
// (10 - 0 misses) = 13. The sentence below the table names everyone who shares the best score and
// is left out for a single player.
TEST(Standings, TheTableAndWhoWon) {
    struct Case {
        const char* what;
        GameState state;
        // When false, each glyph beyond ASCII becomes one '?', so the table keeps its widths.
        bool utf8;
        std::string expected;
    };
    // Where the expected text is empty, no listed player has a clue or a solution; a play alone,
    // as Ann has in the unlisted case, prints no table. Names are padded by the glyph, not the
    // byte: the six glyphs of the first control-byte name take 12 bytes in UTF-8 and still fill a
    // column of 20.
    const Case cases[] = {
        {"points: 5 + 3 x 2 + (10 - 7) beats 3",
         gameOf(0, {{"Ann", 2, 5, 2, 7, 0}, {"Bob", 2, 3, 0, 999, 0}}), true,
         PointsHeading +
             "  Ann                       2      5          2        14\n"
             "  Bob                       2      3          0         3\n"
             "\n"
             "Ann wins with 14 points.\n"},
        {"money: the dollars the table shows, the unbanked ones too",
         gameOf(1, {{"Ann", 1, 1, 0, 999, 27}, {"Bob", 1, 2, 1, 3, 47}, {"Cy", 1, 1, 0, 999, 0}}), true,
         MoneyHeading +
             "  Ann                       1      1          0     $1350\n"
             "  Bob                       1      2          1     $2350\n"
             "  Cy                        1      1          0        $0\n"
             "\n"
             "Bob wins with $2350.\n"},
        {"a tie of two on points, and one point",
         gameOf(0, {{"Ann", 0, 1, 0, 999, 0}, {"Bob", 0, 1, 0, 999, 0}}), true,
         PointsHeading +
             "  Ann                       0      1          0         1\n"
             "  Bob                       0      1          0         1\n"
             "\n"
             "Ann and Bob tie with 1 point each.\n"},
        {"a tie of three on money, the fourth behind",
         gameOf(1, {{"Ann", 1, 1, 0, 999, 10}, {"Bob", 1, 1, 0, 999, 10}, {"Cy", 1, 0, 1, 5, 10},
                    {"Di", 1, 0, 0, 999, 2}}),
         true,
         MoneyHeading +
             "  Ann                       1      1          0      $500\n"
             "  Bob                       1      1          0      $500\n"
             "  Cy                        1      0          1      $500\n"
             "  Di                        1      0          0      $100\n"
             "\n"
             "Ann, Bob and Cy tie with $500 each.\n"},
        {"one player: the line, and no winner",
         gameOf(0, {{"Ann", 1, 0, 1, 0, 0}}), true,
         PointsHeading + "  Ann                       1      0          1        13\n"},
        {"nothing played: nothing printed",
         gameOf(0, {{"Ann", 0, 0, 0, 999, 0}, {"Bob", 0, 0, 0, 999, 0}}), true, ""},
        {"only the listed players count: an unlisted player's record is not looked at",
         gameOf(0, {{"Ann", 1, 0, 0, 999, 0}, {"Bob", 1, 4, 0, 999, 0}}, 1), true, ""},
        {"a name of twenty fills its column; blanks at a name's end stay out of the sentence",
         gameOf(0, {{"Bartholomew Richards", 1, 2, 0, 999, 0}, {"Ann  ", 1, 3, 0, 999, 0}}), true,
         PointsHeading +
             "  Bartholomew Richards      1      2          0         2\n"
             "  Ann                       1      3          0         3\n"
             "\n"
             "Ann wins with 3 points.\n"},
        {"control bytes in a name are written as their glyphs",
         gameOf(0, {{"\x01\x1b[2J\x07", 1, 1, 0, 999, 0}, {"Zo\x89", 1, 0, 0, 999, 0}}), true,
         PointsHeading +
             "  \u263a\u2190[2J\u2022                    1      1          0         1\n"
             "  Zo\u00eb                       1      0          0         0\n"
             "\n"
             "\u263a\u2190[2J\u2022 wins with 1 point.\n"},
        {"where the locale is not UTF-8 every glyph beyond ASCII is '?'",
         gameOf(0, {{"\x01\x1b[2J\x7f", 1, 1, 0, 999, 0}, {"Zo\x89", 1, 0, 0, 999, 0}}), false,
         PointsHeading +
             "  ??[2J?                    1      1          0         1\n"
             "  Zo?                       1      0          0         0\n"
             "\n"
             "??[2J? wins with 1 point.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = standingsText(c.state, c.utf8);
        EXPECT_EQ(text, c.expected);
        // The cast matters where char is signed: the bytes of UTF-8 glyphs would be negative there
        // and fail the comparison with 32. The newline is exempt because it ends the lines of the
        // table.
        for (char byte : text) {
            if (byte != '\n') {
                EXPECT_GE(static_cast<unsigned char>(byte), 32u) << "a control byte written";
            }
        }
    }
}

}  // namespace
