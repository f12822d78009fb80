/*
 * Runs a program on a pseudo-terminal and lets a caller type to it, wait for its screen and copy
 * that screen. The argument and environment arrays are built first, then the child changes folder
 * and executes the program. Each wait loops over pump until its own condition or deadline is met.
 */
#include "pty_session.h"

#include <unistd.h>

#include <algorithm>

namespace {

int32_t colourCode(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    // The bit above the 24 colour bits keeps RGB apart from palette indexes: RGB black gives
    // 0x1000000, not index 0.
    return 0x1000000 | (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

// Milliseconds until `deadline`, rounded up, so that a wait never ends
// before it and never spins on a wait of none.
int msLeft(TimePoint deadline) {
    double left = msBetween(BenchClock::now(), deadline);
    return left <= 0 ? 0 : static_cast<int>(left) + 1;
}

// How long a key may take to be written to the program.
constexpr int SendDeadlineMs = 5000;

}  // namespace

SessionExec::SessionExec(const LaunchSpec& launch) : envStrings(launch.env), cwd(launch.cwd) {
    argvStrings.push_back(launch.program);
    argvStrings.insert(argvStrings.end(), launch.args.begin(), launch.args.end());
    // These pointers go into the strings themselves, so argvStrings must be complete by now:
    // growing it later could move the characters and leave argv dangling.
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
}

PtySession::PtySession(const LaunchSpec& launch)
    : SessionExec(launch), PtyHarness(launch.columns, launch.rows, [this] {
          // Exit code 127 ends the child when the folder or program cannot be used; _exit skips
          // the exit handlers copied from the parent.
          if (chdir(cwd.c_str()) != 0) _exit(127);
          execve(argv[0], argv.data(), envp.data());
          _exit(127);
      }) {}

void PtySession::pumpUntil(TimePoint until) {
    while (BenchClock::now() < until) pump(msLeft(until));
}

bool PtySession::waitForText(std::string_view text, int deadlineMs) {
    TimePoint deadline = BenchClock::now() + std::chrono::milliseconds(deadlineMs);
    // The screen is checked before the deadline, so text already showing succeeds even with a
    // deadline of 0.
    while (!screenContains(text)) {
        if (BenchClock::now() >= deadline || closed()) return false;
        pump(msLeft(deadline));
    }
    return true;
}

bool PtySession::settle(TimePoint since, int quietMs, int deadlineMs) {
    TimePoint deadline = BenchClock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
        // Each new byte restarts the quiet time: with quietMs 50, a byte 30 ms after since moves
        // the end to 80 ms. A silent program settles at 50.
        TimePoint quietEnd = std::max(since, lastByteTime()) + std::chrono::milliseconds(quietMs);
        TimePoint now = BenchClock::now();
        if (now >= quietEnd) return true;
        if (now >= deadline) return false;
        pump(msLeft(std::min(quietEnd, deadline)));
    }
}

TimePoint PtySession::send(std::string_view bytes) {
    writeAll(bytes, deadlineIn(SendDeadlineMs));
    // Taken after the write, so reply times exclude the writing.
    return BenchClock::now();
}

bool PtySession::waitForExit(int deadlineMs) { return PtyHarness::waitForExit(deadlineIn(deadlineMs)).has_value(); }

ScreenShot PtySession::shot() const {
    ScreenShot s;
    s.columns = columns();
    s.rows = rows();
    s.cells.resize(static_cast<size_t>(s.columns * s.rows));
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.columns; ++c) {
            const VTermScreenCell cell = rawCell(r, c);
            ScreenCell& out = s.cells[static_cast<size_t>(r * s.columns + c)];
            out.text = cellText(r, c);
            out.pen.fg = colourCode(cell.fg, true);
            out.pen.bg = colourCode(cell.bg, false);
            out.pen.bold = cell.attrs.bold != 0;
            out.pen.underline = cell.attrs.underline != 0;
            out.pen.italic = cell.attrs.italic != 0;
            out.pen.blink = cell.attrs.blink != 0;
            out.pen.reverse = cell.attrs.reverse != 0;
        }
    }
    VTermPos position = cursor();
    s.cursorRow = position.row;
    s.cursorColumn = position.col;
    return s;
}
