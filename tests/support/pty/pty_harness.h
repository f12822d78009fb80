#pragma once
// A program on a pseudo-terminal with libvterm as its terminal, shared by the
// end-to-end tests (tests/e2e/pty_terminal.h) and the benchmark
// (bench/pty_session.h): every byte the program writes is kept, stamped with
// the time it was read and fed to libvterm, and whatever libvterm answers
// goes back to the program. Positions are 0-based, as libvterm counts.
//
// Every wait is bounded by the caller's time and wakes on the program's
// output (or its end); none spins.

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/pty/child_wait.h"

class PtyHarness {
public:
    // Opens a terminal of columns x rows and forks; the child, with the
    // terminal's side as its controlling terminal and standard streams,
    // runs `inChild`, which must exec or _exit. Throws std::runtime_error
    // when the terminal or the child cannot be made.
    PtyHarness(int columns, int rows, const std::function<void()>& inChild);
    virtual ~PtyHarness();  // kills the program if it still runs
    PtyHarness(const PtyHarness&) = delete;
    PtyHarness& operator=(const PtyHarness&) = delete;

    pid_t pid() const { return pid_; }
    // Just before the fork.
    Clock::time_point startTime() const { return start_; }

    // Waits up to timeoutMs for output and takes in all that has arrived.
    // True when any byte came. Once the terminal is closed it only waits out
    // the time.
    bool pump(int timeoutMs);
    // Takes in what has arrived, without waiting.
    void readAvailable();
    // Writes all of `bytes` to the program, taking in its output meanwhile
    // (a program blocked on a full terminal reads no more); false when that
    // could not be done by the deadline. A hung-up terminal takes nothing,
    // which is no failure.
    bool writeAll(std::string_view bytes, Clock::time_point deadline);

    // Until the program ends or the deadline; reaps it and takes in its last
    // output (until the terminal is closed, or a second when a child of it
    // keeps it open). Its wait status, or nothing while it still runs.
    std::optional<int> waitForExit(Clock::time_point deadline);
    bool running() const { return pid_ > 0 && !waitStatus_; }
    // True once every holder of the terminal's side has closed it, or it
    // was hung up.
    bool closed() const { return master_ < 0 || eof_; }

    // Every byte the program wrote, in order, and when the last one came.
    const std::string& output() const { return output_; }
    size_t bytesReceived() const { return output_.size(); }
    Clock::time_point lastByteTime() const { return lastByte_; }

    // The screen as libvterm holds it.
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    VTermScreenCell rawCell(int row, int column) const;
    // A cell's characters as UTF-8: " " for an empty cell, "" for the right
    // half of a wide glyph.
    std::string cellText(int row, int column) const;
    std::string rowText(int row) const;  // the whole row, trailing blanks kept
    bool screenContains(std::string_view text) const;
    VTermPos cursor() const;
    // The colour as RGB, whatever libvterm holds it as.
    VTermColor rgb(VTermColor colour) const;

    // The line discipline as the program found it.
    const termios& initialTermios() const { return initialTermios_; }
    termios currentTermios() const;

    // Keys and mouse as libvterm encodes them (in the modes the program set),
    // sent at once.
    VTerm* vterm() { return vt_; }
    void flushAnswers();

    // Gives the terminal a new size, as when its window is resized: the
    // program gets SIGWINCH and finds the size in the terminal's records.
    void resize(int columns, int rows);
    // Closes the terminal side, as when a terminal window is closed.
    void hangUp();

protected:
    // libvterm's report of a mode the program set.
    virtual void onTermProp(VTermProp, const VTermValue&) {}
    // An answer of libvterm (a status report) that could not be sent.
    virtual void onAnswerLost(size_t) {}

private:
    static int onSetTermProp(VTermProp prop, VTermValue* val, void* user);

    pid_t pid_ = -1;
    std::optional<int> waitStatus_;
    int master_ = -1;
    bool eof_ = false;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    std::string output_;
    std::string heldBack_;  // an unfinished private mode sequence
    termios initialTermios_{};
    int columns_ = 80;
    int rows_ = 25;
    Clock::time_point start_{};
    Clock::time_point lastByte_{};
};

// Rewrites each private mode sequence with several modes ("\e[?1006;1000h")
// as one sequence per mode, which libvterm needs: it acts on the first mode
// only. An unfinished sequence at the end of `bytes` is moved to `heldBack`
// (which is taken first) to wait for the rest.
std::string splitPrivateModes(std::string& heldBack, std::string_view bytes);

// "\x1b[?1049h" shown readably: ESC as "\e", other control bytes as \xNN.
std::string printable(std::string_view bytes);
