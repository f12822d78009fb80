#include "game/scoreboard.h"

#include <cstring>

#include "platform/console.h"

namespace {

// One player's line at the cursor, 77 columns in money mode and 76 in points
// mode. It is clipped at the window's right edge, so that it never wraps or
// scrolls, and the name is shown as data, one glyph per byte.
void printPlayerLine(int player, char marker) {
    const PlayerStats& s = game.playerStats[player];
    printClipped("%c %-20.20s   %3d     %3d       %3d      %3d", marker, game.playerName[player],
                 s.plays, s.clues, s.solutions, s.mostMisses);
    if (s.leastMisses >= 999)
        printClipped("     ---");
    else
        printClipped("     %3d", s.leastMisses);
    printClipped("  %3d", s.misses);
    if (game.settings.moneyMode != 0) {
        int32_t dollars = static_cast<int32_t>(s.winnings) * 50;
        printClipped("%9ld", static_cast<long>(dollars));
    } else {
        printClipped(" %7d", static_cast<int>(playerPoints(s)));
    }
}

}  // namespace

void drawScoreboard() {
    setTextWindow(1, 21, 80, 25);
    setTextColour(Black);
    setTextBackground(LightGrey);
    clearWindow();
    moveCursor(5, 1);
    printFormatted("Player Name--------  Plays   Clues Solutions     Most   Least  Now");
    printFormatted(game.settings.moneyMode != 0 ? " Winnings" : "  Points");

    PlayersShown shown;
    shown.count = listedPlayerCount();
    shown.current = game.currentPlayer;
    for (int i = 0; i < listedPlayerCount(); ++i) {
        moveCursor(3, i + 2);
        bool current = i == game.currentPlayer;
        setTextColour(current ? White : DarkGrey);
        printPlayerLine(i, current ? '*' : ' ');
        const char* name = game.playerName[i];
        if (nameIsSet(name)) shown.names[static_cast<size_t>(i)].assign(name, strnlen(name, PlayerNameBytes));
    }
    showPlayers(shown);
}

void drawPlayerResult(int player) {
    if (player < 0 || player >= MaxPlayers) return;
    setTextWindow(2, player + 22, 79, player + 22);
    setTextAttribute(textAttribute(LightRed | Blink, Black));
    clearWindow();
    moveCursor(2, 1);
    printPlayerLine(player, '*');
}
