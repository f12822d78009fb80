// The rules the game loop and the turn apply to the records before they
// draw them.

#include "helpers.h"

namespace {

class StateRulesTest : public HeadlessTest {};

TEST_F(StateRulesTest, MostMissesRiseToTheMissesOfTheListedPlayersOnly) {
    // In the second row players 1 and 2 are listed: 3 misses lift a most of 2 to 3, and 1 leaves 4
    // alone. Players 3 and 4 keep -1 and 0 despite their 5 misses. Starting from -1, even zero
    // misses are recorded.
    struct Case {
        int playerCount;
        int16_t misses[MaxPlayers], mostBefore[MaxPlayers], mostAfter[MaxPlayers];
    } cases[] = {
        {1, {0, 0, 0, 0}, {-1, -1, -1, -1}, {0, -1, -1, -1}},
        {2, {3, 1, 5, 5}, {2, 4, -1, 0}, {3, 4, -1, 0}},
        {4, {3, 1, 5, 0}, {2, 4, -1, -1}, {3, 4, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerCount);
        game.settings.playerCount = static_cast<int16_t>(c.playerCount);
        for (int p = 0; p < MaxPlayers; ++p) {
            game.playerStats[p].misses = c.misses[p];
            game.playerStats[p].mostMisses = c.mostBefore[p];
        }
        EXPECT_EQ(listedPlayerCount(), c.playerCount);
        raiseListedPlayersMostMisses();
        // Looks at the unlisted players too, to catch a write past the count.
        for (int p = 0; p < MaxPlayers; ++p) EXPECT_EQ(game.playerStats[p].mostMisses, c.mostAfter[p]) << p;
    }
}

}  // namespace
