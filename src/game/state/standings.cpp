#include "game/state/standings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

constexpr int NameColumns = PlayerNameBytes - 1;

// A player's name, one glyph a byte, padded with blanks to `columns`
// (0: not padded, and the blanks at its end left out).
std::string shownName(const char* name, bool utf8, int columns) {
    const size_t length = strnlen(name, NameColumns);
    size_t used = length;
    if (columns == 0)
        while (used > 0 && name[used - 1] == ' ') --used;
    std::string text;
    for (size_t i = 0; i < used; ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (utf8)
            appendUtf8(text, cp437ToUnicode[byte]);
        else
            text += byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '?';
    }
    if (static_cast<int>(used) < columns) text.append(static_cast<size_t>(columns) - used, ' ');
    return text;
}

// What the players' table shows in its last column, and ranks the
// players by: the points, or the money won in dollars (with the money
// not banked yet, which the table counts too).
int32_t score(const GameState& state, int player) {
    const PlayerStats& stats = state.playerStats[player];
    if (state.settings.moneyMode != 0) return static_cast<int32_t>(stats.winnings) * 50;
    return playerPoints(stats);
}

std::string scoreText(const GameState& state, int32_t value) {
    char text[32];
    if (state.settings.moneyMode != 0)
        std::snprintf(text, sizeof text, "$%ld", static_cast<long>(value));
    else
        std::snprintf(text, sizeof text, "%ld point%s", static_cast<long>(value), value == 1 ? "" : "s");
    return text;
}

}  // namespace

std::string standingsText(const GameState& state, bool utf8) {
    int players = state.settings.playerCount;
    if (players > MaxPlayers) players = MaxPlayers;
    bool played = false;
    for (int p = 0; p < players; ++p)
        if (state.playerStats[p].clues > 0 || state.playerStats[p].solutions > 0) played = true;
    if (!played) return {};

    const bool money = state.settings.moneyMode != 0;
    std::string text = "Final standings\n\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-*s  Plays  Clues  Solutions  %8s\n", NameColumns, "Player",
                  money ? "Winnings" : "Points");
    text += line;
    for (int p = 0; p < players; ++p) {
        const PlayerStats& stats = state.playerStats[p];
        char value[24];
        if (money)
            std::snprintf(value, sizeof value, "$%ld", static_cast<long>(score(state, p)));
        else
            std::snprintf(value, sizeof value, "%ld", static_cast<long>(score(state, p)));
        std::snprintf(line, sizeof line, "  %5d  %5d  %9d  %8s\n", stats.plays, stats.clues, stats.solutions,
                      value);
        text += "  " + shownName(state.playerName[p], utf8, NameColumns) + line;
    }
    if (players < 2) return text;

    // The players' table ranks by its last column: the highest wins, and
    // all who share the highest tie.
    int32_t best = score(state, 0);
    for (int p = 1; p < players; ++p)
        if (score(state, p) > best) best = score(state, p);
    std::vector<int> top;
    for (int p = 0; p < players; ++p)
        if (score(state, p) == best) top.push_back(p);

    text += "\n";
    if (top.size() == 1) {
        text += shownName(state.playerName[top[0]], utf8, 0) + " wins with " + scoreText(state, best) + ".\n";
        return text;
    }
    for (size_t i = 0; i < top.size(); ++i) {
        if (i > 0) text += i + 1 == top.size() ? " and " : ", ";
        text += shownName(state.playerName[top[i]], utf8, 0);
    }
    text += " tie with " + scoreText(state, best) + " each.\n";
    return text;
}
