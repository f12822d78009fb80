/*
 * Runs a program on a pseudo-terminal and feeds all it writes to libvterm, so that its screen can
 * be read as cells. There is no thread: output is taken in only while a caller is inside pump() or
 * one of the waits built on it. Each read adds to the collected output, notes the time, updates
 * the screen and sends back the terminal's answers. The waits then judge by the screen or by the
 * time of the last byte.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/utf8.h"

namespace {

// Blocks until the terminal can take more bytes (the program on the other
// side reads slowly), instead of trying again at once.
void waitWritable(int fd) {
    struct pollfd out = {fd, POLLOUT, 0};
    // Gives up after 100 ms, and the caller's loop then tries the write again.
    poll(&out, 1, 100);
}

int32_t colourCode(const VTermColor& c, bool foreground) {
    // The default is tested first because a default colour also carries an ordinary colour value.
    // The bit above the RGB value keeps it apart from the palette: RGB 0, 0, 5 becomes 0x1000005,
    // while palette entry 5 stays 5.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return 0x1000000 | (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

int msLeft(TimePoint deadline) {
    double left = msBetween(BenchClock::now(), deadline);
    // Rounded up: with 0.4 ms left a timeout of 0 would make the callers spin until the deadline.
    return left <= 0 ? 0 : static_cast<int>(left) + 1;
}

}  // namespace

PtySession::PtySession(const LaunchSpec& launch) : columns_(launch.columns), rows_(launch.rows) {
    // Everything the child needs is built before the fork.
    std::vector<std::string> argvStrings;
    argvStrings.push_back(launch.program);
    argvStrings.insert(argvStrings.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv, envp;
    // The pointers lead into the strings, so the list must be complete before they are taken:
    // adding to it could move them.
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = launch.env;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");

    // The last byte starts out equal to the start, so settle() has a time to count from before any
    // output arrives.
    start_ = BenchClock::now();
    lastByte_ = start_;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(master_);
        if (login_tty(slave) != 0) _exit(127);
        if (chdir(launch.cwd.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve fails. _exit skips the parent's exit handlers and buffered
        // output, which the child holds copies of.
        _exit(127);
    }
    // While the parent kept this end open, reading would never report that the program had closed
    // the terminal.
    close(slave);
    // readAvailable() reads until nothing is left, which only ends if an empty terminal gives
    // EAGAIN instead of blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    // This frees the screen as well, which belongs to the terminal.
    if (vt_) vterm_free(vt_);
}

void PtySession::readAvailable() {
    if (eof_) return;
    char buffer[16384];
    for (;;) {
        ssize_t count = read(master_, buffer, sizeof buffer);
        if (count > 0) {
            lastByte_ = BenchClock::now();
            output_.append(buffer, static_cast<size_t>(count));
            vterm_input_write(vt_, buffer, static_cast<size_t>(count));
            // Answered after each block, since a program that has asked for the terminal's status
            // may write nothing more until it hears back.
            flushAnswers();
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) return;
        eof_ = true;  // EIO: every descriptor of the terminal side is closed
        return;
    }
}

// Whatever the terminal answers (to a status query) goes back to the program.
void PtySession::flushAnswers() {
    char answer[1024];
    size_t length;
    while ((length = vterm_output_read(vt_, answer, sizeof answer)) > 0) {
        size_t done = 0;
        while (done < length) {
            ssize_t n = write(master_, answer + done, length - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                waitWritable(master_);
            } else if (n < 0 && errno != EINTR) {
                return;
            }
        }
    }
}

void PtySession::pump(int timeoutMs) {
    if (eof_) {
        // There is nothing left to poll, so a short sleep keeps the callers' loops from spinning
        // until their deadline.
        if (timeoutMs > 0) usleep(static_cast<useconds_t>(std::min(timeoutMs, 50)) * 1000);
        return;
    }
    pollfd fd = {master_, POLLIN, 0};
    int ready = poll(&fd, 1, timeoutMs);
    // A hang-up also counts as ready, and the read that follows is what sets eof_.
    if (ready > 0) readAvailable();
}

void PtySession::pumpUntil(TimePoint until) {
    while (BenchClock::now() < until) pump(msLeft(until));
}

bool PtySession::waitForText(std::string_view text, int deadlineMs) {
    TimePoint deadline = BenchClock::now() + std::chrono::milliseconds(deadlineMs);
    while (!screenContains(text)) {
        // Tested after the screen, so a text that arrived in the last read still counts, even if
        // the program has ended since.
        if (BenchClock::now() >= deadline || eof_) return false;
        pump(msLeft(deadline));
    }
    return true;
}

bool PtySession::settle(TimePoint since, int quietMs, int deadlineMs) {
    TimePoint deadline = BenchClock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
        // Each new byte moves the end. With 50 ms of quiet and a last byte 30 ms after `since` it
        // falls at 80 ms, and with no byte at all at 50 ms.
        TimePoint quietEnd = std::max(since, lastByte_) + std::chrono::milliseconds(quietMs);
        TimePoint now = BenchClock::now();
        if (now >= quietEnd) return true;
        if (now >= deadline) return false;
        pump(msLeft(std::min(quietEnd, deadline)));
    }
}

TimePoint PtySession::send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            waitWritable(master_);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    // Taken once the bytes are written, so time spent waiting for room in the terminal is not
    // charged to the reply.
    return BenchClock::now();
}

bool PtySession::waitForExit(int deadlineMs) {
    TimePoint deadline = BenchClock::now() + std::chrono::milliseconds(deadlineMs);
    while (running()) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            break;
        }
        if (BenchClock::now() >= deadline) return false;
        // Keeps reading, as a program blocked on writing its last output would never exit.
        pump(20);
    }
    // Picks up what was written between the last pump and the exit.
    readAvailable();
    return true;
}

std::string PtySession::row(int row) const {
    std::string out;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        // A cell never written holds no character. It becomes a blank so that the text after it
        // keeps its distance.
        if (cell.chars[0] == 0) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
            appendUtf8(out, cell.chars[i]);
    }
    return out;
}

bool PtySession::screenContains(std::string_view text) const {
    for (int r = 0; r < rows_; ++r)
        if (row(r).find(text) != std::string::npos) return true;
    return false;
}

ScreenShot PtySession::shot() const {
    ScreenShot s;
    s.columns = columns_;
    s.rows = rows_;
    s.cells.resize(static_cast<size_t>(columns_ * rows_));
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            ScreenCell& out = s.cells[static_cast<size_t>(r * columns_ + c)];
            if (cell.chars[0] != 0) {
                out.text.clear();
                for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
                    appendUtf8(out.text, cell.chars[i]);
            }
            out.pen.fg = colourCode(cell.fg, true);
            out.pen.bg = colourCode(cell.bg, false);
            out.pen.bold = cell.attrs.bold != 0;
            out.pen.underline = cell.attrs.underline != 0;
            out.pen.italic = cell.attrs.italic != 0;
            out.pen.blink = cell.attrs.blink != 0;
            out.pen.reverse = cell.attrs.reverse != 0;
        }
    }
    VTermPos cursor;
    // The position comes from libvterm's state layer, as the screen layer only hands out cells.
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    s.cursorRow = cursor.row;
    s.cursorColumn = cursor.col;
    return s;
}
