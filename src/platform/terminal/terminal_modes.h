#pragma once
// The bytes that set and take back the terminal modes the game uses beside
// what curses sets itself: the keypad's application mode, mouse reports
// (each mode in a sequence of its own), Alt sent as Escape, and the
// window's size, asked to grow where it is too small. Pure: the strings of
// the terminal's description and the environment are passed in, so that
// the bytes sent at start, at the end, on continuing after a suspend and
// from a crash are tested as they stand.

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/screen.h"

// What the environment says of the terminal the game talks to.
struct TerminalEnvironment {
    std::string term;           // TERM
    bool tmux = false;          // TMUX set: inside tmux
    bool screen = false;        // STY set: inside GNU screen
    bool xtermVersion = false;  // XTERM_VERSION set (inherited inside tmux and screen)
};

// A terminal's size in cells; 0 rows for none.
struct WindowSize {
    int rows = 0;
    int columns = 0;
    bool none() const { return rows <= 0 || columns <= 0; }
    bool operator==(const WindowSize&) const = default;
};

// The size to ask a terminal of size `now` to grow to with the window
// operation CSI 8 ; rows ; columns t: at least 80x25, never smaller than
// it is in either direction (and never 0, which xterm reads as the whole
// display). None when it is large enough, and none but where TERM begins
// with xterm or rxvt outside tmux and GNU screen: a DEC terminal reads CSI
// Pn t as something else, and a multiplexer does not pass it on.
inline WindowSize growRequest(WindowSize now, const TerminalEnvironment& env) {
    if (now.none() || (now.rows >= ScreenRows && now.columns >= ScreenColumns)) return {};
    const bool xtermLike = env.term.rfind("xterm", 0) == 0 || env.term.rfind("rxvt", 0) == 0;
    if (!xtermLike || env.tmux || env.screen) return {};
    return {std::max(now.rows, ScreenRows), std::max(now.columns, ScreenColumns)};
}

// The window operation that asks for `size`; empty for none.
inline std::string resizeBytes(WindowSize size) {
    if (size.none()) return {};
    return "\033[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

// The size to put back at the end (and before a suspend, and from a crash)
// after the window was asked to grow from `grownFrom` to `grownTo`: the
// size it had, when it is now the size it grew to. A window that did not
// grow, or that the user has given another size since, stays as it is.
inline WindowSize sizeToPutBack(WindowSize grownFrom, WindowSize grownTo, WindowSize now) {
    if (grownFrom.none() || grownTo.none() || grownFrom == grownTo || !(now == grownTo)) return {};
    return grownFrom;
}

// How Alt+key is asked for.
enum class AltKeyMode : unsigned char {
    None,           // not an xterm-like terminal: nothing is sent
    SetAndReset,    // set at start, reset at the end
    SaveAndRestore  // xterm itself: its own setting is saved at start and put back
};

// xterm sends Alt+key as an 8-bit character unless it is asked to send
// Escape first (modes 1036, metaSendsEscape, and 1039, altSendsEscape). The
// terminals that call themselves xterm are asked; xterm itself (which sets
// XTERM_VERSION) can save its setting and put it back, the others, which
// ignore the request or know no saving, get the mode reset at the end.
inline AltKeyMode altKeyModeFor(const char* term, bool xtermVersionSet) {
    if (term == nullptr || std::strncmp(term, "xterm", 5) != 0) return AltKeyMode::None;
    return xtermVersionSet ? AltKeyMode::SaveAndRestore : AltKeyMode::SetAndReset;
}

// What the modes are built from: strings of the terminal's description
// (nullptr where it has none) and the choices made at start.
struct ModeStrings {
    const char* keypadOn = nullptr;       // smkx
    const char* keypadOff = nullptr;      // rmkx
    const char* cursorNormal = nullptr;   // cnorm
    const char* attributesOff = nullptr;  // sgr0
    const char* altScreenOff = nullptr;   // rmcup
    bool mouse = false;     // mouse reports come as escape sequences
    bool sgrMouse = false;  // in the SGR form (mode 1006) as well
    AltKeyMode altKeys = AltKeyMode::None;
};

struct ModeBytes {
    std::string on;     // at start and on continuing after a suspend
    std::string off;    // at the end and before a suspend
    std::string crash;  // from a crash: off, and what curses would have done
};

// Appends a terminfo string without its padding ("$<5>"), which only the
// curses output routines understand.
inline void appendTerminfo(std::string& out, const char* text) {
    if (text == nullptr) return;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            if (const char* end = std::strchr(p, '>')) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
}

inline ModeBytes modeBytes(const ModeStrings& s) {
    ModeBytes b;
    appendTerminfo(b.on, s.keypadOn);
    if (s.mouse) {
        b.on += "\033[?1000h";
        if (s.sgrMouse) b.on += "\033[?1006h";
    }
    switch (s.altKeys) {
    case AltKeyMode::SaveAndRestore:
        b.on += "\033[?1036s\033[?1039s\033[?1036h\033[?1039h";
        b.off += "\033[?1036r\033[?1039r";
        break;
    case AltKeyMode::SetAndReset:
        b.on += "\033[?1036h\033[?1039h";
        b.off += "\033[?1036l\033[?1039l";
        break;
    case AltKeyMode::None: break;
    }
    if (s.mouse) {
        if (s.sgrMouse) b.off += "\033[?1006l";
        b.off += "\033[?1000l";
    }
    appendTerminfo(b.off, s.keypadOff);
    appendTerminfo(b.off, s.cursorNormal);

    appendTerminfo(b.crash, s.attributesOff);
    b.crash += b.off;
    // Every mouse mode curses may have chosen for this terminal.
    b.crash += "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
    appendTerminfo(b.crash, s.altScreenOff);
    return b;
}
