#pragma once
// A program run on a pseudo-terminal with libvterm as its terminal, for
// measuring, on the harness the end-to-end tests share
// (tests/support/pty/pty_harness.h): every byte it writes is counted, stamped
// with the time it was read and fed to libvterm, so that the screen can be
// read back and compared before and after an input.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty/pty_harness.h"

using BenchClock = std::chrono::steady_clock;
using TimePoint = BenchClock::time_point;

inline double msBetween(TimePoint from, TimePoint to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct LaunchSpec {
    std::string program;
    std::vector<std::string> args;  // argv[1] onwards
    std::string cwd;
    std::vector<std::string> env;  // the whole environment, "NAME=value"
    int columns = 80;
    int rows = 25;
};

// The look of one cell as the terminal holds it, enough to price sending it.
struct Pen {
    // Colours: -1 the terminal's default, 0..255 a palette index, or
    // 0x1000000 | rgb for a direct colour.
    int32_t fg = -1;
    int32_t bg = -1;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

struct ScreenCell {
    std::string text = " ";  // UTF-8; an erased cell reads as one blank
    Pen pen;
    bool operator==(const ScreenCell&) const = default;
};

struct ScreenShot {
    int columns = 0;
    int rows = 0;
    std::vector<ScreenCell> cells;  // row-major
    int cursorRow = 0;              // 0-based
    int cursorColumn = 0;
    const ScreenCell& at(int row, int column) const { return cells[static_cast<size_t>(row * columns + column)]; }
};

// What the child execs, built before the fork (a base of PtySession, so that
// it stands before the harness starts): the child allocates nothing.
struct SessionExec {
    explicit SessionExec(const LaunchSpec& launch);
    std::vector<std::string> argvStrings, envStrings;
    std::vector<char*> argv, envp;
    std::string cwd;
};

class PtySession : private SessionExec, public PtyHarness {
public:
    // Starts the program; throws std::runtime_error when it cannot. The
    // start time is taken just before the fork.
    explicit PtySession(const LaunchSpec& launch);

    // Takes in output until `text` shows on some row; false at the deadline.
    bool waitForText(std::string_view text, int deadlineMs);
    // Takes in output until none has come for quietMs since `since` or since
    // the last byte, whichever is later; false when the deadline passes
    // first.
    bool settle(TimePoint since, int quietMs, int deadlineMs);
    // Takes in output until the moment `until`.
    void pumpUntil(TimePoint until);

    // Writes bytes to the program as typed keys; returns when they were sent.
    TimePoint send(std::string_view bytes);

    // Until the program ends (reaped) or the deadline; false if it still runs.
    bool waitForExit(int deadlineMs);

    std::string row(int row) const { return rowText(row); }  // 0-based, as UTF-8
    ScreenShot shot() const;
};
