// The game started from a shell in tmux: its messages reach the shell, and
// whichever way it ends, tmux's own record of the pane shows the terminal
// given back and the shell goes on reading commands.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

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
