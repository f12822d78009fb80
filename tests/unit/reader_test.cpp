/*
 * Drives the puzzle file reader through files built in memory, from the header checks to the last
 * clue line. Fixture tests mostly go one way: build or patch the bytes, open them through the
 * fixture, let loadNextPuzzle choose a record, then compare the global game and reader state with
 * what was put in. The order matters, because opening sets up the offset table that loadNextPuzzle
 * uses up, one entry for each puzzle handed out. Single lines and the letter cipher are also
 * tested directly, without a whole puzzle file.
 */
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "helpers.h"
#include "support/puzzle_bytes.h"
#include "puzzlefile/format/alphabets.h"
#include "puzzlefile/format/lines.h"
#include "puzzlefile/reader.h"

namespace {

// The 80 bytes of a stored line as a string, for whole-line comparisons.
std::string lineText(const uint8_t* line) { return std::string(reinterpret_cast<const char*>(line), 80); }

// A stored line holding `text` as given: the text, a blank, a zero byte and
// blanks to the end.
std::string storedLine(const std::string& text) {
    // Appending '\0' as a char keeps it in the string, where a literal would end at it. "ab"
    // becomes a, b, blank, zero and then 76 blanks. The text must stay within 78 bytes, or the
    // resize cuts off the zero byte.
    std::string line = text + ' ' + '\0';
    line.resize(80, ' ');
    return line;
}

// What a missing line and a line of no bytes both look like once stored: a blank, a zero byte and
// 78 blanks. Comparing with it therefore can't tell the two apart.
const std::string EmptyLine = storedLine("");

// Owns the file under test and gives each test a fresh reader state. The reader keeps its table
// and counters in a global, so without the reset in SetUp one test's played puzzles would show up
// in the next.
class ReaderTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        resetPuzzleFileState();
    }
    void TearDown() override {
        if (file != nullptr) std::fclose(file);
    }

    // Opens `bytes` as the puzzle file, with a key ready for the
    // description box.
    int open(const std::vector<uint8_t>& bytes) {
        // Many tests open in a loop, so the previous file is closed here and the last one in
        // TearDown. The FILE must stay open after this returns, since loadNextPuzzle reads the
        // records from it later.
        if (file != nullptr) std::fclose(file);
        file = openBytes(bytes);
        // Queued before the call because an accepted file shows its description and waits for a
        // key. A refused file leaves the key in the queue, which the header test uses as proof
        // that no box was shown.
        backend.key(Enter);
        return openPuzzleFile(file);
    }

    // Item k is 0 to 3 for the clue slots and 4 for the solution; each has three lines, 0 to 2.
    std::string item(int k, int line = 0) const { return lineText(game.items.line[k][line]); }

    // Null until the first open; owned by the fixture.
    std::FILE* file = nullptr;
};

// A file of `count` puzzles whose first clue line is "PUZZLE n".
std::vector<uint8_t> numberedPuzzles(int count) {
    PuzzleFileContents contents;
    // Numbering from 0 makes the number in the clue equal to the record's table index, so a test
    // can check the index loadNextPuzzle returns against the text it loaded.
    for (int n = 0; n < count; ++n)
        contents.puzzles.push_back(onePerItem({"PUZZLE " + std::to_string(n), "B", "C", "D", "SOLUTION"}));
    return buildPuzzleFile(contents);
}

// Skips the 7 characters of "PUZZLE "; stoi then stops at the blank behind the digits, so the
// padding of the stored line does no harm. It throws if no number follows.
int puzzleNumberShown(const std::string& firstClueLine) {
    return std::stoi(firstClueLine.substr(7));
}

// The header is 214 bytes: format at 0, three description lines of 70 from 1, the mode byte at 211
// and the count at 212, low byte first. The table follows with 4 bytes an entry, so two puzzles
// need 214 + 8 = 222 bytes, and 221 must be refused.
TEST_F(ReaderTest, HeaderIsAcceptedOnlyWithFormat17AFittingCountAndTheWholeTable) {
    struct Case {
        const char* name;
        size_t puzzles;    // records built
        int format;
        int storedCount;   // -1: the count of records built; else this count
                           // with a zero table of that length behind it
        long keepBytes;    // -1: the whole file
        int expected;
    };
    const Case cases[] = {
        {"count 0", 0, 17, -1, -1, 0},
        {"count 1", 1, 17, -1, -1, 0},
        {"count 20", 20, 17, -1, -1, 0},
        {"count 400", 0, 17, 400, -1, 0},
        {"format 16", 1, 16, -1, -1, PuzzleFileInvalid},
        {"format 0", 1, 0, -1, -1, PuzzleFileInvalid},
        {"format 145", 1, 145, -1, -1, PuzzleFileInvalid},
        {"count 401", 0, 17, 401, -1, PuzzleFileInvalid},
        {"count 0x8000", 0, 17, 0x8000, -1, PuzzleFileInvalid},
        {"count 0xFFFF", 0, 17, 0xFFFF, -1, PuzzleFileInvalid},
        {"empty file", 0, 17, -1, 0, PuzzleFileInvalid},
        {"213 header bytes", 0, 17, -1, 213, PuzzleFileInvalid},
        {"table one byte short", 2, 17, -1, 221, PuzzleFileInvalid},
        {"table exactly there", 2, 17, -1, 222, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an accepted case left behind, so that a refusal is judged on its own.
        resetPuzzleFileState();
        PuzzleFileContents contents;
        contents.format = static_cast<uint8_t>(c.format);
        // The file asks for mode 1 while the setting starts at 0 below. A changed setting thus
        // shows that the header was applied, an unchanged one that a refused file touched nothing.
        contents.allClues = 1;
        for (size_t n = 0; n < c.puzzles; ++n) contents.puzzles.push_back(onePerItem({"A", "B", "C", "D", "E"}));
        std::vector<uint8_t> bytes = buildPuzzleFile(contents);
        int16_t count = static_cast<int16_t>(c.puzzles);
        if (c.storedCount >= 0) {
            putLe16(bytes, 212, static_cast<uint16_t>(c.storedCount));
            // The table really is as long as the count says, 1600 bytes for 400, so a count of 401
            // or more is refused for its value and not for a short file. 0x8000 and 0xFFFF are
            // negative when taken as int16_t, and must not slip under the upper limit that way.
            bytes.resize(bytes.size() + 4 * static_cast<size_t>(c.storedCount), 0);
            count = static_cast<int16_t>(c.storedCount);
        }
        // Cut last, after the count is in place, so the sizes in the table of cases are final file
        // sizes.
        if (c.keepBytes >= 0) bytes.resize(static_cast<size_t>(c.keepBytes));
        game.settings.allCluesMode = 0;
        int result = open(bytes);
        EXPECT_EQ(result, c.expected);
        if (c.expected == 0) {
            EXPECT_TRUE(backend.scriptEmpty()) << "the description box waits for its key";
            EXPECT_EQ(game.settings.allCluesMode, 1);
            EXPECT_EQ(puzzleFileState().puzzleCount, count);
            EXPECT_EQ(game.puzzlesRemaining, count);
        } else {
            EXPECT_FALSE(backend.scriptEmpty()) << "nothing is shown for a refused file";
            EXPECT_EQ(game.settings.allCluesMode, 0);
            // Asked twice, since the refusal must last and not be used up by the first call.
            EXPECT_EQ(loadNextPuzzle(file), PuzzleFileInvalid);
            EXPECT_EQ(loadNextPuzzle(file), PuzzleFileInvalid);
            backend.pollInput();  // drop the unused key
        }
    }
}

// The good file leaves a table with unplayed entries. Opening the bad one must make those
// unreachable, or loadNextPuzzle would look up offsets of the old file in the new one.
TEST_F(ReaderTest, ARefusedFileStaysRefusedAfterAGoodOne) {
    ASSERT_EQ(open(numberedPuzzles(3)), 0);
    ASSERT_GE(loadNextPuzzle(file), 0);
    std::vector<uint8_t> bad = numberedPuzzles(3);
    bad[0] = 18;
    EXPECT_EQ(open(bad), PuzzleFileInvalid);
    EXPECT_EQ(loadNextPuzzle(file), PuzzleFileInvalid);
    EXPECT_EQ(loadNextPuzzle(file), PuzzleFileInvalid);
}

// Every nonzero byte becomes 1, including those with the top bit set. Where the mode before
// differs from the one expected, the case also shows that the file's byte wins over the setting.
TEST_F(ReaderTest, ModeByteReplacesTheModeAsZeroOrOne) {
    struct Case { uint8_t modeByte; int16_t before, after; } cases[] = {
        {0, 1, 0}, {1, 0, 1}, {2, 0, 1}, {0x80, 0, 1}, {0xFF, 1, 1}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode byte " << int(c.modeByte));
        std::vector<uint8_t> bytes = numberedPuzzles(1);
        bytes[211] = c.modeByte;
        game.settings.allCluesMode = c.before;
        ASSERT_EQ(open(bytes), 0);
        EXPECT_EQ(game.settings.allCluesMode, c.after);
    }
}

TEST_F(ReaderTest, DescriptionLinesAreTakenAsTheyStandWithZerosBehind) {
    std::vector<uint8_t> bytes = numberedPuzzles(1);
    const char first[] = "Rivers QH";  // capitals in the description are not enciphered
    std::memcpy(&bytes[1], first, sizeof first - 1);
    // Fills the second description line to its full 70 bytes, leaving no zero in the file to end
    // it. The string comparison below holds only because the reader keeps zeros behind column 69.
    for (size_t i = 0; i < 70; ++i) bytes[71 + i] = 'x';
    ASSERT_EQ(open(bytes), 0);
    const PuzzleFileState& state = puzzleFileState();
    EXPECT_STREQ(reinterpret_cast<const char*>(state.fileDescription[0]), first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.fileDescription[1])), std::string(70, 'x'));
    for (int line = 0; line < 3; ++line)
        for (int i = 70; i < 75; ++i) EXPECT_EQ(state.fileDescription[line][i], 0);
}

// The reader takes up to 68 bytes of text. A line feed must be found for the text to count: "abc"
// at the end of the file gives an empty line, not "abc". A line of exactly one byte is stored as a
// blank, whatever that byte was.
TEST_F(ReaderTest, StoredLineHoldsTheTextABlankAndAZeroByte) {
    struct Case { const char* name; std::string bytes; std::string stored; } cases[] = {
        {"empty", "\n", storedLine("")},
        {"one byte", "x\n", storedLine(" ")},
        {"two bytes", "ab\n", storedLine("ab")},
        {"68 bytes", std::string(68, 'q') + "\n", storedLine(std::string(68, 'q'))},
        {"carriage return kept", "ab\r\n", storedLine("ab\r")},
        {"zero byte inside", std::string("a\0b", 3) + "\n", storedLine(std::string("a\0b", 3))},
        {"end of file before the line feed", "abc", EmptyLine},
        {"nothing left", "", EmptyLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* f = openBytes(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        uint8_t line[80];
        // Prefilled with a mark that no expected line contains, so any of the 80 bytes the reader
        // fails to write shows up in the comparison.
        std::memset(line, '#', sizeof line);
        readPuzzleLine(line, f, PuzzleFormatByte);
        EXPECT_EQ(lineText(line), c.stored);
        std::fclose(f);
    }
}

// The line has 71 bytes before its line feed. The first read keeps 68 and uses up the 69th, the
// 'b', while looking for the end; the second starts at 'c' and gives "cd". A long line therefore
// shifts the lines after it.
TEST_F(ReaderTest, ALineLongerThan68BytesLeavesItsRestForTheNextRead) {
    std::string text = std::string(68, 'a') + "bcd\n";
    std::FILE* f = openBytes(std::vector<uint8_t>(text.begin(), text.end()));
    uint8_t line[80];
    readPuzzleLine(line, f, PuzzleFormatByte);
    EXPECT_EQ(lineText(line), storedLine(std::string(68, 'a')));  // the 69th byte is dropped
    readPuzzleLine(line, f, PuzzleFormatByte);
    EXPECT_EQ(lineText(line), storedLine("cd"));
    std::fclose(f);
}

// Even and odd positions, counted from 0, have separate alphabets: Q gives O at position 0 but D
// at 1. In "a1 Q" the Q is at position 3 and so gives D, which shows that characters left alone
// still count towards the position. Format 16 leaves capitals as stored.
TEST_F(ReaderTest, CapitalsAreDecipheredByTheParityOfTheirPosition) {
    // Stored Q at positions 0 and 1 and H at 2 and 3; small letters, digits
    // and blanks stand for themselves.
    struct Case { std::string stored; uint8_t format; std::string plain; } cases[] = {
        {"QQHH", 17, "ODEB"},
        {"a1 Q", 17, "a1 D"},
        {"Q?q", 17, "O?q"},
        {"QQHH", 16, "QQHH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string bytes = c.stored + "\n";
        std::FILE* f = openBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        uint8_t line[80];
        readPuzzleLine(line, f, c.format);
        EXPECT_EQ(lineText(line), storedLine(c.plain));
        std::fclose(f);
    }
}

TEST(Alphabets, EachIsAPermutationAndEncipheringUndoesDeciphering) {
    for (const char* table : {evenAlphabet, oddAlphabet}) {
        // 26 different characters with A lowest and Z highest can only be the whole alphabet, so
        // no two stored letters decipher to the same one.
        std::set<char> letters(table, table + 26);
        EXPECT_EQ(letters.size(), 26u);
        EXPECT_EQ(*letters.begin(), 'A');
        EXPECT_EQ(*letters.rbegin(), 'Z');
    }
    // Two even and two odd positions; 67 is the last one a line of 68 bytes can have.
    for (int position : {0, 1, 6, 67})
        for (char plain = 'A'; plain <= 'Z'; ++plain) {
            char stored = encipherLetter(plain, position);
            EXPECT_TRUE(isCapital(stored));
            EXPECT_EQ(decipherLetter(stored, position), plain) << plain << " at " << position;
        }
}

// Fifteen lines fill five items of three lines each, in file order.
TEST_F(ReaderTest, PuzzleIsReadIntoItsItemsInFileOrder) {
    PuzzleFileContents contents;
    contents.puzzles.push_back(plainPuzzle({"CLUE ONE", "SECOND LINE", "", "TWO", "", "", "THREE", "", "",
                                        "FOUR", "", "X", "THE", "SOLUTION", "HERE"}));
    ASSERT_EQ(open(buildPuzzleFile(contents)), 0);
    ASSERT_EQ(loadNextPuzzle(file), 0);
    EXPECT_EQ(item(0, 0), storedLine("CLUE ONE"));
    EXPECT_EQ(item(0, 1), storedLine("SECOND LINE"));
    EXPECT_EQ(item(0, 2), EmptyLine);
    EXPECT_EQ(item(1, 0), storedLine("TWO"));
    EXPECT_EQ(item(2, 0), storedLine("THREE"));
    EXPECT_EQ(item(3, 0), storedLine("FOUR"));
    EXPECT_EQ(item(3, 2), storedLine(" "));  // a one-byte line reads as a blank
    EXPECT_EQ(item(4, 0), storedLine("THE"));
    EXPECT_EQ(item(4, 1), storedLine("SOLUTION"));
    EXPECT_EQ(item(4, 2), storedLine("HERE"));
    EXPECT_EQ(puzzleFileState().currentPuzzleIndex, 0);
    // 214 header bytes and one table entry of 4 put the first record at 218. The offset is kept
    // here because the table entry itself is set to zero once the puzzle is handed out, which is
    // how the reader marks it as played.
    EXPECT_EQ(puzzleFileState().currentPuzzleOffset, 218u);
    EXPECT_EQ(puzzleFileState().puzzleOffset[0], 0u);
    EXPECT_EQ(game.puzzlesRemaining, 0);
}

// Columns 0 to 64 count. With 64 blanks in front of "QRS" only the Q is at column 64, giving 1;
// with 65 blanks in front of "XYZ" nothing counts. A zero byte does not end the search, so "A",
// zero, "B" gives 2.
TEST_F(ReaderTest, LetterCountsDistinctCapitalsInTheShownColumns) {
    struct Case { const char* name; PuzzleLines puzzle; int item; int16_t count; } cases[] = {
        {"repeats count once", onePerItem({"", "", "", "", "AAE EEA"}), 4, 2},
        {"over three lines", plainPuzzle({"AB", "BC", "CD"}), 0, 4},
        {"small letters, digits and marks are not letters", onePerItem({"abc 123 ?!-", "", "", "", ""}), 0, 0},
        {"columns 65 to 67 do not count", onePerItem({std::string(65, ' ') + "XYZ", "", "", "", ""}), 0, 0},
        {"column 64 counts", onePerItem({std::string(64, ' ') + "QRS", "", "", "", ""}), 0, 1},
        {"letters after a zero byte count", onePerItem({"", std::string("A\0B", 3), "", "", ""}), 1, 2},
        {"a one-byte line has no letter", onePerItem({"", "", "K", "", ""}), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleFileContents contents;
        contents.puzzles.push_back(c.puzzle);
        ASSERT_EQ(open(buildPuzzleFile(contents)), 0);
        ASSERT_EQ(loadNextPuzzle(file), 0);
        EXPECT_EQ(game.letterCount[c.item], c.count);
    }
}

TEST_F(ReaderTest, SameLetterInTwoCluesCountsInEach) {
    PuzzleFileContents contents;
    contents.puzzles.push_back(onePerItem({"MOON", "MOST", "", "ZOO", "MOM"}));
    ASSERT_EQ(open(buildPuzzleFile(contents)), 0);
    ASSERT_EQ(loadNextPuzzle(file), 0);
    // MOON has M, O and N; MOST has four letters; ZOO and MOM have two each. The count starts
    // again for each item, so the M of the first clue counts again in the second.
    const int16_t expected[5] = {3, 4, 0, 2, 2};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(game.letterCount[k], expected[k]) << "item " << k;
}

// An empty file is valid to open, and asking it for a puzzle must not raise the played count.
TEST_F(ReaderTest, CountZeroOpensAndHasNoPuzzle) {
    ASSERT_EQ(open(numberedPuzzles(0)), 0);
    EXPECT_EQ(loadNextPuzzle(file), AllPuzzlesPlayed);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 0);
}

TEST_F(ReaderTest, OnePuzzleIsHandedOutOnceThenAllArePlayed) {
    ASSERT_EQ(open(numberedPuzzles(1)), 0);
    EXPECT_EQ(loadNextPuzzle(file), 0);
    EXPECT_EQ(loadNextPuzzle(file), AllPuzzlesPlayed);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 1);
    EXPECT_EQ(game.puzzlesRemaining, 0);
}

// The share is taken before each choice. At choice 18, 17 of 20 are played, which is 85 percent,
// so the lowest unplayed index must come; at choice 17 it is 16 of 20, still random. Twelve seeds
// are used because a random choice may also happen to be the lowest.
TEST_F(ReaderTest, FromEightyFivePercentPuzzlesComeInTableOrder) {
    bool someEarlyChoiceRandom = false;
    bool seventeenthRandom = false;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ASSERT_EQ(open(numberedPuzzles(20)), 0);
        seedRandom(seed);
        std::set<int> unplayed;
        for (int i = 0; i < 20; ++i) unplayed.insert(i);
        for (int n = 1; n <= 20; ++n) {
            int lowest = *unplayed.begin();
            int index = loadNextPuzzle(file);
            // Refuses repeats and the reader's special results alike, as neither is in the set.
            ASSERT_EQ(unplayed.count(index), 1u) << "choice " << n;
            EXPECT_EQ(puzzleNumberShown(item(0)), index);
            if (n >= 18) {
                EXPECT_EQ(index, lowest) << "choice " << n;
            }
            if (n <= 16 && index != lowest) someEarlyChoiceRandom = true;
            if (n == 17 && index != lowest) seventeenthRandom = true;
            unplayed.erase(index);
            EXPECT_EQ(game.puzzlesRemaining, 20 - n);
        }
        EXPECT_EQ(loadNextPuzzle(file), AllPuzzlesPlayed);
    }
    EXPECT_TRUE(someEarlyChoiceRandom);
    EXPECT_TRUE(seventeenthRandom) << "after 16 of 20 (80 percent) the choice is still random";
}

TEST_F(ReaderTest, ShareOfFourHundredIsComputedWithoutOverflow) {
    // 340 of 400 is 85 percent; 340 x 100 does not fit in 16 bits.
    ASSERT_EQ(open(numberedPuzzles(400)), 0);
    // A reference, not a copy: the test sets the played count directly instead of playing hundreds
    // of puzzles.
    PuzzleFileState& state = puzzleFileState();
    // 339 x 100 / 400 is 84.75, just under the limit, and 340 gives exactly 85. In 16 bits 34000
    // would turn negative, and the choice would stay random to the end.
    struct Case { int16_t played; bool tableOrder; } cases[] = {{339, false}, {340, true}, {399, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.played << " played");
        bool anyOther = false;
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            // Each load zeroes the entry it picks. Putting the table back keeps all 400 entries
            // unplayed for every seed, so table order means index 0 and any other index shows a
            // random choice.
            std::vector<uint32_t> saved(state.puzzleOffset, state.puzzleOffset + 400);
            state.puzzlesPlayed = c.played;
            seedRandom(seed);
            int index = loadNextPuzzle(file);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 400);
            if (index != 0) anyOther = true;
            std::copy(saved.begin(), saved.end(), state.puzzleOffset);
        }
        EXPECT_EQ(anyOther, !c.tableOrder);
    }
}

TEST_F(ReaderTest, RandomDrawsReachEveryEntryOfAFullTable) {
    ASSERT_EQ(open(numberedPuzzles(400)), 0);
    std::set<int> seen;
    // 400 different values with 0 lowest and 399 highest cover the whole table. A special result
    // returned too early would make the set smaller or move its ends.
    for (int n = 0; n < 400; ++n) seen.insert(loadNextPuzzle(file));
    EXPECT_EQ(seen.size(), 400u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 399);
    EXPECT_EQ(loadNextPuzzle(file), AllPuzzlesPlayed);
}

// Clues may change slots but must not be lost or doubled, and each letter count must move with its
// clue. The solution stays in item 4 in both modes.
TEST_F(ReaderTest, CluesLandInAPermutationOfTheSlots) {
    PuzzleFileContents contents;
    for (int n = 0; n < 30; ++n) contents.puzzles.push_back(onePerItem({"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"}));
    const std::string clues[4] = {storedLine("ALPHA"), storedLine("BRAVO"), storedLine("CHARLIE"),
                                  storedLine("DELTA")};
    // Different letters in each clue: ALPHA has A, L, P and H, CHARLIE has seven.
    const int16_t counts[4] = {4, 5, 7, 5};
    for (int16_t randomOrder : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(testing::Message() << "random order " << randomOrder);
        game.settings.randomClueOrder = randomOrder;
        ASSERT_EQ(open(buildPuzzleFile(contents)), 0);
        seedRandom(7);
        bool reordered = false;
        for (int n = 0; n < 30; ++n) {
            ASSERT_GE(loadNextPuzzle(file), 0);
            // Indexed by clue, holding the slot it was found in; -1 means not found yet, so a
            // second find is a duplicate and a leftover -1 a lost clue.
            std::vector<int> slotOfClue(4, -1);
            for (int slot = 0; slot < 4; ++slot)
                for (size_t clue = 0; clue < 4; ++clue)
                    if (item(slot) == clues[clue]) {
                        EXPECT_EQ(slotOfClue[clue], -1) << "clue " << clue << " twice";
                        slotOfClue[clue] = slot;
                        EXPECT_EQ(game.letterCount[slot], counts[clue]);
                    }
            for (size_t clue = 0; clue < 4; ++clue) {
                ASSERT_NE(slotOfClue[clue], -1) << "clue " << clue << " missing";
                if (slotOfClue[clue] != static_cast<int>(clue)) reordered = true;
            }
            EXPECT_EQ(item(4), storedLine("ECHO"));
        }
        // With random order, one change among 30 puzzles is enough, since a single shuffle may
        // well leave the clues as they were. Without it no puzzle may be changed.
        EXPECT_EQ(reordered, randomOrder == 1);
    }
}

// The game seeds the generator with the clock's seconds, so runs started a
// second apart must not open on the same puzzle or deal the same clues.
TEST_F(ReaderTest, RunsASecondApartStartOnUnrelatedPuzzlesAndClueOrders) {
    PuzzleFileContents contents;
    for (int n = 0; n < 29; ++n)
        contents.puzzles.push_back(onePerItem({"PUZZLE " + std::to_string(n), "BRAVO", "CHARLIE", "DELTA", "ECHO"}));
    const std::vector<uint8_t> bytes = buildPuzzleFile(contents);
    const std::string clues[4] = {"PUZZLE", "BRAVO", "CHARLIE", "DELTA"};
    game.settings.randomClueOrder = 1;
    std::set<int> firstPuzzles;
    std::set<std::string> clueOrders;
    for (int second = 0; second < 60; ++second) {
        // Set before opening, so a seed taken from the clock at any point from there on sees the
        // new second. The test never calls seedRandom itself.
        backend.setCalendarMs((1'700'000'040LL + second) * 1000);
        ASSERT_EQ(open(bytes), 0);
        firstPuzzles.insert(loadNextPuzzle(file));
        // One digit per slot, naming the clue found there: "2134" means the first two clues
        // changed places. Only the start of the line is compared, because the first clue also
        // carries its puzzle number.
        std::string order;
        for (int slot = 0; slot < 4; ++slot)
            for (int clue = 0; clue < 4; ++clue)
                if (item(slot).compare(0, clues[clue].size(), clues[clue]) == 0) order += static_cast<char>('1' + clue);
        ASSERT_EQ(order.size(), 4u);
        clueOrders.insert(order);
    }
    // Sixty fair draws from 29 puzzles give about 25 different ones, from
    // the 24 orders of four clues about 22.
    EXPECT_GE(firstPuzzles.size(), 20u);
    EXPECT_GE(clueOrders.size(), 16u);
}

// Two of three puzzles are played before the second open. All three must come again, so the
// offsets are read anew from the file and not taken from the used table.
TEST_F(ReaderTest, OpeningAgainStartsTheTableAfresh) {
    std::vector<uint8_t> bytes = numberedPuzzles(3);
    ASSERT_EQ(open(bytes), 0);
    ASSERT_GE(loadNextPuzzle(file), 0);
    ASSERT_GE(loadNextPuzzle(file), 0);
    ASSERT_EQ(open(bytes), 0);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 0);
    EXPECT_EQ(game.puzzlesRemaining, 3);
    std::set<int> seen;
    for (int n = 0; n < 3; ++n) seen.insert(loadNextPuzzle(file));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// A zero entry in the file looks the same as a played one. Only index 1 is left to hand out, yet 2
// puzzles remain: that number is the count less the played ones, 3 - 1, not the number of usable
// entries.
TEST_F(ReaderTest, ZeroEntriesAreSkippedAndNeverSearchedBeyondTheCount) {
    std::vector<uint8_t> bytes = numberedPuzzles(3);
    putLe32(bytes, tableEntryOffset(0), 0);
    putLe32(bytes, tableEntryOffset(2), 0);
    ASSERT_EQ(open(bytes), 0);
    EXPECT_EQ(loadNextPuzzle(file), 1);
    EXPECT_EQ(loadNextPuzzle(file), AllPuzzlesPlayed);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 1);
    EXPECT_EQ(game.puzzlesRemaining, 2);
}

// Both table entries are still unplayed here, so the played count alone has to end the file.
TEST_F(ReaderTest, APlayedCountAtTheEndStopsTheFileWhateverTheTableHolds) {
    ASSERT_EQ(open(numberedPuzzles(2)), 0);
    puzzleFileState().puzzlesPlayed = 2;  // as a restored game may leave it
    EXPECT_EQ(loadNextPuzzle(file), AllPuzzlesPlayed);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 2);
}

// Offsets are not checked when the file is opened; a bad one shows only when the record is read.
// Beyond the end each of the 15 lines comes out empty and the load still returns index 0.
TEST_F(ReaderTest, BadOffsetsGiveEmptyLinesOrTheBytesFound) {
    struct Case { const char* name; uint32_t offset; bool empty; } cases[] = {
        {"just past the end", 0, true},  // 0 stands for the file size
        {"far past the end", 100000, true},
        {"top of the range", 0xFFFFFFFFu, true},
        {"sign bit set", 0x80000000u, true},
        {"into the header", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = numberedPuzzles(1);
        // The file size is known only once the bytes are built, so the case table uses 0 for it. A
        // real 0 could not be tested here, as it would mark the entry as played.
        putLe32(bytes, tableEntryOffset(0), c.offset == 0 ? static_cast<uint32_t>(bytes.size()) : c.offset);
        ASSERT_EQ(open(bytes), 0);
        ASSERT_EQ(loadNextPuzzle(file), 0);
        int emptyLines = 0;
        for (int k = 0; k < 5; ++k)
            for (int line = 0; line < 3; ++line)
                if (item(k, line) == EmptyLine) ++emptyLines;
        if (c.empty) EXPECT_EQ(emptyLines, 15);
        else EXPECT_LT(emptyLines, 15);
    }
}

// Cuts the file at every length short of the whole. Below 218 bytes the header or the one table
// entry is incomplete and the open is refused; from 218 on it opens, and lines cut off read as
// empty.
TEST_F(ReaderTest, TruncationAtEveryOffsetFailsCleanly) {
    PuzzleFileContents contents;
    contents.puzzles.push_back(plainPuzzle({"AB", "C", "", "DEF", "", "", "G", "", "", "HI", "", "", "JK", "LM", "N"}));
    const std::vector<uint8_t> whole = buildPuzzleFile(contents);
    ASSERT_EQ(open(whole), 0);
    ASSERT_EQ(loadNextPuzzle(file), 0);
    // The lines as read from the whole file, used as the expected text so that the cipher and the
    // one-byte rule need not be repeated here.
    std::vector<std::string> full;
    std::vector<size_t> lineEnd;  // offset of each line's line feed
    for (int k = 0; k < 5; ++k)
        for (int line = 0; line < 3; ++line) full.push_back(item(k, line));
    // Starts at the record, so that a byte in the header or table equal to a line feed is not
    // taken for a line's end.
    for (size_t at = 218; at < whole.size(); ++at)
        if (whole[at] == '\n') lineEnd.push_back(at);
    ASSERT_EQ(lineEnd.size(), 15u);

    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(testing::Message() << "cut at " << size);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(size));
        int opened = open(bytes);
        if (size < 218) {
            EXPECT_EQ(opened, PuzzleFileInvalid);
            // Takes the key the refused file left waiting, so that it isn't still queued at the
            // next open.
            backend.pollInput();
            continue;
        }
        ASSERT_EQ(opened, 0);
        ASSERT_EQ(loadNextPuzzle(file), 0);
        for (size_t i = 0; i < 15; ++i) {
            // A line counts as whole only if its line feed is inside the cut. At a size equal to
            // the line feed's offset all the text is there, but the line must still read as empty.
            bool whole_line = lineEnd[i] < size;
            EXPECT_EQ(item(static_cast<int>(i / 3), static_cast<int>(i % 3)), whole_line ? full[i] : EmptyLine)
                << "line " << i;
        }
    }
}

}  // namespace
