// The game started from a shell in tmux: its messages reach the shell, and
// whichever way it ends, tmux's own record of the pane shows the terminal
// given back and the shell goes on reading commands.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "game_fixture.h"
#include "tmux_pane.h"

namespace {

const char* const OptionsPrompt = "Enter 1st character to change, ENTER to continue";

class TmuxGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }

    // The shell answers a new command: it still reads and echoes input.
    static void expectShellWorks(TmuxPane& pane) {
        pane.run("echo ALIVE-$((40+2))");
        EXPECT_TRUE(pane.waitForText("ALIVE-42"));
    }

    static void expectTerminalGivenBack(TmuxPane& pane) {
        EXPECT_EQ(pane.flag("alternate_on"), 0);
        EXPECT_EQ(pane.flag("mouse_any_flag"), 0);
        EXPECT_EQ(pane.flag("cursor_flag"), 1);
    }
};

// The game's process id, written by the shell that then becomes the game.
pid_t readPid(const ScratchDir& dir) {
    std::ifstream in(dir.file("game.pid"));
    pid_t pid = -1;
    in >> pid;
    return pid;
}

}  // namespace

TEST_F(TmuxGame, TheNoFilesMessageReachesTheShell) {
    ScratchDir dir;
    TmuxPane pane(dir.path());
    pane.run(std::string(TAVRINEL_BINARY) + "; echo EXIT=$?");
    ASSERT_TRUE(pane.waitForText("EXIT=4"));
    std::string screen = pane.capture();
    // tmux drops the blanks at the ends of lines.
    EXPECT_NE(screen.find("EXIT=$?\nNo puzzle files found in current directory\n"), std::string::npos) << screen;
    expectTerminalGivenBack(pane);
    expectShellWorks(pane);
}

TEST_F(TmuxGame, EveryEndingGivesThePaneBack) {
    struct Case {
        const char* what;
        std::function<void(TmuxPane&, pid_t)> end;
        int status;
    };
    const Case cases[] = {
        {"Escape", [](TmuxPane& p, pid_t) { p.keys({"Escape"}); }, 0},
        {"SIGTERM", [](TmuxPane&, pid_t pid) { kill(pid, SIGTERM); }, 143},
        {"SIGHUP", [](TmuxPane&, pid_t pid) { kill(pid, SIGHUP); }, 129},
        {"Ctrl+C", [](TmuxPane& p, pid_t) { p.keys({"C-c"}); }, 130},
        {"a crash (SIGSEGV)", [](TmuxPane&, pid_t pid) { kill(pid, SIGSEGV); }, 139},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir(sampleFiles());
        TmuxPane pane(dir.path());
        pane.run("echo BEFORE-$((1+1))");
        ASSERT_TRUE(pane.waitForText("BEFORE-2"));

        pane.run("sh -c 'echo $$ > game.pid; exec " + std::string(TAVRINEL_BINARY) + "'; echo EXIT=$?");
        ASSERT_TRUE(pane.waitForText(OptionsPrompt));
        EXPECT_EQ(pane.flag("alternate_on"), 1);
        EXPECT_EQ(pane.flag("cursor_flag"), 0);
        pid_t pid = readPid(dir);
        ASSERT_GT(pid, 0);

        c.end(pane, pid);
        ASSERT_TRUE(pane.waitForText("EXIT=" + std::to_string(c.status)));
        expectTerminalGivenBack(pane);
        // The shell's screen from before the game is back.
        EXPECT_NE(pane.capture().find("BEFORE-2"), std::string::npos) << pane.capture();
        expectShellWorks(pane);
    }
}

namespace {

// Until the pane's flag `name` reads `value`, or the deadline passes.
::testing::AssertionResult waitForFlag(const TmuxPane& pane, const std::string& name, int value,
                                       int deadlineMs = 5000) {
    Clock::time_point deadline = deadlineIn(deadlineMs);
    while (pane.flag(name) != value) {
        if (msUntil(deadline) == 0)
            return ::testing::AssertionFailure() << "#{" << name << "} stayed " << pane.flag(name) << ":\n"
                                                 << pane.capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionSuccess();
}

// The game started in the pane on the small puzzles, past the description
// box, with Ann playing.
void startSmallGame(TmuxPane& pane, const std::string& before = "", const std::string& switches = "") {
    pane.run(before + std::string(TAVRINEL_BINARY) + " -n -p1Ann " + switches + "; echo EXIT=$?");
    ASSERT_TRUE(pane.waitForText(" DESCRIPTION "));
    pane.keys({"x"});
    ASSERT_TRUE(pane.waitForText("* Ann"));
}

}  // namespace

// Ctrl+Z gives the terminal back to the shell, and fg has every mode the
// game uses set again: the keypad's application mode as well. Twice: after
// fg, Ctrl+Z is the game's to take again.
TEST_F(TmuxGame, CtrlZAndFgGiveEveryModeBackAndSetItAgain) {
    ScratchDir dir({{"small.pzl", smallPuzzleFile(3)}});
    TmuxPane pane(dir.path());
    startSmallGame(pane);
    struct Modes {
        int alternate, keypad, mouse, cursor;
    };
    auto expectModes = [&](Modes m) {
        EXPECT_TRUE(waitForFlag(pane, "alternate_on", m.alternate));
        EXPECT_EQ(pane.flag("keypad_cursor_flag"), m.keypad);
        EXPECT_EQ(pane.flag("mouse_any_flag"), m.mouse);
        EXPECT_EQ(pane.flag("cursor_flag"), m.cursor);
    };
    const Modes playing{1, 1, 1, 0}, givenBack{0, 0, 0, 1};
    expectModes(playing);

    for (const char* letter : {"a", "b"}) {
        SCOPED_TRACE(std::string("Ctrl+Z, fg, then ") + letter);
        pane.keys({"C-z"});
        expectModes(givenBack);
        expectShellWorks(pane);
        pane.run("fg; echo EXIT=$?");
        expectModes(playing);
        ASSERT_TRUE(pane.waitForText("Letters:"));
        pane.keys({letter});
        EXPECT_TRUE(pane.waitForText(letter[0] == 'a' ? ">A_" : ">AB"));
    }

    pane.keys({"M-q"});  // tmux sends Alt as Escape first
    ASSERT_TRUE(pane.waitForText("EXIT=0"));
    expectTerminalGivenBack(pane);
}

// With a file size limit (as prlimit sets it), a save fails and the game
// goes on; it ends in order and gives the pane back, leaving no temporary.
TEST_F(TmuxGame, ASaveBeyondTheFileSizeLimitDoesNotEndTheGame) {
    ScratchDir dir({{"small.pzl", smallPuzzleFile(3)}});
    TmuxPane pane(dir.path());
    startSmallGame(pane, "prlimit --fsize=100 ");
    pane.keys({"F7"});
    ASSERT_TRUE(pane.waitForText("Enter Character for Suffix"));
    pane.keys({"Enter"});
    ASSERT_TRUE(waitForFlag(pane, "alternate_on", 1));
    pane.keys({"C-c"});
    ASSERT_TRUE(pane.waitForText("EXIT=130"));
    expectTerminalGivenBack(pane);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".tavrinel-save-", 0), std::string::npos)
            << entry.path() << " left behind";
}

// Without colour a missed letter is dim where the terminal has dim, and
// underlined where it has none (vt100), unlike a hit or a letter not yet
// guessed; the blanks between the masked words are never underlined.
TEST_F(TmuxGame, BlackAndWhiteShowsAMissedLetterDimOrUnderlined) {
    struct Case {
        const char* term;
        const char* missed;  // the attributes before Z, as tmux reports them
    };
    const Case cases[] = {{"tmux-256color", "\x1b[0;2m\x1b[39m\x1b[49mZ"}, {"vt100", "\x1b[0;4m\x1b[39m\x1b[49mZ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        ScratchDir dir({{"small.pzl", smallPuzzleFile(3)}});
        TmuxPane pane(dir.path());
        startSmallGame(pane, std::string("TERM=") + c.term + " ", "-c");
        pane.keys({"z"});
        ASSERT_TRUE(pane.waitForText("* Ann                      0       0         0        1"));
        std::string screen = pane.capture(true);
        std::string letters = screen.substr(0, screen.find('\n', screen.find("Letters:")));
        EXPECT_NE(letters.find(c.missed), std::string::npos) << printable(letters);
        EXPECT_EQ(screen.find("\x1b[4m "), std::string::npos) << "an underlined blank";
        pane.keys({"C-c"});
        ASSERT_TRUE(pane.waitForText("EXIT=130"));
    }
}

// In a tmux pane a row short of 80x25 (its status line took it) the game
// asks tmux for no larger window, which tmux would not pass on, and says
// what takes the row; the bytes are read as tmux got them (pipe-pane). The
// same pane without TMUX set shows that the request would be seen there.
TEST_F(TmuxGame, APaneARowShortIsToldAboutTheStatusLineAndNotAskedToGrow) {
    struct Case {
        const char* what;
        bool tmuxSet;
        bool request;
        const char* line;
    };
    const Case cases[] = {
        {"TMUX set, as tmux sets it", true, false,
         "The tmux status line takes that row: tmux set status off gives it back."},
        {"TMUX unset: as an xterm would be", false, true, "Make the window 1 row taller to go on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir({{"small.pzl", smallPuzzleFile(3)}});
        TmuxPane pane(dir.path(), 80, 24);
        const std::string bytes = dir.file("pane.bytes");
        pane.pipeOutputTo(bytes);
        const std::string environment =
            std::string("TERM=xterm-256color ") + (c.tmuxSet ? "TMUX=" + shellQuote(pane.socket()) + ",1,0 " : "");
        pane.run(environment + std::string(TAVRINEL_BINARY) + " -n -p1Ann; echo EXIT=$?");
        ASSERT_TRUE(pane.waitForText(c.line));
        pane.keys({"C-c"});
        ASSERT_TRUE(pane.waitForText("EXIT=130"));
        const std::string sent = dir.read("pane.bytes");
        EXPECT_NE(sent.find("Tavrinel needs a terminal of 80x25; this one is 80x24."), std::string::npos);
        EXPECT_EQ(sent.find("\x1b[8;25;80t") != std::string::npos, c.request) << printable(sent.substr(0, 300));
        expectTerminalGivenBack(pane);
    }
}
