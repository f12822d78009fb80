#include <cstring>
#include <functional>
#include <string>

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
    // Blanks every line of the item and then copies the text to the start of the first, without a
    // closing zero byte. The text has to fit in LineBytes; an empty one leaves the item blank.
    static void setItem(int item, const char* text) {
        for (auto& line : game.items.line[item]) std::memset(line, ' ', LineBytes);
        std::memcpy(game.items.line[item][0], text, std::strlen(text));
    }
    PlayerStats& player() { return game.playerStats[game.currentPlayer]; }
    // Indexed from A, so the argument must be a capital letter.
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

// Columns count from 0, so index 64 is the last one searched and 65 is already outside. The
// letters stand on the third line to show that the search goes beyond the first.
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
        // Equal to itemIndex, so the wheel counts as built for this clue and the values filled in
        // below stay in use.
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

// The guess begins when the wheel has stopped: the seconds of the spin are
// not the guess's.
TEST_F(MoneyTurnTest, TheGuessTimeLimitCountsFromTheWheelsStop) {
    game.settings.expertLevel = 1;
    spinTo(450);
    // A spin stopped by a key waiting as it opens, then the guess W `guessMs`
    // after the wheel took that key. When the wheel took the key goes to
    // keyMs, and when it stopped (the first present after it gave its value:
    // the guess's wait) to stopMs.
    int64_t keyMs = -1, stopMs = -1;
    auto spinThenGuess = [&](HeadlessBackend& b, int64_t calendarAtStartMs, int64_t guessMs) {
        useBackend(&b);
        setVideoMode(VideoColour);
        seedRandom(12345);
        b.setCalendarMs(calendarAtStartMs);
        game.board = LetterBoard{};
        player().misses = 0;
        keyMs = stopMs = -1;
        b.onPresent([&] {
            if (stopMs < 0 && game.spinValue != 0) stopMs = b.nowMs();
        });
        b.beforeNext([&] { keyMs = b.nowMs(); });
        b.key(' ').key('w', static_cast<int>(guessMs));
        return takeTurn(0);
    };
    constexpr int64_t WholeSecond = 1'700'000'000'000;
    HeadlessBackend probe;
    EXPECT_EQ(spinThenGuess(probe, WholeSecond, 5000).result, TurnHit);
    const int64_t probedKeyMs = keyMs, probedStopMs = stopMs;
    ASSERT_GE(probedKeyMs, 0);
    ASSERT_GT(probedStopMs, probedKeyMs) << "the wheel takes time to stop";

    struct Case { int afterStopMs; TurnResult result; const char* shown; } cases[] = {
        {60999, TurnHit, "  60"}, {61020, TurnMiss, "  61"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterStopMs);
        HeadlessBackend fresh;
        // The calendar on a whole second as the wheel stops.
        const TurnOutcome outcome =
            spinThenGuess(fresh, WholeSecond - probedStopMs, probedStopMs - probedKeyMs + c.afterStopMs);
        EXPECT_EQ(stopMs, probedStopMs);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(rowText(1, 75, 4), c.shown);
    }
    useBackend(&backend);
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

// Back from the options screen the current item is drawn again in its
// phase's colours: yellow behind black for a clue, behind blue for the
// solution, as before each guess on it.
TEST_F(TurnCommandTest, OptionsRedrawTheCurrentItemInItsPhasesColours) {
    struct Case { int item; int attribute; } cases[] = {
        {0, textAttribute(Yellow, Black)}, {3, textAttribute(Yellow, Black)},
        {SolutionItem, textAttribute(Yellow, Blue)},
    };
    setItem(3, "EMU");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        game.board = LetterBoard{};
        letter('B') = Hit;
        letter('E') = Hit;
        for (int i = 0; i < ItemCount; ++i) drawItem(i, Cyan, DarkGrey, Reveal::None);
        const int row = ItemPlaces[c.item].firstRow;
        std::string text;
        int attribute = -1, markAttribute = -1;
        backend.key(CmdOptions).key(Enter);
        backend.beforeNext([&] {
            text = rowText(row, ItemLeftColumn, 4);
            attribute = attrAt(ItemLeftColumn + 1, row);
            markAttribute = attrAt(ItemLeftColumn, row);
        });
        backend.key('z', 100);  // a miss, typed while the item is shown
        EXPECT_EQ(takeTurn(c.item).result, TurnMiss);
        EXPECT_EQ(attribute, c.attribute);
        EXPECT_EQ(markAttribute, c.attribute);
        EXPECT_EQ(text, c.item == SolutionItem ? ">B_B" : c.item == 3 ? ">E__" : ">_E_");
    }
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

// The guess's time limit counts every second since the guess began: no
// input that leaves the guess open starts it again, and the time in the
// pop-ups counts. Each input comes 10 s into the guess and its pop-up, if it
// has one, closes 15 s later; the guess (W, a hit) comes just before or just
// after the title bar shows the limit passed, counted from the guess's start.
TEST_F(TurnCommandTest, NoInputRestartsTheGuessTimeLimit) {
    struct Input {
        const char* what;
        bool expertOnly;                              // the locked vowel
        std::function<int(HeadlessBackend&)> script;  // returns the ms it spans
    };
    const Input inputs[] = {
        {"an ignored digit", false, [](HeadlessBackend& b) { b.key('7', 10000); return 10000; }},
        {"an ignored extended key", false, [](HeadlessBackend& b) { b.extendedKey(ScanF9, 10000); return 10000; }},
        {"Help", false, [](HeadlessBackend& b) { b.key(CmdHelp, 10000).key(Enter, 15000); return 25000; }},
        {"Describe", false, [](HeadlessBackend& b) { b.key(CmdDescribe, 10000).key(Enter, 15000); return 25000; }},
        {"Save", false, [](HeadlessBackend& b) { b.key(CmdSave, 10000).key(Enter, 15000); return 25000; }},
        {"a cancelled Restore", false,
         [](HeadlessBackend& b) { b.key(CmdRestore, 10000).key(Escape, 15000); return 25000; }},
        {"a failed Restore", false,
         [](HeadlessBackend& b) { b.key(CmdRestore, 10000).key('2', 15000); return 25000; }},
        {"Options", false, [](HeadlessBackend& b) { b.key(CmdOptions, 10000).key(Enter, 15000); return 25000; }},
        {"a repeated letter", false, [](HeadlessBackend& b) { b.key('h', 10000); return 10000; }},
        {"a locked vowel", true, [](HeadlessBackend& b) { b.key('e', 10000); return 10000; }},
        {"Help, and 100 s suspended in it", false,
         [](HeadlessBackend& b) { b.key(CmdHelp, 10000).suspend(100000, 5000).key(Enter, 10000); return 25000; }},
    };
    struct Level { const char* name; int expert, wizard, limit; } levels[] = {
        {"expert", 1, 0, 60}, {"wizard", 0, 1, 30}, {"expert wizard", 1, 1, 30},
    };
    for (bool mouse : {false, true}) {
        for (const Level& level : levels) {
            for (const Input& input : inputs) {
                if (input.expertOnly && !level.expert) continue;
                for (bool late : {false, true}) {
                    SCOPED_TRACE(testing::Message() << (mouse ? "mouse, " : "keyboard, ") << level.name << ", "
                                                    << input.what << (late ? ", late" : ", in time"));
                    HeadlessBackend fresh;
                    useBackend(&fresh);
                    setVideoMode(VideoColour);
                    fresh.setCalendarMs(1'700'000'000'000);  // on a whole second as the guess begins
                    game.settings.mouseEnabled = static_cast<int16_t>(mouse ? mouseReset() : 0);
                    game.settings.expertLevel = static_cast<int16_t>(level.expert);
                    game.settings.wizardLevel = static_cast<int16_t>(level.wizard);
                    game.board = LetterBoard{};
                    letter('H') = Hit;
                    if (level.expert) letter('E') = Locked;
                    // The title bar shows limit + 1 from (limit + 1) s on.
                    const int passedMs = (level.limit + 1) * 1000;
                    const int guessAtMs = late ? passedMs + 20 : passedMs - 1;
                    const int spanMs = input.script(fresh);
                    fresh.key('w', guessAtMs - spanMs);
                    const TurnOutcome outcome = takeTurn(0);
                    if (late) {
                        EXPECT_EQ(outcome.result, TurnMiss);
                        EXPECT_EQ(outcome.missReason, TurnMissReason::TimeUp);
                        EXPECT_EQ(rowText(1, 75, 4), std::to_string(level.limit + 1).insert(0, 2, ' '));
                        EXPECT_FALSE(fresh.scriptEmpty()) << "the late guess was taken";
                    } else {
                        EXPECT_EQ(outcome.result, TurnHit);
                        EXPECT_EQ(rowText(1, 75, 4), std::to_string(level.limit).insert(0, 2, ' '));
                        EXPECT_TRUE(fresh.scriptEmpty());
                    }
                }
            }
        }
    }
    useBackend(&backend);  // never leave the console on a backend that is gone
}

// A limit passed while a pop-up is open ends the guess as soon as the game
// is back at it: before a key typed at once after the pop-up closed, which
// is left unread.
TEST_F(TurnCommandTest, ALimitPassedInAPopUpEndsTheGuessWhenItCloses) {
    struct Case { int expert, wizard; int closeMs; const char* shown; } cases[] = {
        {1, 0, 70000, "  70"}, {1, 0, 61000, "  61"}, {0, 1, 45500, "  45"}, {1, 1, 31000, "  31"},
    };
    for (bool mouse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (mouse ? "mouse" : "keyboard") << " expert " << c.expert
                                            << " wizard " << c.wizard << " closed at " << c.closeMs);
            HeadlessBackend fresh;
            useBackend(&fresh);
            setVideoMode(VideoColour);
            fresh.setCalendarMs(1'700'000'000'000);
            game.settings.mouseEnabled = static_cast<int16_t>(mouse ? mouseReset() : 0);
            game.settings.expertLevel = static_cast<int16_t>(c.expert);
            game.settings.wizardLevel = static_cast<int16_t>(c.wizard);
            game.board = LetterBoard{};
            player().misses = 0;
            fresh.key(CmdHelp, 10000).key(Enter, c.closeMs - 10000).key('w');
            const TurnOutcome outcome = takeTurn(0);
            EXPECT_EQ(outcome.missReason, TurnMissReason::TimeUp);
            EXPECT_EQ(player().misses, 1);
            EXPECT_EQ(rowText(1, 75, 4), c.shown);
            EXPECT_EQ(fresh.nowMs(), c.closeMs);  // at once
            if (keyWaiting()) {
                EXPECT_EQ(readKey(), 'w');
            } else {
                ADD_FAILURE() << "the key typed after the pop-up was taken";
            }
        }
    }
    useBackend(&backend);
}

// Elapsed shows the seconds since the guess began as soon as the game is
// back at it, the pop-up's time and the inputs before it counted.
TEST_F(TurnCommandTest, ElapsedCountsFromTheGuessStartThroughInputsAndPopUps) {
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> script;  // before the guess, which comes 100 ms later
        const char* shown;                             // when the guess is taken
    } cases[] = {
        {"Help open 15 s", [](HeadlessBackend& b) { b.key(CmdHelp, 5000).key(Enter, 15000); }, "  20"},
        {"an ignored key in the same second as the count drawn",
         [](HeadlessBackend& b) { b.key('7', 5300); }, "   5"},
        {"ignored keys and Describe",
         [](HeadlessBackend& b) { b.key('7', 2000).key(CmdDescribe, 1500).key(Enter, 4000).key('8', 700); },
         "   8"},
        {"Options open 40 s", [](HeadlessBackend& b) { b.key(CmdOptions, 1000).key(Enter, 40000); }, "  41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend fresh;
        useBackend(&fresh);
        setVideoMode(VideoColour);
        fresh.setCalendarMs(1'700'000'000'000);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
        game.board = LetterBoard{};
        c.script(fresh);
        std::string shown;
        fresh.beforeNext([&] { shown = rowText(1, 75, 4); });
        fresh.key('w', 100);
        EXPECT_EQ(takeTurn(0).result, TurnHit);
        EXPECT_EQ(shown, c.shown);
    }
    useBackend(&backend);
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
