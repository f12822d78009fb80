/*
 * Turns a SavedGame into the bytes of a file and back. Encoding and decoding walk the same
 * sequence of fields (counts, table, names, statistics, turn), so a change to one needs the same
 * change in the other. Only decoding checks ranges; encoding takes its record as already sound.
 */
#include "puzzlefile/format/savedgame.h"

#include <cstring>

#include "puzzlefile/format/bytes.h"

namespace {

// The file's numbers are 16-bit signed, but for the table's offsets.
void put16(std::vector<uint8_t>& out, int16_t value) { appendLe16(out, static_cast<uint16_t>(value)); }
// The cast back to signed turns a stored 0xFFFF into -1, which is what the below-zero checks in
// decodeSavedGame catch.
int16_t get16(const uint8_t* in) { return static_cast<int16_t>(readLe16(in)); }

}  // namespace

std::vector<uint8_t> encodeSavedGame(const SavedGame& saved) {
    const int count = saved.puzzleCount;
    std::vector<uint8_t> out;
    out.reserve(SavedGameFixedBytes + OffsetBytes * static_cast<size_t>(count));
    put16(out, saved.puzzleCount);
    put16(out, saved.puzzlesPlayed);
    for (int k = 0; k < count; ++k) appendLe32(out, saved.puzzleOffset[k]);
    for (const auto& name : saved.playerName) out.insert(out.end(), name, name + PlayerNameBytes);
    for (const auto& stats : saved.playerStats)
        for (int16_t value : stats) put16(out, value);
    put16(out, saved.currentPlayer);
    put16(out, saved.playerCount);
    return out;
}

std::optional<SavedGame> decodeSavedGame(std::span<const uint8_t> bytes) {
    if (bytes.size() < SavedGameFixedBytes || bytes.size() > MaxSavedGameFileBytes) return std::nullopt;
    SavedGame saved;
    const uint8_t* at = bytes.data();
    saved.puzzleCount = get16(at);
    saved.puzzlesPlayed = get16(at + 2);
    const int count = saved.puzzleCount;
    if (count < 0 || count > MaxPuzzles) return std::nullopt;
    // The fixed part is 156 bytes, so 3 puzzles need 156 + 12 = 168 and 167 are refused; every
    // read below stays inside the bytes.
    if (bytes.size() < SavedGameFixedBytes + OffsetBytes * static_cast<size_t>(count)) return std::nullopt;
    if (saved.puzzlesPlayed < 0 || saved.puzzlesPlayed > count) return std::nullopt;
    at += 4;
    for (int k = 0; k < count; ++k, at += OffsetBytes) saved.puzzleOffset[k] = readLe32(at);
    for (auto& name : saved.playerName) {
        std::memcpy(name, at, PlayerNameBytes);
        // Without this zero a name of 21 non-zero bytes would run on into the next field.
        name[PlayerNameBytes - 1] = '\0';
        at += PlayerNameBytes;
    }
    for (auto& stats : saved.playerStats)
        for (int16_t& value : stats) {
            value = get16(at);
            at += 2;
        }
    saved.currentPlayer = get16(at);
    saved.playerCount = get16(at + 2);
    if (saved.playerCount < 1 || saved.playerCount > MaxPlayers) return std::nullopt;
    if (saved.currentPlayer < 0 || saved.currentPlayer >= saved.playerCount) return std::nullopt;
    return saved;
}
