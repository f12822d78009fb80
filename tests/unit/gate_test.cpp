// Who may press what: the gate's rule as a table, and the game's readers
// naming whose keys and clicks count, on the headless backend with inputs
// scripted from seated devices.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/scoreboard.h"
#include "game/turn.h"
#include "helpers.h"
#include "input/menubar.h"
#include "input/wait.h"
#include "platform/input_gate.h"
#include "platform/scancodes.h"
#include "screens/names.h"
#include "screens/options.h"
#include "wheel/wheel.h"

// For the failure messages.
std::ostream& operator<<(std::ostream& out, const InputGate& gate) {
    const char* kinds[] = {"Nothing", "Letters", "Everything"};
    return out << "gate of player " << gate.player << " for " << kinds[static_cast<int>(gate.allowed)];
}

namespace {

InputEvent keyFrom(int player, int code, int scan = 0) {
    InputEvent event;
    event.kind = InputEvent::Key;
    event.code = static_cast<int16_t>(code);
    event.scan = static_cast<int16_t>(scan);
    event.player = static_cast<int8_t>(player);
    return event;
}

InputEvent clickFrom(int player, int column, int row) {
    InputEvent event;
    event.kind = InputEvent::MousePress;
    event.column = static_cast<int16_t>(column);
    event.row = static_cast<int16_t>(row);
    event.player = static_cast<int8_t>(player);
    return event;
}

InputGate gateFor(int player, PlayerInput allowed) {
    InputGate gate;
    gate.player = player;
    gate.allowed = allowed;
    gate.letterClicks = {LettersRow, static_cast<int16_t>(letterColumn(0)), static_cast<int16_t>(letterColumn(25))};
    return gate;
}

TEST(InputGate, WhoMayPressWhat) {
    const InputGate guessOfAnn = gateFor(0, PlayerInput::Letters);
    const InputGate wheelOfBob = gateFor(1, PlayerInput::Everything);
    const InputGate annNamed = gateFor(0, PlayerInput::Nothing);
    struct Case {
        const char* what;
        InputGate gate;
        InputEvent event;
        bool allowed;
    } cases[] = {
        {"the host's key, host alone", HostOnly, keyFrom(HostPlayer, 'q'), true},
        {"the host's F2 at a guess", guessOfAnn, keyFrom(HostPlayer, 0, ScanF2), true},
        {"the host's click on Quit at a guess", guessOfAnn, clickFrom(HostPlayer, 8, MenuBarRow), true},
        {"a device's letter, host alone", HostOnly, keyFrom(0, 'a'), false},
        {"a device's Enter, host alone", HostOnly, keyFrom(0, Enter), false},
        {"the current player's letter", guessOfAnn, keyFrom(0, 'a'), true},
        {"the current player's capital", guessOfAnn, keyFrom(0, 'Z'), true},
        {"another player's letter", guessOfAnn, keyFrom(1, 'a'), false},
        {"the current player's digit", guessOfAnn, keyFrom(0, '1'), false},
        {"the current player's Ctrl+Q", guessOfAnn, keyFrom(0, 17), false},
        {"the current player's Backspace (Help)", guessOfAnn, keyFrom(0, Backspace), false},
        {"the current player's Escape", guessOfAnn, keyFrom(0, Escape), false},
        {"the current player's F1", guessOfAnn, keyFrom(0, 0, ScanF1), false},
        {"the current player's Alt+Q", guessOfAnn, keyFrom(0, 0, ScanAltQ), false},
        {"the current player's byte 200", guessOfAnn, keyFrom(0, 200), false},
        {"the current player's click on A", guessOfAnn, clickFrom(0, letterColumn(0), LettersRow), true},
        {"the current player's click on Z", guessOfAnn, clickFrom(0, letterColumn(25), LettersRow), true},
        {"the current player's click past Z", guessOfAnn, clickFrom(0, letterColumn(25) + 1, LettersRow), false},
        {"the current player's click on Quit", guessOfAnn, clickFrom(0, 8, MenuBarRow), false},
        {"the current player's click on Help", guessOfAnn, clickFrom(0, 67, MenuBarRow), false},
        {"another player's click on A", guessOfAnn, clickFrom(1, letterColumn(0), LettersRow), false},
        {"the spinner's key", wheelOfBob, keyFrom(1, 'x'), true},
        {"the spinner's F3", wheelOfBob, keyFrom(1, 0, ScanF3), true},
        {"the spinner's click anywhere", wheelOfBob, clickFrom(1, 40, 12), true},
        {"another player's key on the wheel", wheelOfBob, keyFrom(0, 's'), false},
        {"a gate naming a player for nothing", annNamed, keyFrom(0, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inputAllowed(c.gate, c.event), c.allowed);
    }
    EXPECT_FALSE(inputAllowed(HostOnly, InputEvent{})) << "no event counts";
}

class GateTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        setItem(0, "HELLO WORLD");
        setItem(SolutionItem, "BIB BOX");
        game.settings.playerCount = 2;
        std::strcpy(game.playerName[0], "Ann");
        std::strcpy(game.playerName[1], "Bob");
        game.currentPlayer = 0;
    }
    static void setItem(int item, const char* text) {
        for (auto& line : game.items.line[item]) std::memset(line, ' ', LineBytes);
        std::memcpy(game.items.line[item][0], text, std::strlen(text));
    }
    int16_t& letter(char c) { return game.board.state[c - 'A']; }
};

// The guess takes letters from the current player's device and from the
// host; every other device's input, and the current player's commands,
// are dropped, and the guess waits on for what counts.
TEST_F(GateTest, TheGuessTakesTheCurrentPlayersLettersAndTheHostsCommands) {
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> script;
        int result;
        char guessed;  // the letter marked, 0 for none
    } cases[] = {
        {"Ann types H", [](HeadlessBackend& b) { b.byPlayer(0).key('h'); }, TurnHit, 'H'},
        {"Ann clicks W", [](HeadlessBackend& b) { b.byPlayer(0).click(letterColumn('W' - 'A'), LettersRow); },
         TurnHit, 'W'},
        {"Bob's H is dropped, Ann's Z counts",
         [](HeadlessBackend& b) { b.byPlayer(1).key('h').byPlayer(0).key('z'); }, TurnMiss, 'Z'},
        {"Bob's click on H is dropped",
         [](HeadlessBackend& b) { b.byPlayer(1).click(letterColumn('H' - 'A'), LettersRow).byPlayer(0).key('z'); },
         TurnMiss, 'Z'},
        {"Ann's F2 is no Quit", [](HeadlessBackend& b) { b.byPlayer(0).extendedKey(ScanF2).key('o'); }, TurnHit, 'O'},
        {"Ann's Ctrl+Q is no Quit", [](HeadlessBackend& b) { b.byPlayer(0).key(17).key('o'); }, TurnHit, 'O'},
        {"Ann's click on Quit is no Quit", [](HeadlessBackend& b) { b.byPlayer(0).click(8, MenuBarRow).key('o'); },
         TurnHit, 'O'},
        {"Ann's click on Next is no Next", [](HeadlessBackend& b) { b.byPlayer(0).click(14, MenuBarRow).key('o'); },
         TurnHit, 'O'},
        {"the host's Quit", [](HeadlessBackend& b) { b.byHost().extendedKey(ScanF2); }, TurnQuit, 0},
        {"the host's Next by a click", [](HeadlessBackend& b) { b.byHost().click(14, MenuBarRow); }, TurnNextPuzzle,
         0},
        {"the host's letter", [](HeadlessBackend& b) { b.byHost().key('l'); }, TurnHit, 'L'},
        {"a watcher's key is no one's",
         [](HeadlessBackend& b) { b.byPlayer(3).key('h').byPlayer(2).key('e').byHost().key('z'); }, TurnMiss, 'Z'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend fresh;
        useBackend(&fresh);
        setVideoMode(VideoColour);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
        game.board = LetterBoard{};
        c.script(fresh);
        const TurnOutcome outcome = takeTurn(0);
        EXPECT_EQ(outcome.result, c.result);
        int marked = 0;
        for (int i = 0; i < 26; ++i)
            if (game.board.state[i] != Unguessed) {
                ++marked;
                EXPECT_EQ('A' + i, c.guessed);
            }
        EXPECT_EQ(marked, c.guessed != 0 ? 1 : 0);
        EXPECT_TRUE(fresh.scriptEmpty());
        // The guess named Ann for letters, and gave the host's gate back.
        ASSERT_GE(fresh.gates().size(), 2u);
        EXPECT_EQ(fresh.gates().front(), gateFor(0, PlayerInput::Letters));
        EXPECT_EQ(fresh.gates().back(), HostOnly);
        EXPECT_EQ(acceptedInput(), HostOnly);
    }
    useBackend(&backend);
}

// What Ann's device typed ahead is hers: once her miss has passed the turn
// to Bob, the rest of it is no guess of his.
TEST_F(GateTest, LettersTypedAheadOnADeviceDoNotGuessForTheNextPlayer) {
    backend.byPlayer(0).type("zq");  // one message: both arrive together
    EXPECT_EQ(takeTurn(0).result, TurnMiss);
    game.currentPlayer = 1;
    backend.byPlayer(1).key('h', 100);
    EXPECT_EQ(takeTurn(0).result, TurnHit);
    EXPECT_EQ(letter('Q'), Unguessed);
    EXPECT_EQ(letter('H'), Hit);
}

// Typed ahead on the terminal, the host's keys keep counting.
TEST_F(GateTest, TheHostsTypeAheadCountsAcrossTurns) {
    backend.type("zh");
    EXPECT_EQ(takeTurn(0).result, TurnMiss);
    game.currentPlayer = 1;
    EXPECT_EQ(takeTurn(0).result, TurnHit);
    EXPECT_EQ(letter('H'), Hit);
}

// The spin answers the spinner's device and the host alone.
TEST_F(GateTest, TheWheelStopsForTheSpinnersDeviceOnly) {
    game.settings.moneyMode = 1;
    game.settings.soundOn = 0;
    game.consonantsRemain = 1;
    game.itemIndex = 0;
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> script;
        int64_t atLeastMs;  // the spin turned at least this long
        bool solve;
    } cases[] = {
        {"Ann stops it at once", [](HeadlessBackend& b) { b.byPlayer(0).key('x'); }, 0, false},
        {"Bob's key and click do not stop it, Ann's S solves",
         [](HeadlessBackend& b) { b.byPlayer(1).key('x').click(40, 12).byPlayer(0).key('s', 1000); }, 1000, true},
        {"the host stops it", [](HeadlessBackend& b) { b.byPlayer(2).key('x').byHost().key('x', 700); }, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend fresh;
        useBackend(&fresh);
        setVideoMode(VideoColour);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
        game.solveChosen = 0;
        c.script(fresh);
        const int64_t before = fresh.nowMs();
        const int result = spinWheel();
        EXPECT_GE(fresh.nowMs() - before, c.atLeastMs);
        EXPECT_EQ(game.solveChosen != 0, c.solve);
        if (c.solve) {
            EXPECT_EQ(result, SpinNoMoney);
        }
        EXPECT_TRUE(fresh.scriptEmpty());
        ASSERT_FALSE(fresh.gates().empty());
        InputGate spinner;
        spinner.player = 0;
        spinner.allowed = PlayerInput::Everything;
        EXPECT_EQ(fresh.gates().front(), spinner);
        EXPECT_EQ(acceptedInput(), HostOnly);
    }
    useBackend(&backend);
}

// When the name entry asks for player n, the device seated as n may type
// it, and no other device.
TEST_F(GateTest, EachNameIsTypedOnItsPlayersDeviceOrByTheHost) {
    for (auto& name : game.playerName) name[0] = ' ';
    // Each device types when it sees the name asked: a while apart.
    backend.byPlayer(1).type("Bob\r");       // Bob's device, while Ann's name is asked: dropped
    backend.byPlayer(0).type("Ann\r", 100);
    backend.byPlayer(0).type("Zed\r", 100);  // Ann's device, while Bob's is asked: dropped
    backend.byPlayer(1).type("Bo\r", 100);
    backend.byHost().type("Cy\r", 100);      // the host types the third
    enterPlayerNames(3);
    EXPECT_STREQ(game.playerName[0], "Ann");
    EXPECT_STREQ(game.playerName[1], "Bo");
    EXPECT_STREQ(game.playerName[2], "Cy");
    EXPECT_EQ(acceptedInput(), HostOnly);
}

// Every other read answers the host alone, the current player's device
// included.
TEST_F(GateTest, EveryOtherReadAnswersTheHostAlone) {
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> script;  // a device's input first, then the host's
        std::function<bool()> read;                     // true when the host's input answered it
    } cases[] = {
        {"a box's any key",
         [](HeadlessBackend& b) { b.byPlayer(0).key('x').click(10, 10).byHost().key('y'); },
         [] { return waitKeyOrClick() == 'y'; }},
        {"the options screen",
         [](HeadlessBackend& b) { b.byPlayer(0).key(Enter).byHost().key(Escape); },
         [] { return chooseOptions(OptionsAtStartup) == OptionsCancelled; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend fresh;
        useBackend(&fresh);
        setVideoMode(VideoColour);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
        c.script(fresh);
        EXPECT_TRUE(c.read());
        EXPECT_TRUE(fresh.scriptEmpty());
    }
    useBackend(&backend);
}

// The players' table tells the backend who plays, under which names, and
// whose turn it is, once for each change.
TEST_F(GateTest, ThePlayersTableIsShownToTheBackend) {
    drawScoreboard();
    drawScoreboard();
    game.currentPlayer = 1;
    drawScoreboard();
    ASSERT_EQ(backend.playersShown().size(), 2u);
    const PlayersShown& first = backend.playersShown()[0];
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(first.current, 0);
    EXPECT_EQ(first.names[0], "Ann");
    EXPECT_EQ(first.names[1], "Bob");
    EXPECT_EQ(first.names[2], "");
    EXPECT_EQ(backend.playersShown()[1].current, 1);
}

}  // namespace
