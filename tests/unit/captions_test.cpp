// Captions: the one table of texts, when captions are shown, a caption on
// the game screen's title bar (drawn between the title and "Elapsed:" in
// the bar's colours, gone at its time with the bar's blanks, every wait
// waking for it), and the captions a scripted game shows for its events.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/loop.h"
#include "game/state/captions.h"
#include "helpers.h"
#include "input/command.h"
#include "input/wait.h"
#include "input/wholekey.h"
#include "platform/scancodes.h"
#include "puzzlefile/reader.h"
#include "screens/caption.h"
#include "screens/frame.h"
#include "screens/gamescreen.h"
#include "support/puzzle_bytes.h"
#include "tempdir.h"

namespace {

constexpr const char* LongName = "Bartholomew Richards";  // 20 characters, the most a name holds

TEST(CaptionText, EachEventHasItsText) {
    using enum CaptionEvent;
    struct Case {
        CaptionFacts facts;
        std::string expected;
    };
    const Case cases[] = {
        {{.event = LetterFound, .letter = 'E', .occurrences = 3}, "E found 3 times"},
        {{.event = LetterFound, .letter = 'E', .occurrences = 1}, "E found once"},
        {{.event = LetterNotThere, .letter = 'Z', .turnOf = "Bob"}, "No Z. Bob's turn"},
        {{.event = LetterNotThere, .letter = 'Z'}, "No Z"},
        {{.event = RepeatedLetter, .letter = 'E'}, "E was guessed before"},
        {{.event = RepeatedLetterMissed, .letter = 'E'}, "E was guessed before: a miss"},
        {{.event = LockedVowel, .letter = 'A'}, "A is locked: consonants first"},
        {{.event = TimeUp, .turnOf = "Bob"}, "Time up. Bob's turn"},
        {{.event = Bankrupt, .turnOf = "Cy"}, "BANKRUPT. Cy's turn"},
        {{.event = LoseTurn, .turnOf = "Ann"}, "LOSE TURN. Ann's turn"},
        {{.event = LoseTurn}, "LOSE TURN"},
        {{.event = ClueSolved, .clue = 3, .player = "Ann"}, "Ann solved clue 3"},
        {{.event = SolutionSolved, .player = "Ann"}, "Ann found the solution"},
        {{.event = SaveFailed}, "Save failed"},
        {{.event = RestoreFailed}, "Restore failed"},
        {{.event = Turn, .player = "Ann"}, "Ann's turn"},
        // The blanks at a name's end are left out; its bytes are kept as
        // they stand (code page 437, shown as glyphs).
        {{.event = Turn, .player = "Ann   "}, "Ann's turn"},
        {{.event = Turn, .player = "\x01\x7f\xe9"}, "\x01\x7f\xe9's turn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(captionText(c.facts, CaptionColumns), c.expected);
        EXPECT_EQ(captionText(c.facts), c.expected);
    }
}

TEST(CaptionText, TheTableHoldsEveryEventOnceAndEachFitsTheTitleBar) {
    for (int e = 0; e <= static_cast<int>(CaptionEvent::Turn); ++e) {
        const auto event = static_cast<CaptionEvent>(e);
        SCOPED_TRACE(e);
        int entries = 0;
        for (const CaptionTextEntry& entry : CaptionTexts) entries += entry.event == event ? 1 : 0;
        EXPECT_EQ(entries, 1);
        // The longest facts: two digits of occurrences, the longest names.
        const CaptionFacts facts{.event = event, .letter = 'W', .occurrences = 65, .clue = 4,
                                 .player = LongName, .turnOf = LongName};
        const std::string fitted = captionText(facts, CaptionColumns);
        EXPECT_LE(fitted.size(), static_cast<size_t>(CaptionColumns)) << fitted;
        EXPECT_FALSE(fitted.empty());
    }
}

TEST(CaptionText, ALongNameIsCutSoThatTheWholeFits) {
    using enum CaptionEvent;
    struct Case {
        CaptionFacts facts;
        std::string fitted;  // in the title bar's 36 columns
        std::string whole;   // with no limit
    };
    const Case cases[] = {
        {{.event = LoseTurn, .turnOf = LongName}, "LOSE TURN. Bartholomew Richar's turn",
         "LOSE TURN. Bartholomew Richards's turn"},
        {{.event = SolutionSolved, .player = LongName}, "Bartholomew Richa found the solution",
         "Bartholomew Richards found the solution"},
        {{.event = ClueSolved, .clue = 2, .player = LongName}, "Bartholomew Richards solved clue 2",
         "Bartholomew Richards solved clue 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        EXPECT_EQ(captionText(c.facts, CaptionColumns), c.fitted);
        EXPECT_EQ(captionText(c.facts), c.whole);
    }
    // Where no name is there to cut, the end goes.
    EXPECT_EQ(captionText({.event = RepeatedLetterMissed, .letter = 'E'}, 10), "E was gues");
}

TEST(CaptionSetting, ReadsTheVariable) {
    struct Case {
        const char* value;
        CaptionSetting expected;
    };
    const Case cases[] = {
        {nullptr, CaptionSetting::Auto}, {"", CaptionSetting::Auto},     {"auto", CaptionSetting::Auto},
        {"on", CaptionSetting::On},      {"ON", CaptionSetting::On},     {"off", CaptionSetting::Off},
        {"Off", CaptionSetting::Off},    {"yes", CaptionSetting::Auto},  {"1", CaptionSetting::Auto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(parseCaptionSetting(c.value), c.expected);
    }
}

const char* tonesName(RealTones tones) {
    switch (tones) {
    case RealTones::NotKnownYet: return "not known yet";
    case RealTones::Yes: return "real tones";
    case RealTones::No: return "no real tones";
    }
    return "?";
}

// Whether captions are shown, for each setting, noise and backend answer.
struct ShownCase {
    CaptionSetting setting;
    bool soundOn;
    RealTones tones;
    bool shown;
};

std::string describe(const ShownCase& c) {
    const char* setting = c.setting == CaptionSetting::On ? "on" : c.setting == CaptionSetting::Off ? "off" : "auto";
    return std::string(setting) + (c.soundOn ? ", noise on, " : ", noise off, ") + tonesName(c.tones);
}

std::vector<ShownCase> shownCases() {
    using enum CaptionSetting;
    std::vector<ShownCase> cases;
    for (RealTones tones : {RealTones::NotKnownYet, RealTones::Yes, RealTones::No})
        for (bool soundOn : {true, false}) {
            cases.push_back({On, soundOn, tones, true});
            cases.push_back({Off, soundOn, tones, false});
            // Auto: only real tones that sound keep them away; while the
            // backend cannot tell yet they stay on.
            cases.push_back({Auto, soundOn, tones, !soundOn || tones != RealTones::Yes});
        }
    return cases;
}

TEST(CaptionsShown, OnOffAndAutoWithEachAnswerOfTheBackend) {
    // Auto's rule spelled out, beside the table built from it.
    EXPECT_TRUE(captionsShown(CaptionSetting::Auto, true, RealTones::NotKnownYet));
    EXPECT_FALSE(captionsShown(CaptionSetting::Auto, true, RealTones::Yes));
    EXPECT_TRUE(captionsShown(CaptionSetting::Auto, true, RealTones::No));
    EXPECT_TRUE(captionsShown(CaptionSetting::Auto, false, RealTones::Yes));
    for (const ShownCase& c : shownCases()) {
        SCOPED_TRACE(describe(c));
        EXPECT_EQ(captionsShown(c.setting, c.soundOn, c.tones), c.shown);
    }
}

// --- On the title bar ----------------------------------------------------

constexpr int TitleBarColours = 0x1F;  // white on blue

std::string captionRoom(const Screen& screen) { return screenText(screen, 1, CaptionFirstColumn, CaptionColumns); }

bool roomInBarColours(const Screen& screen) {
    for (int c = CaptionFirstColumn; c <= CaptionLastColumn; ++c)
        if (screen.at(c, 1).attr != TitleBarColours) return false;
    return true;
}

// `text` centred in the 36 columns of the caption's room.
std::string centred(const std::string& text) {
    const size_t before = (CaptionColumns - text.size()) / 2;
    return std::string(before, ' ') + text + std::string(CaptionColumns - before - text.size(), ' ');
}

const std::string NoCaption(CaptionColumns, ' ');

class CaptionScreenTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        game.captionSetting = CaptionSetting::On;
        std::strcpy(game.playerName[0], "Ann");
    }
    void tellAnnsTurn() { showCaption({.event = CaptionEvent::Turn, .player = game.playerName[0]}); }
};

TEST_F(CaptionScreenTest, IsDrawnCentredBetweenTheTitleAndElapsedInTheTitleBarsColours) {
    // Twice: the bar's blanks take the text colour the drawing before left,
    // which is the menu bar's own from the second drawing on.
    drawMenuBar();
    drawMenuBar();
    const Screen without = consoleScreen();
    const WindowAndAttribute window = windowAndAttribute();
    const TextInfo before = getTextInfo();
    tellAnnsTurn();
    EXPECT_EQ(windowAndAttribute(), window);
    EXPECT_EQ(getTextInfo().cursorX, before.cursorX);
    EXPECT_EQ(getTextInfo().cursorY, before.cursorY);

    EXPECT_EQ(captionRoom(consoleScreen()), centred("Ann's turn"));
    EXPECT_TRUE(roomInBarColours(consoleScreen()));
    for (int row = 1; row <= ScreenRows; ++row)
        for (int column = 1; column <= ScreenColumns; ++column) {
            if (row == 1 && column >= CaptionFirstColumn && column <= CaptionLastColumn) continue;
            SCOPED_TRACE(testing::Message() << "column " << column << ", row " << row);
            EXPECT_EQ(consoleScreen().at(column, row), without.at(column, row));
        }
    EXPECT_EQ(rowText(1, 18, 10), "Tavrin 2.0");
    EXPECT_EQ(rowText(1, 66, 8), "Elapsed:");

    // The menu bar's drawing clears the title bar and draws it again while
    // it lasts.
    drawMenuBar();
    EXPECT_EQ(captionRoom(consoleScreen()), centred("Ann's turn"));
    backend.idle(CaptionShownMs);
    backend.key('x');
    readWholeKey();
    drawMenuBar();
    EXPECT_EQ(consoleScreen(), without);
}

TEST_F(CaptionScreenTest, GoesAtItsTimeWithTheBarsBlanksAndEveryWaitWakesForIt) {
    struct Case {
        const char* what;
        std::function<void()> wait;
        bool readsKey;
    };
    const Case cases[] = {
        {"the wait for any key or click", [] { waitKeyOrClick(); }, true},
        {"a whole key's wait", [] { readWholeKey(); }, true},
        {"the guess's wait, which wakes on the seconds as well", [] { readCommand(currentTime()); }, true},
        {"a pause", [] { delayMs(5000); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend fresh;
        useBackend(&fresh);
        setVideoMode(VideoColour);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
        // Half a second into a calendar second: the caption's time is no
        // second's turn.
        fresh.setCalendarMs(1'700'000'000'500);
        fresh.keepFrames(true);
        if (c.readsKey) fresh.key('x', 5000);
        drawMenuBar();
        const int64_t from = fresh.nowMs();
        tellAnnsTurn();
        c.wait();

        const std::vector<FrameRecord>& frames = fresh.frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front().atMs, from);
        EXPECT_EQ(captionRoom(frames.front().screen), centred("Ann's turn"));
        size_t gone = 0;
        while (gone < frames.size() && captionRoom(frames[gone].screen) != NoCaption) ++gone;
        ASSERT_LT(gone, frames.size()) << "the caption never went";
        EXPECT_EQ(frames[gone].atMs, from + CaptionShownMs);
        EXPECT_TRUE(roomInBarColours(frames[gone].screen));
        EXPECT_EQ(captionRoom(frames[gone - 1].screen), centred("Ann's turn"));
        if (c.readsKey) {
            EXPECT_TRUE(fresh.scriptEmpty());
        }
    }
}

TEST_F(CaptionScreenTest, NoWaitSpinsForIt) {
    backend.keepFrames(true);
    backend.key('x', 5000);
    drawMenuBar();
    tellAnnsTurn();
    waitKeyOrClick();
    // One wait until the caption's time, one until the key.
    EXPECT_EQ(backend.waits(), 2);
    EXPECT_EQ(backend.frames().size(), 2u);
}

TEST_F(CaptionScreenTest, APopUpOverItKeepsWhatItDrewAndACopyPutBackLosesIt) {
    drawMenuBar();
    tellAnnsTurn();
    saveScreen();
    openBox(20, 1, 70, 6, Brown, Black);  // over the title bar
    const std::string box = rowText(1);
    backend.key('x', 3000);
    waitKeyOrClick();
    EXPECT_EQ(screenText(backend.lastPresented(), 1), box);

    restoreScreen();
    EXPECT_EQ(captionRoom(consoleScreen()), centred("Ann's turn"));
    backend.keepFrames(true);
    backend.key('y', 10);
    waitKeyOrClick();
    ASSERT_FALSE(backend.frames().empty());
    EXPECT_EQ(captionRoom(backend.frames().front().screen), NoCaption);
    EXPECT_TRUE(roomInBarColours(backend.frames().front().screen));
}

TEST_F(CaptionScreenTest, ANewCaptionTakesThePlaceAndTheTimeOfTheLast) {
    backend.keepFrames(true);
    drawMenuBar();
    tellAnnsTurn();
    backend.key('x', 1500);
    waitKeyOrClick();
    const int64_t second = backend.nowMs();
    showCaption({.event = CaptionEvent::LetterNotThere, .letter = 'Q'});
    EXPECT_EQ(captionRoom(consoleScreen()), centred("No Q"));
    backend.clearFrames();
    backend.key('y', 3000);
    waitKeyOrClick();
    // The first caption's time passes without taking the new one away.
    const std::vector<FrameRecord>& frames = backend.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(captionRoom(frames[0].screen), centred("No Q"));
    EXPECT_EQ(frames[1].atMs, second + CaptionShownMs);
    EXPECT_EQ(captionRoom(frames[1].screen), NoCaption);
}

TEST_F(CaptionScreenTest, ShownOrNotByTheSettingTheNoiseAndTheBackendAndToldToItAlways) {
    for (const ShownCase& c : shownCases()) {
        SCOPED_TRACE(describe(c));
        game.caption = Caption{};
        game.captionSetting = c.setting;
        game.settings.soundOn = c.soundOn ? 1 : 0;
        backend.setRealTones(c.tones);
        drawMenuBar();
        const Screen without = consoleScreen();
        const size_t told = backend.captionsTold().size();
        tellAnnsTurn();
        // The backend is told the caption whether the title bar shows it or not.
        ASSERT_EQ(backend.captionsTold().size(), told + 1);
        EXPECT_EQ(backend.captionsTold().back(), "Ann's turn");
        if (c.shown) {
            EXPECT_EQ(captionRoom(consoleScreen()), centred("Ann's turn"));
        } else {
            EXPECT_EQ(consoleScreen(), without);
            EXPECT_EQ(game.caption.length, 0);
        }
    }
}

// --- In a game -----------------------------------------------------------

// Whole puzzles played through the game loop, with every caption the
// screen showed kept in order.
class GameCaptionTest : public HeadlessTest {
protected:
    // A game afresh on `output`, which keeps every caption it shows.
    void startAfresh(HeadlessBackend& output) {
        resetGameState();
        resetPuzzleFileState();
        for (int p = 0; p < MaxPlayers; ++p) std::snprintf(game.playerName[p], PlayerNameBytes, "P%d", p + 1);
        std::strcpy(game.puzzleFileName, "test.pzl");
        game.settings.soundOn = 0;
        game.captionSetting = CaptionSetting::On;
        seen.clear();
        lastUntilMs = -1;
        output.onPresent([this] {
            std::string room = captionRoom(consoleScreen());
            const size_t first = room.find_first_not_of(' ');
            if (first == std::string::npos) return;
            room = room.substr(first, room.find_last_not_of(' ') - first + 1);
            if (!seen.empty() && seen.back() == room && lastUntilMs == game.caption.untilMs) return;
            seen.push_back(room);
            lastUntilMs = game.caption.untilMs;
        });
        useBackend(&output);
        setVideoMode(VideoColour);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
    }

    // Opens the file (Enter closes its description box), plays until the
    // game ends and returns its status.
    int play(std::initializer_list<std::string> items) {
        PuzzleFileContents contents;
        contents.puzzles.push_back(onePerItem(items));
        std::FILE* file = openBytes(buildPuzzleFile(contents));
        keepPuzzleStream(file);
        EXPECT_EQ(openPuzzleFile(file), 0);
        try {
            playPuzzles();
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }

    std::vector<std::string> seen;
    int64_t lastUntilMs = -1;
    TemporaryDirectory directory;  // the chooser and Save find nothing stray
};

// Keys a tenth of a second apart, as a player types: the game waits, and
// shows its screen, before each.
void typeSlowly(HeadlessBackend& output, const std::string& keys) {
    for (char c : keys) output.key(static_cast<unsigned char>(c), 100);
}

TEST_F(GameCaptionTest, EachEventIsToldWhateverToneItShares) {
    const std::initializer_list<std::string> Puzzle = {"ABBA", "EF", "GH", "IJ", "CD"};
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> set;  // the settings and the script after the description box
        std::vector<std::string> captions;
    };
    auto quit = [](HeadlessBackend& b) { b.extendedKey(ScanF2, 100); };
    auto wheelOf = [](int dollars) {
        game.wheelBuiltForItem = 0;
        for (int i = 0; i < 34; ++i) game.wheelValue[i] = static_cast<int16_t>(dollars);
    };
    const Case cases[] = {
        {"letters found and not there, a clue and the solution solved, the turn passed",
         [](HeadlessBackend& b) {
             game.settings.playerCount = 2;
             typeSlowly(b, "azbcd");
             b.key(Enter, 100).key(Escape, 100);  // the result line, the used-up box
         },
         {"P1's turn", "A found 2 times", "No Z. P2's turn", "P2 solved clue 1", "C found once",
          "P2 found the solution"}},
        {"a miss on the solution with clues left: the same player goes on",
         [quit](HeadlessBackend& b) {
             game.settings.playerCount = 2;
             typeSlowly(b, "abz");
             quit(b);
         },
         {"P1's turn", "A found 2 times", "P1 solved clue 1", "No Z. P1's turn"}},
        {"one player: no turn is told",
         [quit](HeadlessBackend& b) {
             typeSlowly(b, "q");
             quit(b);
         },
         {"No Q"}},
        {"a repeat at the beginner level",
         [quit](HeadlessBackend& b) {
             typeSlowly(b, "bb");
             quit(b);
         },
         {"B found 2 times", "B was guessed before"}},
        {"a locked vowel and a repeat that counts as a miss at the expert level",
         [quit](HeadlessBackend& b) {
             game.settings.expertLevel = 1;
             typeSlowly(b, "abb");
             quit(b);
         },
         {"A is locked: consonants first", "B found 2 times", "B was guessed before: a miss"}},
        {"time up",
         [quit](HeadlessBackend& b) {
             game.settings.playerCount = 2;
             game.settings.wizardLevel = 1;
             b.idle(31'500);
             quit(b);
         },
         {"P1's turn", "Time up. P2's turn"}},
        {"BANKRUPT",
         [wheelOf](HeadlessBackend& b) {
             game.settings.playerCount = 2;
             game.settings.moneyMode = 1;
             wheelOf(50);
             // Stops on BANKRUPT; the next player's wheel stopped by Solve
             // (after the first spin has ended), and Quit.
             b.key('x', 100).key('s', 5000).extendedKey(ScanF2, 100);
         },
         {"P1's turn", "BANKRUPT. P2's turn"}},
        {"LOSE TURN",
         [wheelOf](HeadlessBackend& b) {
             game.settings.playerCount = 3;
             game.settings.moneyMode = 1;
             wheelOf(100);
             b.key('x', 100).key('s', 5000).extendedKey(ScanF2, 100);
         },
         {"P1's turn", "LOSE TURN. P2's turn"}},
        {"a save and a restore that failed",
         [quit](HeadlessBackend& b) {
             b.refuseToKeepFiles("the store is full");
             // Save with the default suffix, and the failure box; Restore of
             // a save that is not there.
             b.extendedKey(ScanF7, 100).key(Enter, 100).key(Enter, 100);
             b.extendedKey(ScanF8, 100).key('q', 100);
             quit(b);
         },
         {"Save failed", "Restore failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend output;
        startAfresh(output);
        output.key(Enter);  // the description box
        c.set(output);
        EXPECT_EQ(play(Puzzle), 0);
        EXPECT_EQ(seen, c.captions);
        EXPECT_TRUE(output.scriptEmpty());
    }
}

}  // namespace
