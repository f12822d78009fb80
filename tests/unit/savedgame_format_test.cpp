// The saved game's record against the file written by hand in hex: decode
// reads every field from it, encode writes it back byte for byte, and a
// damaged file decodes to nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "puzzlefile/format/savedgame.h"
#include "saved_game_bytes.h"

namespace {

// The record that expectedSave stands for.
SavedGame expectedRecord() {
    // The record's own defaults must stand for every entry not set here, because expectSameRecord
    // compares whole arrays and not just the two puzzles and two names filled in.
    SavedGame saved;
    saved.puzzleCount = 2;
    saved.puzzlesPlayed = 0;
    saved.puzzleOffset[0] = 0xDE;
    saved.puzzleOffset[1] = 0x1234;
    std::strcpy(saved.playerName[0], "Ann");
    std::strcpy(saved.playerName[1], "Bo");
    // The same numbers as the hex in expectedSave, low byte first: 999 is 0x03E7 and stands there
    // as E7 03, 300 is 0x012C as 2C 01, and -2 is FE FF.
    const int16_t ann[StatsPerPlayer] = {1, 2, 3, -1, 999, 5, 300, -2};
    const int16_t fresh[StatsPerPlayer] = {0, 0, 0, -1, 999, 0, 0, 0};
    for (int p = 0; p < MaxPlayers; ++p)
        std::memcpy(saved.playerStats[p], p == 0 ? ann : fresh, sizeof ann);
    saved.currentPlayer = 1;
    saved.playerCount = 2;
    return saved;
}

// Compares field by field, so that a failure names the entry or player that differs.
void expectSameRecord(const SavedGame& got, const SavedGame& want) {
    EXPECT_EQ(got.puzzleCount, want.puzzleCount);
    EXPECT_EQ(got.puzzlesPlayed, want.puzzlesPlayed);
    for (int k = 0; k < MaxPuzzles; ++k) EXPECT_EQ(got.puzzleOffset[k], want.puzzleOffset[k]) << "entry " << k;
    for (int p = 0; p < MaxPlayers; ++p) {
        SCOPED_TRACE(p);
        // Compares the whole field, so stray bytes after a name's zero byte fail too, which a
        // string comparison would miss.
        EXPECT_EQ(std::memcmp(got.playerName[p], want.playerName[p], PlayerNameBytes), 0) << got.playerName[p];
        for (int k = 0; k < StatsPerPlayer; ++k) EXPECT_EQ(got.playerStats[p][k], want.playerStats[p][k]) << k;
    }
    EXPECT_EQ(got.currentPlayer, want.currentPlayer);
    EXPECT_EQ(got.playerCount, want.playerCount);
}

TEST(SavedGameRecord, DecodeReadsEveryFieldOfTheFileWrittenByHand) {
    std::optional<SavedGame> saved = decodeSavedGame(expectedSave);
    ASSERT_TRUE(saved.has_value());
    expectSameRecord(*saved, expectedRecord());
}

TEST(SavedGameRecord, EncodeWritesTheFileWrittenByHand) {
    EXPECT_EQ(encodeSavedGame(expectedRecord()), expectedSave);
}

TEST(SavedGameRecord, ADamagedFileDecodesToNothing) {
    for (const DamagedSave& c : damagedSaves()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(decodeSavedGame(c.bytes).has_value());
    }
    // A count of 2 needs 4 + 8 + 84 + 64 + 4 = 164 bytes, so each length from 0 to 163 cuts the
    // file off inside some part of it.
    for (size_t length = 0; length < expectedSave.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(decodeSavedGame(std::span<const uint8_t>(expectedSave.data(), length)));
    }
}

// Whatever follows the records is ignored, up to 64 KB in all.
TEST(SavedGameRecord, BytesAfterTheRecordsAreIgnoredUpTo64KB) {
    // The limit is inclusive: 65536 bytes still decode, one more does not.
    struct Case { size_t length; bool decoded; } cases[] = {
        {expectedSave.size() + 1, true}, {expectedSave.size() + 4, true}, {65535, true},
        {65536, true}, {65537, false}, {200000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> bytes = expectedSave;
        bytes.resize(c.length, 0xFF);
        const std::optional<SavedGame> saved = decodeSavedGame(bytes);
        ASSERT_EQ(saved.has_value(), c.decoded);
        if (saved) expectSameRecord(*saved, expectedRecord());
    }
}

TEST(SavedGameRecord, ANameWithoutItsZeroByteEndsAtItsTwentiethCharacter) {
    std::vector<uint8_t> bytes = expectedSave;
    // The names follow the two 16-bit counts and the table of two 4-byte offsets, so the first
    // starts at byte 12.
    const size_t firstName = 4 + 4 * 2;
    // Fills all 21 bytes, the one for the closing zero included; decode has to end the name
    // itself, or reading it would run on into "Bo".
    std::memset(bytes.data() + firstName, 'A', PlayerNameBytes);
    std::optional<SavedGame> saved = decodeSavedGame(bytes);
    ASSERT_TRUE(saved.has_value());
    EXPECT_STREQ(saved->playerName[0], "AAAAAAAAAAAAAAAAAAAA");
    EXPECT_STREQ(saved->playerName[1], "Bo");
}

}  // namespace
