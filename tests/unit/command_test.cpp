#include "helpers.h"
#include "input/command.h"
#include "input/elapsed.h"
#include "platform/scancodes.h"

namespace {

// The calendar clock of these tests starts on a whole second unless a test
// sets another phase.
constexpr int64_t WholeSecondMs = 1'700'000'000'000;

class CommandTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        backend.setCalendarMs(WholeSecondMs);
    }
    void useMouse(bool on) { game.settings.mouseEnabled = static_cast<int16_t>(on ? -1 : 0); }
    // A wait at the start of its guess.
    static int readFromNow() { return readCommand(currentTime()); }
};

TEST_F(CommandTest, KeysGiveTheirCharacterOrCommand) {
    enum Kind { Plain, Extended };
    struct Case {
        Kind kind;
        int code;
        int expected;
    } cases[] = {
        {Extended, ScanF1, CmdHelp},      {Extended, ScanF2, CmdQuit},      {Extended, ScanF3, CmdNext},
        {Extended, ScanF4, CmdOptions},   {Extended, ScanF5, CmdPuzzles},   {Extended, ScanF6, CmdDescribe},
        {Extended, ScanF7, CmdSave},      {Extended, ScanF8, CmdRestore},
        {Extended, ScanAltH, CmdHelp},    {Extended, ScanAltQ, CmdQuit},    {Extended, ScanAltN, CmdNext},
        {Extended, ScanAltO, CmdOptions}, {Extended, ScanAltP, CmdPuzzles}, {Extended, ScanAltD, CmdDescribe},
        {Extended, ScanAltS, CmdSave},    {Extended, ScanAltR, CmdRestore},
        // Control codes are the commands of their letter; Backspace is Ctrl+H.
        {Plain, Backspace, CmdHelp}, {Plain, 17, CmdQuit},       {Plain, 14, CmdNext},
        {Plain, 15, CmdOptions},     {Plain, 16, CmdPuzzles},    {Plain, 4, CmdDescribe},
        {Plain, 19, CmdSave},        {Plain, 18, CmdRestore},
        // Everything else below 128 comes back as typed, lower case kept.
        {Plain, 'a', 'a'},           {Plain, 'Z', 'Z'},          {Plain, Enter, Enter},
        {Plain, Escape, Escape},     {Plain, '7', '7'},          {Plain, 9, 9},
        {Plain, 127, 127},
    };
    for (bool mouse : {false, true}) {
        useMouse(mouse);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (mouse ? "mouse " : "keyboard ")
                                            << (c.kind == Extended ? "scan " : "key ") << c.code);
            if (c.kind == Extended)
                backend.extendedKey(c.code);
            else
                backend.key(c.code);
            EXPECT_EQ(readFromNow(), c.expected);
            EXPECT_TRUE(backend.scriptEmpty());
            EXPECT_EQ(keyWaiting(), 0) << "the key was not taken whole";
        }
    }
}

TEST_F(CommandTest, KeysOutsideTheTableAreIgnored) {
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "keyboard");
        useMouse(mouse);
        // 128 and above, F9, F10, the cursor keys and an Alt key of no command.
        backend.key(128).key(200).key(255);
        backend.extendedKey(ScanF9).extendedKey(ScanF10).extendedKey(ScanUp).extendedKey(ScanLeft).extendedKey(ScanAltA);
        backend.key('x');
        EXPECT_EQ(readFromNow(), 'x');
        EXPECT_TRUE(backend.scriptEmpty());
    }
}

TEST_F(CommandTest, ClicksOnTheMenuBarAndTheLettersRow) {
    struct Case {
        int column, row, expected;  // 0: ignored
    } cases[] = {
        {67, 2, CmdHelp},  {8, 2, CmdQuit},     {9, 2, CmdQuit},     {11, 2, CmdQuit},
        {12, 2, CmdQuit},  {14, 2, CmdNext},    {20, 2, CmdOptions}, {28, 2, CmdPuzzles},
        {36, 2, CmdDescribe}, {46, 2, CmdSave}, {52, 2, CmdRestore},
        {15, 3, 'A'},      {17, 3, 'B'},        {39, 3, 'M'},        {65, 3, 'Z'},
        // Not hot: beside Quit, the second letter of Next and other word tails,
        // between letters, left of A, right of Z, other rows.
        {7, 2, 0},         {13, 2, 0},          {15, 2, 0},          {21, 2, 0},
        {68, 2, 0},        {2, 2, 0},           {74, 2, 0},          {16, 3, 0},
        {13, 3, 0},        {67, 3, 0},          {64, 3, 0},          {2, 3, 0},
        {14, 1, 0},        {15, 4, 0},          {40, 22, 0},
    };
    useMouse(true);
    for (int button : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "button " << button << " at " << c.column << "," << c.row);
            EXPECT_EQ(commandForClick(c.column, c.row), c.expected);
            backend.click(c.column, c.row, button).key('z', 5);
            EXPECT_EQ(readFromNow(), c.expected != 0 ? c.expected : 'z');
            if (c.expected != 0) {
                EXPECT_EQ(readFromNow(), 'z');
            }
            EXPECT_TRUE(backend.scriptEmpty());
        }
    }
}

TEST_F(CommandTest, AKeyIsTakenBeforeAClickOfTheSamePass) {
    useMouse(true);
    backend.click(14, 2).key('k');
    EXPECT_EQ(readFromNow(), 'k');
    EXPECT_EQ(readFromNow(), CmdNext);
}

TEST_F(CommandTest, OneClickPerPassAndTheRightOneIsDroppedWhenBothCame) {
    useMouse(true);
    backend.click(20, 2, 1).click(14, 2, 0).key('z', 5);
    EXPECT_EQ(readFromNow(), CmdNext);
    EXPECT_EQ(readFromNow(), 'z');
}

TEST_F(CommandTest, WithoutTheMouseClicksAreNotSeen) {
    useMouse(false);
    backend.click(14, 2).click(15, 3, 1).key('q', 3000);
    EXPECT_EQ(readFromNow(), 'q');
    // The wait still blocked while the clicks lay unread.
    EXPECT_LE(backend.waits(), 2 * 3 + 1);
    // They are left for the next reader that looks at the mouse.
    EXPECT_EQ(mousePressInfo(0).count, 1);
    EXPECT_EQ(mousePressInfo(1).count, 1);
}

// The caller has just drawn the title bar, which clears the seconds: they
// are drawn again at once, also when they are the value drawn last and a key
// typed ahead is taken at once.
TEST_F(CommandTest, TheSecondsAreDrawnAtOnceOverTheTitleBarJustDrawn) {
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "keyboard");
        useMouse(mouse);
        const int64_t guessStart = currentTime() - 5;
        showElapsed(guessStart);
        setTextWindow(1, 1, 80, 1);
        clearWindow();  // as drawMenuBar does
        backend.key('q');
        EXPECT_EQ(readCommand(guessStart), 'q');
        EXPECT_EQ(rowText(1, 75, 4), "   5");
    }
}

// A guess whose limit passed before the wait (in a pop-up) ends as the wait
// begins, before a key typed ahead, which is left unread; one still in time
// takes the key.
TEST_F(CommandTest, ALimitPassedBeforeTheWaitEndsItBeforeAKeyTypedAhead) {
    struct Case {
        int expert, wizard;
        int secondsBefore;  // of the guess, before this wait
        int expected;
        const char* shown;
    } cases[] = {
        {1, 0, 60, 'q', "  60"}, {1, 0, 61, CmdTimeout, "  61"}, {1, 0, 75, CmdTimeout, "  75"},
        {0, 1, 30, 'q', "  30"}, {0, 1, 31, CmdTimeout, "  31"}, {1, 1, 31, CmdTimeout, "  31"},
        {0, 0, 500, 'q', " 500"},
    };
    for (bool mouse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (mouse ? "mouse" : "keyboard") << " expert " << c.expert
                                            << " wizard " << c.wizard << " before " << c.secondsBefore);
            useMouse(mouse);
            game.settings.expertLevel = static_cast<int16_t>(c.expert);
            game.settings.wizardLevel = static_cast<int16_t>(c.wizard);
            backend.key('q');
            EXPECT_EQ(readCommand(currentTime() - c.secondsBefore), c.expected);
            EXPECT_EQ(rowText(1, 75, 4), c.shown);
            EXPECT_EQ(keyWaiting() != 0, c.expected == CmdTimeout) << "the key is left unread only at a time-out";
            if (keyWaiting()) {
                EXPECT_EQ(readKey(), 'q');
            }
            EXPECT_TRUE(backend.scriptEmpty());
        }
    }
}

TEST_F(CommandTest, ThePointerIsHiddenAgainWhenAnInputIsTaken) {
    useMouse(true);
    int before = mousePointerLevel();
    backend.click(40, 10).key(200).key('a');
    EXPECT_EQ(readFromNow(), 'a');
    EXPECT_EQ(mousePointerLevel(), before);
    backend.click(14, 2);
    EXPECT_EQ(readFromNow(), CmdNext);
    EXPECT_EQ(mousePointerLevel(), before);
}

TEST_F(CommandTest, TheLevelsTimeLimitEndsTheWaitWhenTheDisplayPassesIt) {
    struct Case {
        int expert, wizard;
        int calendarPhaseMs;  // where in its second the calendar clock starts
        int secondsBefore;    // of the guess, in earlier waits and pop-ups
        int idleMs;           // before a key arrives
        int expected;
    } cases[] = {
        // A key that comes within the few milliseconds the wait sleeps past
        // the turn of the second is a race either way; beyond them it is not.
        {1, 0, 0, 0, 60999, 'x'},      {1, 0, 0, 0, 61020, CmdTimeout},
        {0, 1, 0, 0, 30999, 'x'},      {0, 1, 0, 0, 31020, CmdTimeout},
        {1, 1, 0, 0, 30999, 'x'},      {1, 1, 0, 0, 31020, CmdTimeout},
        // The first second lasts only as long as the calendar second has left.
        {1, 0, 500, 0, 60499, 'x'},    {1, 0, 500, 0, 60520, CmdTimeout},
        {0, 1, 999, 0, 30021, CmdTimeout},
        {0, 0, 0, 0, 500000, 'x'},
        // The seconds of the guess before this wait count.
        {1, 0, 0, 40, 20999, 'x'},     {1, 0, 0, 40, 21020, CmdTimeout},
        {0, 1, 0, 30, 999, 'x'},       {0, 1, 0, 30, 1020, CmdTimeout},
        {1, 0, 500, 40, 20499, 'x'},   {1, 0, 500, 40, 20520, CmdTimeout},
    };
    for (bool mouse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (mouse ? "mouse" : "keyboard") << " expert " << c.expert
                                            << " wizard " << c.wizard << " phase " << c.calendarPhaseMs
                                            << " before " << c.secondsBefore << " idle " << c.idleMs);
            useMouse(mouse);
            game.settings.expertLevel = static_cast<int16_t>(c.expert);
            game.settings.wizardLevel = static_cast<int16_t>(c.wizard);
            backend.setCalendarMs(WholeSecondMs + c.calendarPhaseMs);
            backend.idle(c.idleMs).key('x');
            int result = readCommand(currentTime() - c.secondsBefore);
            EXPECT_EQ(result, c.expected);
            if (result == CmdTimeout) {
                EXPECT_EQ(rowText(1, 75, 4), c.wizard ? "  31" : "  61");
                EXPECT_EQ(readKey(), 'x');  // the late key is left for the next read
            }
            EXPECT_TRUE(backend.scriptEmpty());
        }
    }
}

TEST_F(CommandTest, IgnoredInputDoesNotRestartTheLimit) {
    game.settings.expertLevel = 1;
    useMouse(true);
    backend.extendedKey(ScanF9, 20000).click(40, 12, 0, 20000).key(250, 20000).key('x', 1000);
    EXPECT_EQ(readFromNow(), CmdTimeout);
}

TEST_F(CommandTest, AWaitWakesAboutOnceASecond) {
    struct Case {
        bool mouse;
        int calendarPhaseMs;
    } cases[] = {{false, 0}, {false, 1}, {false, 999}, {true, 0}, {true, 500}, {true, 999}};
    constexpr int Seconds = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mouse ? "mouse" : "keyboard") << " phase " << c.calendarPhaseMs);
        HeadlessBackend fresh;
        useBackend(&fresh);
        useMouse(c.mouse);
        fresh.setCalendarMs(WholeSecondMs + c.calendarPhaseMs);
        fresh.idle(Seconds * 1000).key('x');
        EXPECT_EQ(readFromNow(), 'x');
        EXPECT_LE(fresh.waits(), 2 * Seconds);
        // It must wake for every new second, to draw it.
        EXPECT_GE(fresh.waits(), Seconds);
    }
    useBackend(&backend);
}

TEST_F(CommandTest, TheSecondsAreRedrawnWhileWaiting) {
    backend.idle(3500).key('x');
    EXPECT_EQ(readFromNow(), 'x');
    EXPECT_EQ(rowText(1, 75, 4), "   3");
    // The screen was presented showing each second before the key came.
    EXPECT_GE(backend.presents(), 4);
}

TEST_F(CommandTest, ScanCodesOutsideTheTableGiveNoCommand) {
    for (int scan : {0, 1, int(ScanAltW), int(ScanAltA), 58, int(ScanF9), int(ScanF10), int(ScanUp), int(ScanDown),
                     int(ScanF11), 255}) {
        SCOPED_TRACE(scan);
        EXPECT_EQ(commandForScanCode(scan), 0);
    }
}

}  // namespace
