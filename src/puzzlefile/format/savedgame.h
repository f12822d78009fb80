#pragma once
// The saved game file as a record: encoded to its bytes and decoded from
// them, checked whole.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "puzzlefile/format/layout.h"

struct SavedGame {
    int16_t puzzleCount = 0;    // 0..MaxPuzzles
    int16_t puzzlesPlayed = 0;  // 0..puzzleCount
    uint32_t puzzleOffset[MaxPuzzles] = {};  // the first puzzleCount are stored
    char playerName[MaxPlayers][PlayerNameBytes] = {};
    // Each player's statistics in their stored order: plays, clues,
    // solutions, most misses, least misses, misses, winnings, banked
    // winnings.
    int16_t playerStats[MaxPlayers][StatsPerPlayer] = {};
    int16_t currentPlayer = 0;  // 0..playerCount-1
    int16_t playerCount = 1;    // 1..MaxPlayers
};

// The records' length without the table, and at the most.
constexpr size_t SavedGameFixedBytes = 2 + 2 + MaxPlayers * PlayerNameBytes + MaxPlayers * StatsPerPlayer * 2 + 2 + 2;
constexpr size_t MaxSavedGameBytes = SavedGameFixedBytes + OffsetBytes * MaxPuzzles;
// A file may hold bytes after its records, which are ignored, up to this
// length in all; a longer one is no saved game.
constexpr size_t MaxSavedGameFileBytes = 64 * 1024;

// The bytes of `saved`, whose counts must be in their ranges.
std::vector<uint8_t> encodeSavedGame(const SavedGame& saved);

// The record of a saved game file, or nothing when the bytes are not one:
// shorter than the records its count declares or longer than
// MaxSavedGameFileBytes, a count, a played count, a number of players or a
// current player out of its range. The bytes after the records are
// ignored; a name's last byte is taken as its end.
std::optional<SavedGame> decodeSavedGame(std::span<const uint8_t> bytes);
