// A terminal smaller than the screen, as many open (stock xterm at 80x24,
// a tmux pane beside its status line): the window asked once to grow where
// the terminal reads the request as that, its size put back at the end
// while it is the size it grew to, and the notice that says what to do
// where it stays small. The terminal here does not act on the request: the
// test resizes it as a terminal that obeys would.

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>

#include "game_fixture.h"

namespace {

const char* const Request = "\x1b[8;25;80t";
const char* const PutBack = "\x1b[8;24;80t";
const char* const SmallFile = "small.pzl";

class WindowSize : public GameTest {
protected:
    void startAt(int columns, int rows, const std::vector<EnvChange>& env = {}) {
        Launch launch;
        launch.args = {"-n", "-p1Ann"};
        launch.env = env;
        launch.columns = columns;
        launch.rows = rows;
        start(launch, {{SmallFile, smallPuzzleFile(3)}});
    }

    // Every window operation that sets the size (CSI 8 ; r ; c t) the
    // program sent from `from` on.
    std::vector<std::string> sizeRequests(size_t from = 0) const {
        std::vector<std::string> found;
        const std::string& out = term_->output();
        for (size_t at = out.find("\x1b[8;", from); at != std::string::npos; at = out.find("\x1b[8;", at + 1)) {
            // Digits, a semicolon, digits and t: not a cursor move to row 8.
            size_t end = at + 4;
            int semicolons = 0;
            while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';'))
                semicolons += out[end++] == ';';
            if (end < out.size() && out[end] == 't' && semicolons == 1) found.push_back(out.substr(at, end + 1 - at));
        }
        return found;
    }

    // Until the game screen of Ann is up, past the description box.
    ::testing::AssertionResult reachGameScreen() {
        if (auto shown = passDescriptionBox(); !shown) return shown;
        return waitForText("* Ann                      0");
    }
};

std::string shown(const std::vector<std::string>& requests) {
    std::string out;
    for (const std::string& r : requests) out += printable(r) + " ";
    return out;
}

}  // namespace

// Asked at once, before the first screen; the window grows, the game is
// drawn; at the end, with the terminal given back, the size is put back.
TEST_F(WindowSize, AWindowTooSmallIsAskedToGrowAndGetsItsSizeBackAtTheEnd) {
    struct Case {
        const char* what;
        std::vector<EnvChange> env;
    };
    const Case cases[] = {
        {"VTE, TERM=xterm-256color", {{"VTE_VERSION", "7006"}}},
        {"stock xterm", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}}},
        {"urxvt", {{"TERM", "rxvt-unicode-256color"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAt(80, 24, c.env);
        ASSERT_TRUE(term().waitFor([&] { return !sizeRequests().empty(); }, "the request to grow"));
        EXPECT_EQ(shown(sizeRequests()), printable(Request) + " ");
        ASSERT_TRUE(waitForText("Make the window 1 row taller to go on."));
        term().resize(80, 25);
        ASSERT_TRUE(reachGameScreen());
        const size_t before = term().bytesReceived();
        ctrl('q');
        std::optional<ExitStatus> status = waitForExit();
        ASSERT_TRUE(status.has_value()) << term().dump();
        EXPECT_EQ(status->describe(), "exit status 0");
        // Once, after the alternate screen was left.
        EXPECT_EQ(shown(sizeRequests(before)), printable(PutBack) + " ");
        const std::string& out = term().output();
        EXPECT_LT(out.rfind("\x1b[?1049l"), out.rfind(PutBack)) << printable(out.substr(before));
    }
}

// A window that never grew (the terminal ignores the request), or that the
// user has given a size of their own since, keeps its size at the end.
TEST_F(WindowSize, AWindowThatDidNotGrowOrWasResizedSinceKeepsItsSize) {
    struct Case {
        const char* what;
        int columns, rows;  // the size the window has at the end; 0: as it started
    };
    const Case cases[] = {{"never grew", 0, 0}, {"the user chose 100x30", 100, 30}, {"made 80x24 again", 80, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAt(80, 24);
        ASSERT_TRUE(waitForText("Make the window 1 row taller to go on."));
        if (c.columns > 0) {
            term().resize(80, 25);
            ASSERT_TRUE(reachGameScreen());
            term().resize(c.columns, c.rows);
        }
        const size_t before = term().bytesReceived();
        ctrl('c');
        ASSERT_TRUE(waitForExit().has_value());
        EXPECT_EQ(shown(sizeRequests(before)), "");
        EXPECT_EQ(shown(sizeRequests()), printable(Request) + " ");
    }
}

// Where the terminal would read the request as something else, or would
// not pass it on, or where the window is large enough: nothing is asked.
TEST_F(WindowSize, NoRequestInsideTmuxOrScreenOnOtherTerminalsOrWhenLargeEnough) {
    struct Case {
        const char* what;
        int columns, rows;
        std::vector<EnvChange> env;
        const char* notice;  // a line of the notice, "" for the game itself
    };
    const Case cases[] = {
        {"tmux", 80, 24, {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
         "The tmux status line takes that row: tmux set status off gives it back."},
        {"TERM=xterm inside tmux", 80, 24, {{"TMUX", "/tmp/tmux-0/default,1,0"}},
         "The tmux status line takes that row: tmux set status off gives it back."},
        {"GNU screen", 80, 24, {{"TERM", "screen"}, {"STY", "1.pts-0.host"}},
         "Inside GNU screen its caption or hardstatus line may take a row: a taller outer"},
        {"the Linux console", 80, 24, {{"TERM", "linux"}}, "Make the window 1 row taller to go on."},
        {"vt100", 71, 22, {{"TERM", "vt100"}}, "Make the window 9 columns wider and 3 rows taller to go on."},
        {"80x25", 80, 25, {}, ""},
        {"larger", 120, 40, {{"XTERM_VERSION", "XTerm(379)"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAt(c.columns, c.rows, c.env);
        ASSERT_TRUE(waitForText(*c.notice ? c.notice : " DESCRIPTION "));
        ctrl('c');
        ASSERT_TRUE(waitForExit().has_value());
        EXPECT_EQ(shown(sizeRequests()), "");
    }
}

// Stock xterm that ignores the request: the notice says what to do there.
TEST_F(WindowSize, TheNoticeInAnXtermThatStaysSmall) {
    startAt(71, 22, {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}});
    ASSERT_TRUE(waitForText("An xterm of that size: xterm -geometry 80x25"));
    auto line = [&](int n) {
        std::string text = row(n);
        return text.erase(text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(line(1), "Tavrinel needs a terminal of 80x25; this one is 71x22.");
    EXPECT_EQ(line(2), "Make the window 9 columns wider and 3 rows taller to go on.");
    EXPECT_EQ(line(3), "An xterm of that size: xterm -geometry 80x25");
    EXPECT_EQ(line(4), "Ctrl+C quits.");
    EXPECT_EQ(line(5), "");
    ctrl('c');
    ASSERT_TRUE(waitForExit().has_value());
}

// Ctrl+Z gives the terminal back with its size, as at the end; a crash
// does the same from its prepared string.
TEST_F(WindowSize, TheSizeIsPutBackBeforeASuspendAndFromACrash) {
    startAt(80, 24);
    ASSERT_TRUE(term().waitFor([&] { return !sizeRequests().empty(); }, "the request to grow"));
    term().resize(80, 25);
    ASSERT_TRUE(reachGameScreen());
    size_t before = term().bytesReceived();
    ctrl('z');  // no shell stops it here: given back and taken again at once
    ASSERT_TRUE(term().waitFor([&] { return !sizeRequests(before).empty(); }, "the size put back"));
    EXPECT_EQ(shown(sizeRequests(before)), printable(PutBack) + " ");
    ASSERT_TRUE(term().waitFor([&] { return term().altScreen(); }, "the terminal taken again"));
    EXPECT_TRUE(waitForText("* Ann                      0"));

    startAt(80, 24);
    ASSERT_TRUE(term().waitFor([&] { return !sizeRequests().empty(); }, "the request to grow"));
    term().resize(80, 25);
    ASSERT_TRUE(reachGameScreen());
    before = term().bytesReceived();
    term().signal(SIGSEGV);
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->signaled && status->signal == SIGSEGV) << status->describe();
    EXPECT_EQ(shown(sizeRequests(before)), printable(PutBack) + " ");
}
