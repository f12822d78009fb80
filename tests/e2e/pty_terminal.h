#pragma once
// A program under test on a pseudo-terminal, with libvterm as the terminal:
// everything the program writes is fed to libvterm, whatever libvterm answers
// goes back to the program, and keys and mouse presses are encoded by
// libvterm just as a real terminal would send them (in the mouse mode the
// program asked for). Screen positions are 1-based (column, row), as in the
// game.
//
// Every wait takes a deadline and wakes on the program's output or exit; a
// wait that runs out fails with a dump of the screen.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "launch.h"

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

class PtyTerminal {
public:
    // Starts the program; throws std::runtime_error when it cannot.
    explicit PtyTerminal(const Launch& launch);
    ~PtyTerminal();  // kills the program if it still runs
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    pid_t pid() const { return pid_; }

    // Waits up to timeoutMs for output and takes in all that has arrived.
    // Returns true when any byte came.
    bool pump(int timeoutMs);

    // Takes in output until the screen shows `text` (on one row) or the
    // deadline passes.
    ::testing::AssertionResult waitForText(std::string_view text, int deadlineMs = DefaultDeadlineMs);
    // Until `done` holds after some output, or the deadline passes.
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, std::string_view what,
                                       int deadlineMs = DefaultDeadlineMs);
    // Until the program ends; reaps it and takes in its last output.
    // std::nullopt when it still runs at the deadline.
    std::optional<ExitStatus> waitForExit(int deadlineMs = DefaultDeadlineMs);
    bool running() const { return !status_.has_value(); }

    // The screen as libvterm holds it.
    std::string row(int row) const;  // the whole row as UTF-8, trailing blanks kept
    std::string text(int column, int row, int length) const;
    std::string screenText() const;  // every row, trailing blanks cut, joined by '\n'
    bool screenContains(std::string_view text) const;
    TermCell cell(int column, int row) const;
    std::string dump() const;  // the screen and the modes, for failure messages
    VTermPos cursor() const;   // 0-based, as libvterm counts

    // The modes the program has set on the terminal.
    bool altScreen() const { return altScreen_; }
    int mouseMode() const { return mouseMode_; }  // VTERM_PROP_MOUSE_*
    bool cursorVisible() const { return cursorVisible_; }

    // The line discipline: as the terminal was found, and as it is now.
    const termios& initialTermios() const { return initialTermios_; }
    termios currentTermios() const;

    // Every byte the program wrote, in order.
    const std::string& output() const { return output_; }
    size_t bytesReceived() const { return output_.size(); }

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
    // Closes the terminal side, as when a terminal window is closed.
    void hangUp();
    // Gives the terminal a new size, as when its window is resized: the
    // program gets SIGWINCH and finds the size in the terminal's records.
    void resize(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }

private:
    static int onSetTermProp(VTermProp prop, VTermValue* val, void* user);
    void readAvailable();
    void feed(const char* bytes, size_t length);
    void flushAnswers();
    void writeAll(const char* bytes, size_t length);
    TermColour colour(VTermColor c, bool foreground) const;

    pid_t pid_ = -1;
    int master_ = -1;
    bool eof_ = false;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    std::optional<ExitStatus> status_;
    std::string output_;
    std::string heldBack_;  // an unfinished private mode sequence
    termios initialTermios_{};
    int columns_ = 80;
    int rows_ = 25;
    bool altScreen_ = false;
    int mouseMode_ = 0;
    bool cursorVisible_ = true;
};

// Rewrites each private mode sequence with several modes ("\e[?1006;1000h")
// as one sequence per mode, which libvterm needs: it acts on the first mode
// only. An unfinished sequence at the end of `bytes` is moved to `heldBack`
// (which is taken first) to wait for the rest.
std::string splitPrivateModes(std::string& heldBack, std::string_view bytes);

// "\x1b[?1049h" shown readably: ESC as "\e", other control bytes as \xNN.
std::string printable(std::string_view bytes);
