// The harness itself, against small shell programs: what the game tests read
// back and send must be what the program wrote and what a terminal sends.

#include <gtest/gtest.h>

#include "pty_terminal.h"
#include "scratch_dir.h"

namespace {

// Runs the script through /bin/sh -c. The other Launch fields keep their defaults, so a test that
// needs another environment or terminal size sets env, columns and rows on the returned value
// before it builds the PtyTerminal.
Launch shell(const std::string& script, const std::string& cwd = ".") {
    Launch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", script};
    launch.cwd = cwd;
    return launch;
}

// A program that prints READY, then the hex of the next `count` bytes it
// reads in raw mode, then DONE.
Launch byteReader(int count, const std::string& setup = "") {
    // Raw mode comes before READY, so bytes sent after READY are neither echoed, translated nor
    // held until a newline. dd ends after exactly count bytes, and tr turns od's line breaks into
    // single blanks: two bytes show as "READY 61 5a DONE". The longest case, 20 bytes, makes 70
    // characters and still fits a row of 80. The setup text is part of printf's format, which is
    // what turns its \033 into an escape byte.
    return shell("stty raw -echo; printf '" + setup + "READY'; dd bs=1 count=" + std::to_string(count) +
                 " 2>/dev/null | od -An -tx1 | tr -s ' \\n' '  '; printf DONE");
}

}  // namespace

TEST(PtyHarness, ReadsBackCharactersAndAttributes) {
    struct Case {
        const char* sgr;
        int fgIndex;  // -1: direct colour or default
        int bgIndex;
        bool fgDefault, bold, blink, reverse;
    };
    const Case cases[] = {
        {"", -1, -1, true, false, false, false},
        {"\\033[31m", 1, -1, false, false, false, false},
        {"\\033[94;42m", 12, 2, false, false, false, false},
        {"\\033[38;5;196;48;5;17m", 196, 17, false, false, false, false},
        {"\\033[1;5;7m", -1, -1, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sgr);
        // Puts X at row 3, column 5, then resets the attributes and writes the octal bytes E2 94
        // 80, the UTF-8 form of U+2500. The sleep keeps the program alive while its cells are
        // read.
        PtyTerminal t(shell(std::string("printf '\\033[3;5H") + c.sgr + "X\\033[0m\\342\\224\\200'; sleep 5"));
        ASSERT_TRUE(t.waitForText("X"));
        ASSERT_TRUE(t.waitForText("\u2500"));
        TermCell x = t.cell(5, 3);
        EXPECT_EQ(x.text, "X");
        EXPECT_EQ(x.fg.isDefault, c.fgDefault);
        // An index of -1 in the table means the index goes unchecked. For the text colour
        // fgDefault still tells default from set; nothing is asserted about such a background.
        if (c.fgIndex >= 0) {
            EXPECT_EQ(x.fg.index, c.fgIndex);
        }
        if (c.bgIndex >= 0) {
            EXPECT_EQ(x.bg.index, c.bgIndex);
        }
        EXPECT_EQ(x.bold, c.bold);
        EXPECT_EQ(x.blink, c.blink);
        EXPECT_EQ(x.reverse, c.reverse);
        // The cell right after the reset must be plain again, which shows that attributes are kept
        // for each cell and do not leak from X.
        TermCell line = t.cell(6, 3);
        EXPECT_EQ(line.ch, U'\u2500');
        EXPECT_TRUE(line.fg.isDefault);
        EXPECT_FALSE(line.bold);
        EXPECT_EQ(t.text(1, 3, 6), "    X\u2500");
    }
}

TEST(PtyHarness, DirectColourKeepsItsRgb) {
    PtyTerminal t(shell("printf '\\033[38;2;10;20;30mQ'; sleep 5"));
    ASSERT_TRUE(t.waitForText("Q"));
    TermColour fg = t.cell(1, 1).fg;
    // A colour given as RGB has no palette index, so index is -1 and only the three components
    // identify it.
    EXPECT_EQ(fg.index, -1);
    EXPECT_EQ((std::vector<int>{fg.red, fg.green, fg.blue}), (std::vector<int>{10, 20, 30}));
}

TEST(PtyHarness, GivesAControlledEnvironmentDirectoryAndSize) {
    ScratchDir dir;
    // ${TERM-unset} prints "unset" only when the variable is absent, not when it is empty, so the
    // second case proves that nullopt removes TERM. The first case passes no changes, so its
    // values are the harness's own defaults.
    const std::string script =
        "printf '%s|%s|%s|%s|%s|%s|' \"${TERM-unset}\" \"$LANG\" \"${ESCDELAY-unset}\" \"$TAVRINEL_SOUND\" "
        "\"$TAVRINEL_CAPTIONS\" \"$(pwd)\"; stty size; sleep 5";
    struct Case {
        std::vector<EnvChange> env;
        int columns, rows;
        std::string expected;
    };
    const Case cases[] = {
        {{}, 80, 25, "xterm-256color|C.UTF-8|unset|off|off|" + dir.path() + "|"},
        {{{"TERM", std::nullopt}, {"ESCDELAY", "9"}}, 100, 30, "unset|C.UTF-8|9|off|off|" + dir.path() + "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Launch launch = shell(script, dir.path());
        launch.env = c.env;
        launch.columns = c.columns;
        launch.rows = c.rows;
        PtyTerminal t(launch);
        ASSERT_TRUE(t.waitForText(c.expected));
        // stty size prints rows before columns, so the first case waits for "25 80".
        EXPECT_TRUE(t.waitForText(std::to_string(c.rows) + " " + std::to_string(c.columns)));
    }
}

TEST(PtyHarness, ReportsHowTheProgramEnded) {
    struct Case {
        const char* script;
        bool exited;
        int codeOrSignal;
        // The status a shell would report: the exit code itself, or 128 plus the signal, as in 128
        // + 15 = 143 for SIGTERM and 128 + 11 = 139 for SIGSEGV.
        int shellStatus;
    };
    const Case cases[] = {
        {"exit 0", true, 0, 0},
        {"exit 4", true, 4, 4},
        {"kill -TERM $$", false, SIGTERM, 143},
        {"kill -SEGV $$", false, SIGSEGV, 139},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PtyTerminal t(shell(c.script));
        std::optional<ExitStatus> status = t.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->exited, c.exited);
        EXPECT_EQ(c.exited ? status->code : status->signal, c.codeOrSignal);
        EXPECT_EQ(status->shellStatus(), c.shellStatus);
        EXPECT_FALSE(t.running());
    }
}

TEST(PtyHarness, KeepsTheLastOutputOfAProgramThatEnds) {
    PtyTerminal t(shell("printf 'last words'; exit 2"));
    // No wait for the text comes first: waitForExit itself has to take in what the program wrote
    // just before it ended, here 10 bytes.
    ASSERT_TRUE(t.waitForExit().has_value());
    EXPECT_TRUE(t.screenContains("last words"));
    EXPECT_EQ(t.output(), "last words");
    EXPECT_EQ(t.bytesReceived(), 10u);
}

TEST(PtyHarness, SendsKeysAsATerminalDoes) {
    struct Case {
        const char* what;
        std::function<void(PtyTerminal&)> send;
        // Must equal the number of bytes the keys produce. If it is larger, dd keeps waiting and
        // DONE does not come; if smaller, the hex is cut short.
        int count;
        const char* hex;
    };
    // Alt puts an escape byte before the character, and Ctrl keeps its low five bits: 's' is 0x73,
    // which gives 0x13. Raw mode also stops the terminal line from taking that byte as flow
    // control.
    const Case cases[] = {
        {"letters", [](PtyTerminal& t) { t.type("aZ"); }, 2, "61 5a"},
        {"Alt+q", [](PtyTerminal& t) { t.unichar('q', VTERM_MOD_ALT); }, 2, "1b 71"},
        {"Ctrl+S", [](PtyTerminal& t) { t.unichar('s', VTERM_MOD_CTRL); }, 1, "13"},
        {"Enter, Escape, Backspace",
         [](PtyTerminal& t) {
             t.key(VTERM_KEY_ENTER);
             t.key(VTERM_KEY_ESCAPE);
             t.key(VTERM_KEY_BACKSPACE);
         },
         3, "0d 1b 7f"},
        {"F1", [](PtyTerminal& t) { t.functionKey(1); }, 3, "1b 4f 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyTerminal t(byteReader(c.count));
        ASSERT_TRUE(t.waitForText("READY"));
        c.send(t);
        ASSERT_TRUE(t.waitForText("DONE"));
        EXPECT_TRUE(t.screenContains(std::string("READY ") + c.hex + " DONE")) << t.dump();
    }
}

TEST(PtyHarness, EncodesClicksInTheModeTheProgramAsked) {
    struct Case {
        const char* modes;  // what the program writes before READY
        int column, row, button;
        int count;
        const char* hex;
    };
    // Each click sends a press and a release, hence 2 x 10 and 2 x 6 bytes. In both forms buttons
    // count from 0 on the wire: button 3 is sent as 2, so the older form gives 32 + 2 = 0x22, then
    // 32 + 80 = 0x70 and 32 + 25 = 0x39.
    const Case cases[] = {
        // SGR: "\e[<0;10;5M" then "\e[<0;10;5m".
        {"\\033[?1000h\\033[?1006h", 10, 5, 1, 20,
         "1b 5b 3c 30 3b 31 30 3b 35 4d 1b 5b 3c 30 3b 31 30 3b 35 6d"},
        // The older form: "\e[M" + 32 + button, 32 + column, 32 + row; the
        // release reports button 3.
        {"\\033[?1000h", 80, 25, 3, 12, "1b 5b 4d 22 70 39 1b 5b 4d 23 70 39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes);
        PtyTerminal t(byteReader(c.count, c.modes));
        // The modes are written ahead of READY, so once it shows the terminal has already handled
        // them and the click is encoded accordingly.
        ASSERT_TRUE(t.waitForText("READY"));
        EXPECT_NE(t.mouseMode(), 0);
        t.click(c.column, c.row, c.button);
        ASSERT_TRUE(t.waitForText("DONE"));
        EXPECT_TRUE(t.screenContains(std::string("READY ") + c.hex + " DONE")) << t.dump();
    }
}

TEST(PtyHarness, SendsNoClickWhileTheProgramHasNotAskedForThem) {
    // One byte is enough to tell: had the click sent anything, the reader would have taken its
    // first byte instead of the 6b of 'k'.
    PtyTerminal t(byteReader(1));
    ASSERT_TRUE(t.waitForText("READY"));
    EXPECT_EQ(t.mouseMode(), 0);
    t.click(3, 3);
    t.type("k");
    ASSERT_TRUE(t.waitForText("DONE"));
    EXPECT_TRUE(t.screenContains("READY 6b DONE")) << t.dump();
}

TEST(PtyHarness, TracksTheModesAProgramSets) {
    // The read holds the program between setting and resetting its modes until Enter arrives, so
    // both states can be checked. ON is printed last, after the modes it vouches for.
    PtyTerminal t(shell("printf '\\033[?1049h\\033[?25l\\033[?1002hON'; read x; printf '\\033[?1049l\\033[?25h\\033[?1002l'"));
    ASSERT_TRUE(t.waitForText("ON"));
    EXPECT_TRUE(t.altScreen());
    EXPECT_FALSE(t.cursorVisible());
    EXPECT_EQ(t.mouseMode(), VTERM_PROP_MOUSE_DRAG);
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.waitForExit().has_value());
    EXPECT_FALSE(t.altScreen());
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_EQ(t.mouseMode(), VTERM_PROP_MOUSE_NONE);
}

TEST(PtyHarness, SplitsPrivateModeSequencesForLibvterm) {
    struct Case {
        std::vector<std::string> chunks;
        std::string expected;
    };
    // A sequence that sets or resets several private modes becomes one sequence for each mode, in
    // the same order. One cut off at the end of a chunk is held back and joined to the next.
    // Others pass unchanged, even with two parameters, such as the cursor move or the query ending
    // in $p.
    const Case cases[] = {
        {{"a\x1b[?1006;1000hb"}, "a\x1b[?1006h\x1b[?1000hb"},
        {{"x\x1b[?10", "06;1000l"}, "x\x1b[?1006l\x1b[?1000l"},
        {{"\x1b", "[", "?25l"}, "\x1b[?25l"},
        {{"\x1b[?1049h\x1b[1;2H\x1b(B"}, "\x1b[?1049h\x1b[1;2H\x1b(B"},
        {{"\x1b[?1;2$p", "z"}, "\x1b[?1;2$pz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.expected));
        // Lives across the chunks of a case, since it carries the unfinished sequence from one
        // call to the next; it must be empty once the last chunk completes it.
        std::string heldBack, out;
        for (const std::string& chunk : c.chunks) out += splitPrivateModes(heldBack, chunk);
        EXPECT_EQ(printable(out), printable(c.expected));
        EXPECT_EQ(heldBack, "");
    }
}

TEST(PtyHarness, AWaitThatRunsOutFailsWithTheScreen) {
    // The sleep outlasts both short deadlines, 300 and 100 ms, so the waits run out while the
    // program is still running.
    PtyTerminal t(shell("printf 'on screen'; sleep 5"));
    ::testing::AssertionResult result = t.waitForText("never shown", 300);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(" 1|on screen"), std::string::npos) << result.message();
    EXPECT_FALSE(t.waitForExit(100).has_value());
    EXPECT_TRUE(t.running());
}
