#include <cstring>

#include "game/turn.h"
#include "helpers.h"
#include "input/command.h"
#include "puzzlefile/reader.h"
#include "screens/gamescreen.h"
#include "tempdir.h"
#include "platform/scancodes.h"

// For the failure messages.
std::ostream& operator<<(std::ostream& out, TurnMissReason reason) {
    const char* names[] = {"None", "LetterNotThere", "TimeUp", "Bankrupt", "LoseTurn"};
    return out << names[static_cast<int>(reason)];
}

namespace {

class TurnTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        setItem(0, "HELLO WORLD");
        setItem(SolutionItem, "BIB BOX");
    }
    static void setItem(int item, const char* text) {
        for (auto& line : game.items.line[item]) std::memset(line, ' ', LineBytes);
        std::memcpy(game.items.line[item][0], text, std::strlen(text));
    }
    PlayerStats& player() { return game.playerStats[game.currentPlayer]; }
    int16_t& letter(char c) { return game.board.state[c - 'A']; }
};

TEST_F(TurnTest, GuessesByLevel) {
    struct Case {
        const char* what;
        int expert, wizard;
        int16_t presetH;           // state of H before the turn
        std::string keys;          // typed in order
        int idleMs;                // time before the keys
        int result;
        TurnMissReason reason;
        int misses;
        std::vector<ToneRecord> tones;
    };
    using enum TurnMissReason;
    const ToneRecord repeat{700, 50, ToneKind::Signal};
    const ToneRecord lockLow{250, 50, ToneKind::Signal}, lockHigh{500, 50, ToneKind::Signal};
    Case cases[] = {
        {"hit", 0, 0, Unguessed, "h", 0, TurnHit, None, 0, {}},
        {"miss", 0, 0, Unguessed, "z", 0, TurnMiss, LetterNotThere, 1, {}},
        {"beginner repeat", 0, 0, Hit, "hz", 0, TurnMiss, LetterNotThere, 1, {repeat}},
        {"expert repeat", 1, 0, Hit, "hz", 0, TurnMiss, LetterNotThere, 2, {repeat}},
        {"wizard repeat of a miss", 0, 1, Miss, "hz", 0, TurnMiss, LetterNotThere, 2, {repeat}},
        {"locked vowel refused", 1, 0, Unguessed, "ez", 0, TurnMiss, LetterNotThere, 1, {lockHigh, lockLow}},
        {"ignored keys", 0, 0, Unguessed, "1 \x1b\rl", 0, TurnHit, None, 0, {}},
        {"beginner never times out", 0, 0, Unguessed, "o", 100000, TurnHit, None, 0, {}},
        {"expert times out", 1, 0, Unguessed, "o", 61500, TurnMiss, TimeUp, 1, {}},
        {"wizard times out", 0, 1, Unguessed, "o", 31500, TurnMiss, TimeUp, 1, {}},
        {"expert wizard times out at 31", 1, 1, Unguessed, "o", 31500, TurnMiss, TimeUp, 1, {}},
        {"expert in time", 1, 0, Unguessed, "o", 59500, TurnHit, None, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend fresh;
        useBackend(&fresh);
        setVideoMode(VideoColour);
        fresh.setCalendarMs(1'700'000'000'000);  // on a whole second
        game.settings.soundOn = 1;
        game.settings.expertLevel = static_cast<int16_t>(c.expert);
        game.settings.wizardLevel = static_cast<int16_t>(c.wizard);
        game.board = LetterBoard{};
        letter('H') = c.presetH;
        // E is locked for the expert cases; O stays free for the timed ones.
        if (c.expert) letter('E') = Locked;
        player().misses = 0;
        fresh.type(c.keys, c.idleMs);
        const TurnOutcome outcome = takeTurn(0);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.missReason, c.reason);
        EXPECT_EQ(player().misses, c.misses);
        EXPECT_EQ(fresh.tones(), c.tones);
    }
    useBackend(&backend);  // never leave the console on a backend that is gone
}

// At the expert level a repeated guess shows on the players' table at once,
// Now and Most alike (the most misses raised before the table is drawn).
TEST_F(TurnTest, ARepeatedGuessAtTheExpertLevelShowsOnTheTableAtOnce) {
    game.settings.expertLevel = 1;
    letter('H') = Hit;
    std::string most, now;
    backend.key('h');
    backend.beforeNext([&] {
        most = rowText(22, 55, 3);
        now = rowText(22, 68, 3);
    });
    backend.key('z', 100);  // typed later, while the table is shown
    EXPECT_EQ(takeTurn(0).result, TurnMiss);
    EXPECT_EQ(now, "  1");
    EXPECT_EQ(most, "  1");
}

TEST_F(TurnTest, HitAndMissMarkTheBoard) {
    backend.key('w');
    EXPECT_EQ(takeTurn(0).result, TurnHit);
    EXPECT_EQ(letter('W'), Hit);
    backend.key('Q');
    EXPECT_EQ(takeTurn(0).result, TurnMiss);
    EXPECT_EQ(letter('Q'), Miss);
}

TEST_F(TurnTest, OnlyTheFirstSixtyFiveColumnsAreSearched) {
    setItem(1, "");
    game.items.line[1][2][64] = 'K';
    game.items.line[1][2][65] = 'J';
    EXPECT_EQ(countInItem(1, 'K'), 1);
    EXPECT_EQ(countInItem(1, 'J'), 0);
    EXPECT_EQ(countInItem(0, 'L'), 3);
}

TEST_F(TurnTest, MenuCommandsThatLeaveThePuzzleOrTheGame) {
    struct Case { int key; int scan; int result; int fileUsable; } cases[] = {
        {CmdNext, 0, TurnNextPuzzle, 1},
        {0, ScanAltN, TurnNextPuzzle, 1},
        {CmdPuzzles, 0, TurnNextPuzzle, 0},
        {0, ScanF2, TurnQuit, 1},
        {CmdQuit, 0, TurnQuit, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.scan);
        game.fileUsable = 1;
        if (c.key) backend.key(c.key); else backend.extendedKey(c.scan);
        EXPECT_EQ(takeTurn(0).result, c.result);
        EXPECT_EQ(game.fileUsable, c.fileUsable);
    }
}

// The wheel stops at entry 10 when a key is waiting as it opens; the next
// guess comes later, once the wheel has stopped.
class MoneyTurnTest : public TurnTest {
protected:
    void SetUp() override {
        TurnTest::SetUp();
        game.settings.moneyMode = 1;
        game.itemIndex = 0;
        game.consonantsRemain = 1;
        game.wheelBuiltForItem = 0;
        for (int i = 0; i < 30; ++i) game.wheelValue[i] = 300;
    }
    void spinTo(int dollars) { game.wheelValue[10] = static_cast<int16_t>(dollars); }
};

TEST_F(MoneyTurnTest, ConsonantsEarnTheSpinForEachOccurrenceAndVowelsNothing) {
    struct Case { char guess; int spinValue; int winnings; } cases[] = {
        {'b', 9, 27},  // three Bs at 450 dollars: 1350 dollars
        {'i', 0, 0},
    };
    setItem(0, "BIB BOX");
    spinTo(450);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guess);
        game.board = LetterBoard{};
        player().winnings = 0;
        backend.key(' ').key(c.guess, 5000);
        EXPECT_EQ(takeTurn(0).result, TurnHit);
        EXPECT_EQ(game.spinValue, c.spinValue);
        EXPECT_EQ(player().winnings, c.winnings);
    }
}

TEST_F(MoneyTurnTest, BankruptAndLoseTurnEndTheTurnWithoutAMiss) {
    struct Case { int dollars; int winningsAfter; TurnMissReason reason; } cases[] = {
        {50, 25, TurnMissReason::Bankrupt},
        {100, 40, TurnMissReason::LoseTurn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dollars);
        spinTo(c.dollars);
        player().winnings = 40;
        player().bankedWinnings = 25;
        player().misses = 0;
        backend.key(' ');
        const TurnOutcome outcome = takeTurn(0);
        EXPECT_EQ(outcome.result, TurnMiss);
        EXPECT_EQ(outcome.missReason, c.reason);
        EXPECT_EQ(player().winnings, c.winningsAfter);
        EXPECT_EQ(player().bankedWinnings, 25);
        EXPECT_EQ(player().misses, 0);
        EXPECT_TRUE(backend.scriptEmpty());
    }
}

TEST_F(MoneyTurnTest, SolveSpinsNoMoreAndEarnsNothing) {
    spinTo(850);
    backend.key('s').key('l', 5000);
    EXPECT_EQ(takeTurn(0).result, TurnHit);
    EXPECT_EQ(game.solveChosen, 1);
    EXPECT_EQ(player().winnings, 0);
    backend.key('d');  // no wheel now: the key is the guess itself
    EXPECT_EQ(takeTurn(0).result, TurnHit);
    EXPECT_EQ(player().winnings, 0);
}

TEST_F(MoneyTurnTest, TheSolutionSpinsNoWheel) {
    spinTo(850);
    backend.key('b');
    EXPECT_EQ(takeTurn(SolutionItem).result, TurnHit);
    EXPECT_EQ(player().winnings, 0);
}

TEST_F(MoneyTurnTest, WinningsStopAtTheLargestSixteenBitValue) {
    setItem(0, "BBBBBBBBBB");
    spinTo(850);
    player().winnings = 32700;
    backend.key(' ').key('b', 5000);
    EXPECT_EQ(takeTurn(0).result, TurnHit);
    EXPECT_EQ(player().winnings, 32767);
}

class TurnCommandTest : public TurnTest {
protected:
    void SetUp() override {
        TurnTest::SetUp();
        resetPuzzleFileState();
        game.settings.soundOn = 1;
        game.consonantsRemain = 1;
        std::strcpy(game.puzzleFileName, "test.pzl");
    }
    TemporaryDirectory directory;
};

TEST_F(TurnCommandTest, OptionsWithAnotherPlayerCountStartThePlayersAgain) {
    game.settings.playerCount = 2;
    game.currentPlayer = 1;
    std::strcpy(game.playerName[0], "Ann");
    std::strcpy(game.playerName[1], "Bob");
    std::strcpy(game.playerName[3], "Dee");
    game.playerStats[0].clues = 5;
    game.playerStats[3].clues = 7;
    backend.key(CmdOptions).key('3').key(Enter);  // three players, Enter
    backend.key(Enter).key(Enter).key(Enter);           // the default names
    EXPECT_EQ(takeTurn(0).result, TurnNextPuzzle);
    EXPECT_EQ(game.settings.playerCount, 3);
    EXPECT_EQ(game.currentPlayer, 0);
    EXPECT_STREQ(game.playerName[0], "Player1");
    EXPECT_STREQ(game.playerName[2], "Player3");
    EXPECT_STREQ(game.playerName[3], " ee");  // beyond the count: blanked, not asked
    EXPECT_EQ(game.playerStats[0].clues, 0);
    EXPECT_EQ(game.playerStats[3].clues, 7);
    EXPECT_TRUE(backend.scriptEmpty());
}

TEST_F(TurnCommandTest, OptionsWithTheSameCountGoBackToTheTurnWithTheNewLevel) {
    game.itemIndex = 0;
    int shownA = -1;  // A on the letters row when the turn reads on after Options
    backend.key(CmdOptions).key('e').key(Enter);  // expert, Enter
    backend.beforeNext([&] { shownA = attrAt(15, 3); });
    backend.key('a', 100).key('h');            // typed later: A is locked now; H hits
    EXPECT_EQ(takeTurn(0).result, TurnHit);
    EXPECT_EQ(shownA, textAttribute(Black, Black));  // locked at once: black on the black row
    EXPECT_EQ(letter('A'), Locked);
    EXPECT_EQ(letter('H'), Hit);
    EXPECT_EQ(backend.tones(), (std::vector<ToneRecord>{{500, 50, ToneKind::Signal},
                                                        {250, 50, ToneKind::Signal}}));
    EXPECT_EQ(rowText(5, 10, 1), ">");      // the current clue is drawn again
    EXPECT_EQ(attrAt(11, 5), 0x0E);          // yellow on black
}

TEST_F(TurnCommandTest, OptionsRedrawEveryLaterClueWithTheNewLevel) {
    // Wizard switched on during a clue: the clues after it lose their word
    // shapes at once, down to clue 4.
    setItem(1, "CAT");
    setItem(2, "DOG");
    setItem(3, "EMU");
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        game.settings.wizardLevel = 0;
        game.board = LetterBoard{};
        for (int i = 0; i <= 3; ++i) drawItem(i, Cyan, DarkGrey, Reveal::None);  // word shapes shown
        backend.key(CmdOptions).key('w').key(Enter).key('z');  // wizard, Enter, a miss
        EXPECT_EQ(takeTurn(item).result, TurnMiss);
        for (int later = item + 1; later <= 3; ++later) {
            SCOPED_TRACE(later);
            EXPECT_EQ(rowText(3 * later + 5, 11, 3), "   ");
            EXPECT_EQ(attrAt(11, 3 * later + 5), 0x38);  // dark grey on cyan
        }
    }
}

TEST_F(TurnCommandTest, RestoreResultsAndTheBoxesThatLetTheTurnGoOn) {
    backend.key(CmdRestore).key('2');     // no such saved game: the error tone
    backend.key(CmdRestore).key(Escape);      // Escape: nothing
    backend.key(CmdHelp).key(Enter);         // the help box
    backend.key(CmdDescribe).key(Enter);     // the description box
    backend.key(CmdSave).key(Enter);         // saved as test.SVD
    backend.key('h');
    EXPECT_EQ(takeTurn(0).result, TurnHit);
    EXPECT_EQ(backend.tones(), (std::vector<ToneRecord>{{600, 500, ToneKind::Signal}}));
    EXPECT_TRUE(std::filesystem::exists("test.SVD"));

    backend.key(CmdRestore).key(Enter).key('n');  // found: the puzzle is left
    EXPECT_EQ(takeTurn(0).result, TurnNextPuzzle);
}

}  // namespace
