/*
 * These tests drive enterPlayerNames with scripted input and then look at the names, statistics
 * and screen cells it leaves behind. Keys and clicks are queued on the headless backend first,
 * since the call reads them until the players without a name have one. Results come back through
 * the shared game record, so loops over several cases reset it at the start of each round. An
 * input script used up exactly, neither short nor left over, is itself evidence of where an entry
 * ended.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "helpers.h"
#include "screens/names.h"
#include "platform/scancodes.h"

namespace {


// Statistics that no fresh record has, to see which records were reset.
PlayerStats usedStats() {
    PlayerStats s;
    s.plays = 3;
    s.clues = 4;
    s.mostMisses = 7;
    s.leastMisses = 2;
    s.misses = 1;
    s.winnings = 20;
    s.bankedWinnings = 10;
    return s;
}

bool sameStats(const PlayerStats& a, const PlayerStats& b) {
    // Compares raw bytes, so a field added to PlayerStats later is covered without a change here.
    // Padding bytes, if the record had them, would count too.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class NamesTest : public HeadlessTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, or it could overwrite the used values. With those in
        // place, a record that was reset differs from one left alone.
        HeadlessTest::SetUp();
        for (auto& s : game.playerStats) s = usedStats();
    }
};

TEST_F(NamesTest, NamesFromTheKeysTyped) {
    struct Case {
        const char* what;
        // A function instead of a string, because some cases mix typed text with clicks and
        // extended keys.
        std::function<void(HeadlessBackend&)> script;
        std::string name;  // of player 1
    } cases[] = {
        {"Enter", [](HeadlessBackend& b) { b.key(Enter); }, "Player1"},
        {"Bob", [](HeadlessBackend& b) { b.type("Bob\r"); }, "Bob"},
        {"a letter taken back", [](HeadlessBackend& b) { b.type("x\b\r"); }, ""},
        {"Backspace first", [](HeadlessBackend& b) { b.type("\b\b\bAl\r"); }, "Al"},
        {"more Backspaces than letters", [](HeadlessBackend& b) { b.type("ab\b\b\b\bc\r"); }, "c"},
        {"a correction", [](HeadlessBackend& b) { b.type("Bpb\b\bob\r"); }, "Bob"},
        {"a click first", [](HeadlessBackend& b) { b.click(50, 10, 1); }, "Player1"},
        {"F1 first", [](HeadlessBackend& b) { b.extendedKey(ScanF1); }, "Player1"},
        {"cursor key first", [](HeadlessBackend& b) { b.extendedKey(ScanUp); }, "Player1"},
        {"F1 inside", [](HeadlessBackend& b) { b.type("Bo").extendedKey(ScanF1).type("b\r"); }, "Bob"},
        {"cursor key inside", [](HeadlessBackend& b) { b.type("A").extendedKey(ScanUp).type("\r"); }, "A"},
        {"a blank first", [](HeadlessBackend& b) { b.type(" Al\r"); }, " Al"},
        {"Escape inside", [](HeadlessBackend& b) { b.type("A\x1b\r"); }, "A\x1b"},
        {"twenty characters", [](HeadlessBackend& b) { b.type("ABCDEFGHIJKLMNOPQRST"); },
         "ABCDEFGHIJKLMNOPQRST"},
        {"nineteen, Enter", [](HeadlessBackend& b) { b.type("ABCDEFGHIJKLMNOPQRS\r"); },
         "ABCDEFGHIJKLMNOPQRS"},
        {"nineteen, Backspace, two more", [](HeadlessBackend& b) { b.type("ABCDEFGHIJKLMNOPQRS\bXY"); },
         "ABCDEFGHIJKLMNOPQRXY"},
    };
    // The click, F1 and first cursor key cases hold no Enter, yet give "Player1": as first input
    // each accepts the default at once. Backspace does not, so "x\b\r" leaves an empty name. In
    // the last case 19 letters less one are 18, and X and Y make 20, which ends the entry without
    // Enter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGameState();
        // The mouse must be on for the case that begins with a click.
        game.settings.mouseEnabled = -1;
        // Set again after the reset, so that fresh statistics at the end can only come from the
        // name entry.
        game.playerStats[0] = usedStats();
        c.script(backend);
        backend.key(Enter, 10);  // player 2 takes the default: nothing of player 1's keys is left over
        enterPlayerNames(2);
        EXPECT_EQ(std::string(game.playerName[0]), c.name);
        EXPECT_EQ(std::string(game.playerName[1]), "Player2");
        EXPECT_TRUE(sameStats(game.playerStats[0], freshStats()));
        // A key left here would mean that an entry ended too early or that player 2 was not asked.
        EXPECT_TRUE(backend.scriptEmpty());
    }
}

TEST_F(NamesTest, TheTwentiethCharacterEndsTheEntryAndEnterGoesToTheNextPlayer) {
    // The 20th letter, T, ends player 1's entry. The Enter after it is therefore player 2's first
    // key and picks the default, and "Cy" goes to player 3. Were that Enter still player 1's, "Cy"
    // would land in player 2's name.
    backend.type("ABCDEFGHIJKLMNOPQRST\rCy\r");
    enterPlayerNames(3);
    EXPECT_EQ(std::string(game.playerName[0]), "ABCDEFGHIJKLMNOPQRST");
    // Twenty letters fill indexes 0 to 19, so the buffer needs a 21st byte for the terminator.
    EXPECT_EQ(game.playerName[0][20], '\0');
    EXPECT_EQ(std::string(game.playerName[1]), "Player2");
    EXPECT_EQ(std::string(game.playerName[2]), "Cy");
    // The prompt takes columns 4 to 34 and a blank follows, so the name fills 36 to 55. The 21st
    // cell read, column 56, must still be blank.
    EXPECT_EQ(rowText(2, 36, 21), "ABCDEFGHIJKLMNOPQRST ");
}

TEST_F(NamesTest, PlayersWithNamesAreSkippedAndTheirRowsStayEmpty) {
    std::strcpy(game.playerName[0], "Ann");
    std::strcpy(game.playerName[2], "Cy");
    std::strcpy(game.playerName[3], " blank first");  // not set, but beyond the count
    // One name is enough for three players, because only player 2 has none.
    backend.type("Bo\r");
    enterPlayerNames(3);
    EXPECT_EQ(std::string(game.playerName[0]), "Ann");
    EXPECT_EQ(std::string(game.playerName[1]), "Bo");
    EXPECT_EQ(std::string(game.playerName[2]), "Cy");
    EXPECT_EQ(std::string(game.playerName[3]), " blank first");
    // Statistics are reset just for the player who was asked; a name set beforehand keeps its
    // record.
    EXPECT_TRUE(sameStats(game.playerStats[0], usedStats()));
    EXPECT_TRUE(sameStats(game.playerStats[1], freshStats()));
    EXPECT_TRUE(sameStats(game.playerStats[2], usedStats()));
    EXPECT_TRUE(sameStats(game.playerStats[3], usedStats()));
    EXPECT_EQ(rowText(2, 2, 78), std::string(78, ' '));
    // Player n has row n + 1 even when earlier players are skipped, so player 2 stays on row 3
    // below an empty row.
    EXPECT_EQ(rowText(3, 2, 40), "  Player #2 first name [Player2]: Bo    ");
    EXPECT_EQ(rowText(4, 2, 78), std::string(78, ' '));
    EXPECT_EQ(rowText(5, 2, 78), std::string(78, ' '));
}

// A name is set when its first byte, taken unsigned, is above 32: the
// upper half (a code page 437 letter such as É, 0x90) counts; an empty name,
// a control code and a blank do not.
TEST_F(NamesTest, NamesNotSetAreAskedForAgain) {
    struct Case { uint8_t first; bool asked; } cases[] = {
        {0x00, true},  {0x01, true},  {0x1B, true},  {0x1F, true},  {' ', true},
        {'!', false},  {'A', false},  {0x7E, false}, {0x7F, false}, {0x80, false},
        {0x90, false}, {0xE9, false}, {0xFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first byte " << int(c.first));
        resetGameState();
        // The remaining bytes are zero. With a first byte of 0 the letters behind it do not make
        // the name count as set.
        char before[PlayerNameBytes] = {static_cast<char>(c.first), 'l', 'a', 'n'};
        std::memcpy(game.playerName[0], before, sizeof before);
        EXPECT_EQ(nameIsSet(game.playerName[0]), !c.asked);
        // Enter is queued only where a question is due. A set name that was asked for would find
        // no key, and an unset one that was skipped would leave the Enter behind.
        if (c.asked) backend.key(Enter);
        enterPlayerNames(1);
        if (c.asked) {
            EXPECT_STREQ(game.playerName[0], "Player1");
        } else {
            // Compares the whole buffer, so bytes after the terminator must be unchanged as well.
            EXPECT_EQ(std::memcmp(game.playerName[0], before, sizeof before), 0);
        }
        EXPECT_TRUE(backend.scriptEmpty());
    }
}

// É typed as the first letter of a name is kept, and the name is not asked
// for again.
TEST_F(NamesTest, ANameTypedWithAnAccentedFirstLetterStaysSet) {
    backend.key(0x90).type("lise\r");
    enterPlayerNames(1);
    EXPECT_STREQ(game.playerName[0], "\x90lise");
    enterPlayerNames(1);  // a name asked for again would run out of script
    EXPECT_STREQ(game.playerName[0], "\x90lise");
    EXPECT_TRUE(backend.scriptEmpty());
}

TEST_F(NamesTest, DefaultNamesCarryThePlayerNumber) {
    backend.type("\r\r\r\r");
    enterPlayerNames(4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(game.playerName[i]), "Player" + std::to_string(i + 1));
        // The prompt is 31 characters wide as long as the player number has one digit.
        EXPECT_EQ(rowText(i + 2, 4, 31),
                  "Player #" + std::to_string(i + 1) + " first name [Player" + std::to_string(i + 1) + "]:");
        EXPECT_TRUE(sameStats(game.playerStats[i], freshStats()));
    }
}

TEST_F(NamesTest, ScreenHasTheTitleOnBrownAroundABlackEntryArea) {
    backend.key(Enter);
    enterPlayerNames(1);
    EXPECT_EQ(rowText(1), std::string(17, ' ') + "Tavrin 2.0" + std::string(53, ' '));
    EXPECT_EQ(attrAt(18, 1), 0x6F);
    // The low digit F is the same everywhere and the high digit is the background: 6 on columns 1
    // and 80 and rows 1 and 25, 0 inside, from column 2 to 79 and row 2 to 24.
    struct Spot { int column, row, attr; } spots[] = {
        {1, 1, 0x6F}, {80, 1, 0x6F}, {1, 2, 0x6F}, {80, 2, 0x6F}, {1, 25, 0x6F}, {80, 25, 0x6F},
        {40, 25, 0x6F}, {2, 2, 0x0F}, {79, 2, 0x0F}, {2, 24, 0x0F}, {79, 24, 0x0F}, {4, 2, 0x0F},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << s.column << "," << s.row);
        EXPECT_EQ(attrAt(s.column, s.row), s.attr);
    }
    // The backend knows the cursor of the last screen presented, which dates from the wait for
    // Enter, so the final state has to be presented first.
    presentScreen();
    EXPECT_EQ(backend.cursorShape(), CursorHidden);
}

TEST_F(NamesTest, EchoShowsTypedGlyphsAndBackspaceMovesWithoutErasing) {
    struct Case {
        const char* what;
        std::string keys;
        std::string shown;  // screen row 2 from column 33
    } cases[] = {
        {"a name", "Bob\r", "]: Bob  "},
        {"taken back", "abc\b\r", "]: abc  "},
        {"typed over", "abc\b\bX\r", "]: aXc  "},
        {"Backspace first", "\b\bZ\r", "]Z      "},
        {"a control code", "A\x07\x1b\r", "]: A\x07\x1b  "},
    };
    // The name starts at column 36, the fourth cell shown. After "abc", two Backspaces go back to
    // column 37, where X replaces b. With nothing typed they still move, from 36 to 34, so Z
    // replaces the colon.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGameState();
        backend.type(c.keys);
        enterPlayerNames(1);
        EXPECT_EQ(rowText(2, 33, 8), c.shown);
        // Code 0x07 is drawn as a glyph and must not ring the bell.
        EXPECT_EQ(backend.bells(), 0);
    }
}

TEST_F(NamesTest, TheCursorShowsWhileANameIsTyped) {
    backend.key('A', 10).key(Enter);
    enterPlayerNames(1);
    EXPECT_EQ(backend.cursorShape(), CursorUnderline);  // presented while waiting for the first key
    presentScreen();
    EXPECT_EQ(backend.cursorShape(), CursorHidden);
}

}  // namespace
