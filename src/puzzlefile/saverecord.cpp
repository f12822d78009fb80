/*
 * Carries play between the live state, spread over game and the reader's PuzzleFileState, and a
 * SavedGame record. Saving works on a copy, so play is undisturbed when the puzzle in progress is
 * put back into the table. Restoring writes straight into the live state, and takes the players
 * only when asked.
 */
#include "puzzlefile/saverecord.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "game/state/state.h"
#include "puzzlefile/reader.h"

namespace {

// A player's statistics in the order the file stores them.
std::array<int16_t*, StatsPerPlayer> storedOrder(PlayerStats& s) {
    // Pointers let one list serve both saving and restoring; reordering it would change what the
    // bytes of existing saved games mean.
    return {&s.plays, &s.clues, &s.solutions, &s.mostMisses, &s.leastMisses, &s.misses, &s.winnings,
            &s.bankedWinnings};
}

}  // namespace

SavedGame savedGameOfPlay() {
    const PuzzleFileState& file = puzzleFileState();
    SavedGame saved;
    int count = file.puzzleCount < 0 ? 0 : file.puzzleCount;
    if (count > MaxPuzzles) count = MaxPuzzles;
    saved.puzzleCount = static_cast<int16_t>(count);
    saved.puzzlesPlayed = file.puzzlesPlayed;
    std::copy(file.puzzleOffset, file.puzzleOffset + count, saved.puzzleOffset);
    // The puzzle in progress is written as not yet handed out.
    if (saved.puzzlesPlayed > 0 && file.currentPuzzleIndex >= 0 && file.currentPuzzleIndex < count &&
        saved.puzzleOffset[file.currentPuzzleIndex] == 0) {
        // loadNextPuzzle zeroed this entry and counted it as played, so both are undone: with
        // index 7 and 5 played, entry 7 gets its offset back and 4 is stored.
        saved.puzzleOffset[file.currentPuzzleIndex] = file.currentPuzzleOffset;
        --saved.puzzlesPlayed;
    }
    std::memcpy(saved.playerName, game.playerName, sizeof saved.playerName);
    for (int p = 0; p < MaxPlayers; ++p) {
        std::array<int16_t*, StatsPerPlayer> stats = storedOrder(game.playerStats[p]);
        for (size_t k = 0; k < stats.size(); ++k) saved.playerStats[p][k] = *stats[k];
    }
    saved.currentPlayer = game.currentPlayer;
    saved.playerCount = game.settings.playerCount;
    return saved;
}

void applySavedGame(const SavedGame& saved, bool players) {
    if (players) {
        std::memcpy(game.playerName, saved.playerName, sizeof game.playerName);
        for (int p = 0; p < MaxPlayers; ++p) {
            std::array<int16_t*, StatsPerPlayer> stats = storedOrder(game.playerStats[p]);
            for (size_t k = 0; k < stats.size(); ++k) *stats[k] = saved.playerStats[p][k];
        }
        game.currentPlayer = saved.currentPlayer;
        game.settings.playerCount = saved.playerCount;
        for (int p = 0; p < game.settings.playerCount; ++p) game.playerStats[p].misses = 0;
    }
    PuzzleFileState& file = puzzleFileState();
    file.puzzleCount = saved.puzzleCount;
    file.puzzlesPlayed = saved.puzzlesPlayed;
    // Entries from puzzleCount on keep their old values, which loadNextPuzzle never looks at.
    for (int i = 0; i < saved.puzzleCount; ++i) file.puzzleOffset[i] = saved.puzzleOffset[i];
    game.puzzlesRemaining = static_cast<int16_t>(file.puzzleCount - file.puzzlesPlayed);
}
