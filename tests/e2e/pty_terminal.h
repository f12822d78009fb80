#pragma once
// A program under test on a pseudo-terminal, with libvterm as the terminal
// (the harness the benchmark shares, tests/support/pty/pty_harness.h): keys and
// mouse presses are encoded by libvterm just as a real terminal would send
// them (in the mouse mode the program asked for), and the screen is read
// back in the game's terms. Screen positions are 1-based (column, row), as
// in the game.
//
// Every wait takes a deadline and wakes on the program's output or exit; a
// wait that runs out fails with a dump of the screen.

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "launch.h"
#include "support/pty/pty_harness.h"

constexpr int DefaultDeadlineMs = 5000;

struct TermColour {
    bool isDefault = true;  // no colour was set: the terminal's own
    int index = -1;         // palette index 0..255, or -1 for direct RGB
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const TermColour&) const = default;
};

struct TermCell {
    std::string text;  // the cell's characters as UTF-8; " " when empty
    char32_t ch = U' ';
    TermColour fg, bg;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
};

// The argv and environment of a launch, built before the terminal forks (a
// base of PtyTerminal, so that they stand before the harness starts), so
// that the child allocates nothing.
struct LaunchStrings {
    explicit LaunchStrings(const Launch& launch) { buildExecStrings(launch, execStrings); }
    ExecStrings execStrings;
};

class PtyTerminal : private LaunchStrings, public PtyHarness {
public:
    // Starts the program; throws std::runtime_error when it cannot.
    explicit PtyTerminal(const Launch& launch);

    // Takes in output until the screen shows `text` (on one row) or the
    // deadline passes.
    ::testing::AssertionResult waitForText(std::string_view text, int deadlineMs = DefaultDeadlineMs);
    // Until `done` holds after some output, or the deadline passes.
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, std::string_view what,
                                       int deadlineMs = DefaultDeadlineMs);
    // Until the program ends; reaps it and takes in its last output.
    // std::nullopt when it still runs at the deadline.
    std::optional<ExitStatus> waitForExit(int deadlineMs = DefaultDeadlineMs);

    // The screen as libvterm holds it.
    std::string row(int row) const;  // the whole row as UTF-8, trailing blanks kept
    std::string text(int column, int row, int length) const;
    std::string screenText() const;  // every row, trailing blanks cut, joined by '\n'
    TermCell cell(int column, int row) const;
    std::string dump() const;  // the screen and the modes, for failure messages

    // The modes the program has set on the terminal.
    bool altScreen() const { return altScreen_; }
    int mouseMode() const { return mouseMode_; }  // VTERM_PROP_MOUSE_*
    bool cursorVisible() const { return cursorVisible_; }

    // The bytes the terminal would send for `key` now, not sent: "\e[A" for
    // Up, "\eOA" while the program has the keypad's application mode on.
    std::string encodedKey(VTermKey key);

    // Input, encoded by libvterm and sent at once.
    void key(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
    void functionKey(int n, VTermModifier mod = VTERM_MOD_NONE);  // F1 is 1
    void unichar(char32_t c, VTermModifier mod = VTERM_MOD_NONE);
    void type(std::string_view text);  // one key per byte (ASCII)
    // A press and a release of `button` (1 left, 2 middle, 3 right) on a cell.
    // Nothing is sent while the program has not turned mouse reporting on.
    void click(int column, int row, int button = 1);
    void press(int column, int row, int button, bool pressed);
    void sendRaw(std::string_view bytes);

    void signal(int sig);

private:
    void onTermProp(VTermProp prop, const VTermValue& value) override;
    void onAnswerLost(size_t length) override;
    TermColour colour(VTermColor c, bool foreground) const;

    std::optional<ExitStatus> status_;
    bool altScreen_ = false;
    int mouseMode_ = 0;
    bool cursorVisible_ = true;
};
