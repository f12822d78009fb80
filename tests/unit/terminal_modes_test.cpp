// The bytes that set the terminal modes at start and on continuing after a
// suspend, that take them back at the end and before a suspend, and that a
// crash writes: literal strings, from the terminal's own description strings.

#include "platform/terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes the escape byte readable as \e so that expected strings can be plain literals. Other bytes
// pass unchanged, which is why the vt100 row holds a raw \x0f.
std::string shown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return out;
}

TEST(TerminalModes, AltKeysAreAskedOfXtermLikeTerminalsOnly) {
    struct Case {
        const char* term;
        bool xtermVersion;
        AltKeyMode expected;
    };
    // TERM is looked at first: screen gets None even with an xterm version present. Among the
    // xterm names, the version decides between saving the old state and merely setting and
    // resetting it.
    const Case cases[] = {
        {"xterm", true, AltKeyMode::SaveAndRestore},     {"xterm-256color", true, AltKeyMode::SaveAndRestore},
        {"xterm-256color", false, AltKeyMode::SetAndReset}, {"xterm", false, AltKeyMode::SetAndReset},
        {"screen", true, AltKeyMode::None},              {"tmux-256color", false, AltKeyMode::None},
        {"linux", false, AltKeyMode::None},              {nullptr, true, AltKeyMode::None},
    };
    for (const Case& c : cases) {
        // Building a std::string from a null pointer is undefined, so the missing TERM gets a
        // placeholder.
        SCOPED_TRACE(std::string(c.term ? c.term : "(no TERM)") + (c.xtermVersion ? " in xterm" : ""));
        EXPECT_EQ(static_cast<int>(altKeyModeFor(c.term, c.xtermVersion)), static_cast<int>(c.expected));
    }
}

TEST(TerminalModes, OnOffAndCrashBytes) {
    ModeStrings xterm;
    xterm.keypadOn = "\x1b[?1h\x1b=";
    xterm.keypadOff = "\x1b[?1l\x1b>";
    xterm.cursorNormal = "\x1b[?12l\x1b[?25h";
    xterm.attributesOff = "\x1b(B\x1b[m";
    xterm.altScreenOff = "\x1b[?1049l\x1b[23;0;0t";
    xterm.mouse = true;
    xterm.sgrMouse = true;
    xterm.altKeys = AltKeyMode::SaveAndRestore;

    // Differs from xterm in the Alt keys alone: nothing is saved at the start, and the end sends
    // 1036l where xterm itself gets 1036r.
    ModeStrings otherXterm = xterm;
    otherXterm.altKeys = AltKeyMode::SetAndReset;

    // Without SGR reports, 1006 is absent from the on and off bytes, yet the crash bytes still
    // reset it.
    ModeStrings tmux = xterm;
    tmux.sgrMouse = false;  // the older form of mouse reports
    tmux.altKeys = AltKeyMode::None;

    ModeStrings vt100;
    vt100.keypadOn = "\x1b[?1h\x1b=";
    vt100.keypadOff = "\x1b[?1l\x1b>";
    vt100.attributesOff = "\x1b[m\x0f$<2>";  // with padding, which is no byte to send
    // A null string adds no bytes, so the crash bytes of this terminal stop after the mouse
    // resets, which are sent although its mouse is off.
    vt100.altScreenOff = nullptr;

    // The off bytes undo the on bytes in reverse: Alt keys, mouse, keypad, then the cursor. The
    // crash bytes are the attributes reset, those same off bytes, resets for four mouse modes, and
    // the leaving of the alternate screen.
    struct Case {
        const char* what;
        ModeStrings strings;
        const char *on, *off, *crash;
    };
    const Case cases[] = {
        {"xterm itself", xterm, "\\e[?1h\\e=\\e[?1000h\\e[?1006h\\e[?1036s\\e[?1039s\\e[?1036h\\e[?1039h",
         "\\e[?1036r\\e[?1039r\\e[?1006l\\e[?1000l\\e[?1l\\e>\\e[?12l\\e[?25h",
         "\\e(B\\e[m\\e[?1036r\\e[?1039r\\e[?1006l\\e[?1000l\\e[?1l\\e>\\e[?12l\\e[?25h"
         "\\e[?1000l\\e[?1002l\\e[?1003l\\e[?1006l\\e[?1049l\\e[23;0;0t"},
        {"another terminal that calls itself xterm", otherXterm,
         "\\e[?1h\\e=\\e[?1000h\\e[?1006h\\e[?1036h\\e[?1039h",
         "\\e[?1036l\\e[?1039l\\e[?1006l\\e[?1000l\\e[?1l\\e>\\e[?12l\\e[?25h",
         "\\e(B\\e[m\\e[?1036l\\e[?1039l\\e[?1006l\\e[?1000l\\e[?1l\\e>\\e[?12l\\e[?25h"
         "\\e[?1000l\\e[?1002l\\e[?1003l\\e[?1006l\\e[?1049l\\e[23;0;0t"},
        {"tmux", tmux, "\\e[?1h\\e=\\e[?1000h", "\\e[?1000l\\e[?1l\\e>\\e[?12l\\e[?25h",
         "\\e(B\\e[m\\e[?1000l\\e[?1l\\e>\\e[?12l\\e[?25h\\e[?1000l\\e[?1002l\\e[?1003l\\e[?1006l"
         "\\e[?1049l\\e[23;0;0t"},
        {"vt100: no mouse, no Alt mode, no alternate screen", vt100, "\\e[?1h\\e=", "\\e[?1l\\e>",
         "\\e[m\x0f\\e[?1l\\e>\\e[?1000l\\e[?1002l\\e[?1003l\\e[?1006l"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModeBytes bytes = modeBytes(c.strings);
        EXPECT_EQ(shown(bytes.on), c.on);
        EXPECT_EQ(shown(bytes.off), c.off);
        EXPECT_EQ(shown(bytes.crash), c.crash);
    }
}

// The window too small is asked to grow, where the terminal reads the
// window operation as that: xterm and rxvt, outside tmux and screen.
TEST(TerminalModes, AWindowTooSmallIsAskedToGrowOnlyWhereThatIsUnderstood) {
    // Sizes are rows, then columns. Each side is raised on its own to at least 25 by 80, so 40 by
    // 60 asks for 40 by 80 and 20 by 132 for 25 by 132.
    struct Case {
        const char* what;
        TerminalEnvironment env;
        WindowSize now;
        const char* bytes;  // "" for no request
    };
    // The second field marks tmux and the third screen. Both are also paired with TERM=xterm,
    // because the name alone must not be enough to send the request.
    const TerminalEnvironment xterm{"xterm", false, false, true}, vte{"xterm-256color", false, false, false},
        urxvt{"rxvt-unicode-256color"}, tmux{"tmux-256color", true}, xtermInTmux{"xterm-256color", true},
        xtermInScreen{"xterm", false, true, true}, screen{"screen", false, true}, linux{"linux"},
        vt100{"vt100"}, noTerm{""};
    // A size of 0 by 0 means unknown and gives no request, whereas a single cell is a real size
    // and is asked to grow.
    const Case cases[] = {
        {"stock xterm at 80x24", xterm, {24, 80}, "\\e[8;25;80t"},
        {"VTE at 80x24", vte, {24, 80}, "\\e[8;25;80t"},
        {"a window of 71x22", vte, {22, 71}, "\\e[8;25;80t"},
        {"urxvt, only too narrow: its rows stay", urxvt, {40, 60}, "\\e[8;40;80t"},
        {"only too short: its columns stay", xterm, {20, 132}, "\\e[8;25;132t"},
        {"a single cell", xterm, {1, 1}, "\\e[8;25;80t"},
        {"80x25 is large enough", xterm, {25, 80}, ""},
        {"larger", xterm, {50, 200}, ""},
        {"tmux", tmux, {24, 80}, ""},
        {"TERM=xterm inside tmux", xtermInTmux, {24, 80}, ""},
        {"TERM=xterm inside screen", xtermInScreen, {24, 80}, ""},
        {"screen", screen, {24, 80}, ""},
        {"the Linux console", linux, {24, 80}, ""},
        {"vt100", vt100, {24, 80}, ""},
        {"no TERM", noTerm, {24, 80}, ""},
        {"no size known", xterm, {0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The decision and the bytes are separate steps: growRequest picks the size, and
        // resizeBytes turns no request into an empty string.
        EXPECT_EQ(shown(resizeBytes(growRequest(c.now, c.env))), c.bytes);
    }
}

// At the end the window gets its size back only when it grew and is still
// the size it grew to.
TEST(TerminalModes, TheSizeIsPutBackOnlyWhileTheWindowIsTheSizeItGrewTo) {
    // The old size is written only if now equals grownTo. From 22 by 71 grown to 25 by 80 and
    // still so, the bytes ask for 22 by 71; at 40 by 120 the user's choice stands.
    struct Case {
        const char* what;
        WindowSize grownFrom, grownTo, now;
        const char* bytes;
    };
    const Case cases[] = {
        {"grew as asked", {24, 80}, {25, 80}, {25, 80}, "\\e[8;24;80t"},
        {"grew from 71x22", {22, 71}, {25, 80}, {25, 80}, "\\e[8;22;71t"},
        {"did not grow", {24, 80}, {25, 80}, {24, 80}, ""},
        {"the user chose a size since", {24, 80}, {25, 80}, {40, 120}, ""},
        {"the user made it small again", {24, 80}, {25, 80}, {20, 70}, ""},
        {"never asked", {}, {}, {25, 80}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(resizeBytes(sizeToPutBack(c.grownFrom, c.grownTo, c.now))), c.bytes);
    }
}

}  // namespace
