// Fuzzes the saved game file three ways. The bytes as a file: what decodes
// encodes to the same bytes up to the end of its records (but the names'
// last bytes, which decoding takes as their end; what follows the records
// is ignored) and decodes again to the same record. The bytes as a record:
// counts brought into their ranges, it encodes to a file of its length that
// decodes to the same record. The bytes as a file restored on the headless
// backend: Restore takes exactly what decodes, players only when told yes,
// and leaves the game as it was when nothing does.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/state/state.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "puzzlefile/format/savedgame.h"
#include "puzzlefile/reader.h"
#include "puzzlefile/savegame.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool sameRecord(const SavedGame& a, const SavedGame& b) {
    if (a.puzzleCount != b.puzzleCount || a.puzzlesPlayed != b.puzzlesPlayed) return false;
    if (a.currentPlayer != b.currentPlayer || a.playerCount != b.playerCount) return false;
    for (int k = 0; k < a.puzzleCount; ++k)
        if (a.puzzleOffset[k] != b.puzzleOffset[k]) return false;
    return std::memcmp(a.playerName, b.playerName, sizeof a.playerName) == 0 &&
           std::memcmp(a.playerStats, b.playerStats, sizeof a.playerStats) == 0;
}

void fuzzFile(std::span<const uint8_t> bytes) {
    const std::optional<SavedGame> saved = decodeSavedGame(bytes);
    if (!saved) return;
    check(saved->puzzleCount >= 0 && saved->puzzleCount <= MaxPuzzles);
    check(saved->puzzlesPlayed >= 0 && saved->puzzlesPlayed <= saved->puzzleCount);
    check(saved->playerCount >= 1 && saved->playerCount <= MaxPlayers);
    check(saved->currentPlayer >= 0 && saved->currentPlayer < saved->playerCount);
    check(bytes.size() <= MaxSavedGameFileBytes);
    const size_t records = SavedGameFixedBytes + OffsetBytes * static_cast<size_t>(saved->puzzleCount);
    check(bytes.size() >= records);
    std::vector<uint8_t> expected(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(records));
    const size_t names = 4 + OffsetBytes * static_cast<size_t>(saved->puzzleCount);
    for (int p = 0; p < MaxPlayers; ++p) expected[names + static_cast<size_t>((p + 1) * PlayerNameBytes - 1)] = 0;
    const std::vector<uint8_t> encoded = encodeSavedGame(*saved);
    check(encoded == expected);
    const std::optional<SavedGame> again = decodeSavedGame(encoded);
    check(again && sameRecord(*saved, *again));
}

void fuzzRecord(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    SavedGame saved;
    saved.puzzleCount = in.ConsumeIntegralInRange<int16_t>(0, MaxPuzzles);
    saved.puzzlesPlayed = in.ConsumeIntegralInRange<int16_t>(0, saved.puzzleCount);
    saved.playerCount = in.ConsumeIntegralInRange<int16_t>(1, MaxPlayers);
    saved.currentPlayer = in.ConsumeIntegralInRange<int16_t>(0, static_cast<int16_t>(saved.playerCount - 1));
    for (auto& name : saved.playerName) {
        const std::string text = in.ConsumeBytesAsString(PlayerNameBytes - 1);
        std::memcpy(name, text.data(), text.size());
    }
    for (auto& stats : saved.playerStats)
        for (int16_t& value : stats) value = in.ConsumeIntegral<int16_t>();
    for (int k = 0; k < saved.puzzleCount; ++k) saved.puzzleOffset[k] = in.ConsumeIntegral<uint32_t>();

    const std::vector<uint8_t> encoded = encodeSavedGame(saved);
    check(encoded.size() == SavedGameFixedBytes + OffsetBytes * static_cast<size_t>(saved.puzzleCount));
    check(encoded.size() <= MaxSavedGameBytes);
    const std::optional<SavedGame> decoded = decodeSavedGame(encoded);
    check(decoded && sameRecord(saved, *decoded));
}

// The game's players and the open file's table, as Restore may change them.
struct Snapshot {
    PuzzleFileState file;
    char playerName[MaxPlayers][PlayerNameBytes];
    std::array<std::array<int16_t, StatsPerPlayer>, MaxPlayers> stats;
    int16_t currentPlayer, playerCount, puzzlesRemaining;

    static Snapshot take() {
        Snapshot s;
        s.file = puzzleFileState();
        std::memcpy(s.playerName, game.playerName, sizeof s.playerName);
        for (int p = 0; p < MaxPlayers; ++p) {
            const PlayerStats& g = game.playerStats[p];
            s.stats[static_cast<size_t>(p)] = {g.plays, g.clues, g.solutions, g.mostMisses, g.leastMisses,
                                               g.misses, g.winnings, g.bankedWinnings};
        }
        s.currentPlayer = game.currentPlayer;
        s.playerCount = game.settings.playerCount;
        s.puzzlesRemaining = game.puzzlesRemaining;
        return s;
    }
};

bool sameTable(const PuzzleFileState& a, const PuzzleFileState& b) {
    return a.puzzleCount == b.puzzleCount && a.puzzlesPlayed == b.puzzlesPlayed &&
           std::memcmp(a.puzzleOffset, b.puzzleOffset, sizeof a.puzzleOffset) == 0;
}

bool samePlayers(const Snapshot& a, const Snapshot& b) {
    return std::memcmp(a.playerName, b.playerName, sizeof a.playerName) == 0 && a.stats == b.stats &&
           a.currentPlayer == b.currentPlayer && a.playerCount == b.playerCount;
}

// A game in progress that no saved file looks like: three players, a table
// of five puzzles.
void startGame() {
    resetGameState();
    resetPuzzleFileState();
    std::strcpy(game.puzzleFileName, "fuzz.pzl");
    game.settings.playerCount = 3;
    game.currentPlayer = 2;
    for (int p = 0; p < MaxPlayers; ++p) {
        std::snprintf(game.playerName[p], PlayerNameBytes, "Player %d", p + 1);
        game.playerStats[p] = PlayerStats{7, 6, 5, 4, 3, 2, 1, 1};
    }
    PuzzleFileState& file = puzzleFileState();
    file.fileFormat = PuzzleFormatByte;
    file.puzzleCount = 5;
    file.puzzlesPlayed = 2;
    for (uint32_t k = 0; k < MaxPuzzles; ++k) file.puzzleOffset[k] = 0xA5A50000u + k;
    game.puzzlesRemaining = 3;
}

void fuzzRestore(std::span<const uint8_t> bytes, bool players) {
    std::FILE* file = std::fopen("fuzz.SV1", "wb");
    check(file != nullptr);
    check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    check(std::fclose(file) == 0);

    HeadlessBackend backend;
    useBackend(&backend);
    backend.setMouse(false);
    startGame();
    backend.key('1').key(players ? 'y' : 'n');
    const Snapshot before = Snapshot::take();
    const int restored = restoreGame();
    const Snapshot after = Snapshot::take();
    const std::optional<SavedGame> saved = decodeSavedGame(bytes);

    check(restored == (saved ? 1 : 0));
    // The answer to the players' question is left unread when nothing was
    // restored.
    check((keyWaiting() != 0) != saved.has_value());
    if (!saved) {
        check(sameTable(before.file, after.file) && samePlayers(before, after));
        check(after.puzzlesRemaining == before.puzzlesRemaining);
        return;
    }
    check(after.file.puzzleCount == saved->puzzleCount && after.file.puzzlesPlayed == saved->puzzlesPlayed);
    for (int k = 0; k < MaxPuzzles; ++k) {
        const uint32_t expected = k < saved->puzzleCount ? saved->puzzleOffset[k] : before.file.puzzleOffset[k];
        check(after.file.puzzleOffset[k] == expected);
    }
    check(after.puzzlesRemaining == saved->puzzleCount - saved->puzzlesPlayed);
    if (!players) {
        check(samePlayers(before, after));
        return;
    }
    check(std::memcmp(after.playerName, saved->playerName, sizeof after.playerName) == 0);
    check(after.currentPlayer == saved->currentPlayer && after.playerCount == saved->playerCount);
    for (int p = 0; p < MaxPlayers; ++p)
        for (int k = 0; k < StatsPerPlayer; ++k) {
            // The misses of the puzzle in progress start afresh for the
            // players in the game.
            const int16_t expected = k == 5 && p < saved->playerCount ? 0 : saved->playerStats[p][k];
            check(after.stats[static_cast<size_t>(p)][static_cast<size_t>(k)] == expected);
        }
}

std::string workFolder;

void removeWorkFolder() {
    if (chdir("/") != 0) return;
    std::remove((workFolder + "/fuzz.SV1").c_str());
    rmdir(workFolder.c_str());
}

}  // namespace

// Restore reads its file from the current directory: a folder of our own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/tavrinel-fuzz-XXXXXX";
    check(mkdtemp(name) != nullptr);
    workFolder = name;
    check(chdir(name) == 0);
    std::atexit(removeWorkFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    fuzzFile(bytes);
    fuzzRecord(data, size);
    try {
        unsigned sum = 0;
        for (uint8_t byte : bytes) sum += byte;
        fuzzRestore(bytes, (sum & 1) != 0);
    } catch (const ScriptExhausted&) {
        check(false);  // Restore asked for a key it was not given
    }
    return 0;
}
