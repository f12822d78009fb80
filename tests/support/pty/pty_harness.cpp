/*
 * Runs a child on a pseudo-terminal and plays the terminal's part with libvterm. Bytes read from
 * the master go to output_ unchanged, then through splitPrivateModes into libvterm, whose replies
 * flushAnswers writes back to the child. pump, writeAll and waitForExit do their reading through
 * readAvailable, so the recorded output and the emulated screen advance together. The screen
 * getters read only libvterm's state and therefore show what has been taken in so far; call pump
 * or readAvailable first for newer output.
 */
#include "support/pty/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "platform/utf8.h"

namespace {

// How long an answer of the terminal may take to go back to the program.
constexpr int AnswerDeadlineMs = 5000;

}  // namespace

std::string splitPrivateModes(std::string& heldBack, std::string_view bytes) {
    std::string in = heldBack + std::string(bytes);
    heldBack.clear();
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '\x1b') {
            out += in[i++];
            continue;
        }
        // ESC [ ? digits and semicolons, then h or l.
        size_t j = i + 1;
        if (j < in.size() && in[j] == '[') ++j;
        if (j == i + 2 && j < in.size() && in[j] == '?') ++j;
        bool prefix = j == i + 3;
        while (prefix && j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) ++j;
        // Input ran out before the sequence could be decided: a lone ESC, ESC [ or ESC [ ? with
        // any digits is kept for the next call. Past this test in[j] is a valid index.
        if (j >= in.size() && (prefix || j - i < 3)) {
            heldBack = in.substr(i);  // may still become such a sequence
            break;
        }
        if (!prefix || (in[j] != 'h' && in[j] != 'l')) {
            out += in[i++];
            continue;
        }
        std::string_view modes(in.data() + i + 3, j - (i + 3));
        size_t start = 0;
        // With "1006;1000" the passes take 0..4 and 5..9, giving ESC[?1006h and ESC[?1000h. The <=
        // lets an empty list through once, so ESC[?h comes out as it went in.
        while (start <= modes.size()) {
            size_t end = modes.find(';', start);
            if (end == std::string_view::npos) end = modes.size();
            out += "\x1b[?";
            out += modes.substr(start, end - start);
            out += in[j];
            start = end + 1;
        }
        i = j + 1;
    }
    return out;
}

std::string printable(std::string_view bytes) {
    std::string out;
    for (char byte : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control bytes
        // below; as unsigned they pass through, which keeps UTF-8 text whole.
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0x1b) {
            out += "\\e";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

PtyHarness::PtyHarness(int columns, int rows, const std::function<void()>& inChild)
    : columns_(columns), rows_(rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // Read before the fork, while the child cannot have changed the settings yet.
    tcgetattr(slave, &initialTermios_);

    start_ = Clock::now();
    lastByte_ = start_;
    pid_ = fork();
    if (pid_ < 0) {
        close(slave);
        close(master_);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        close(master_);
        if (login_tty(slave) != 0) _exit(127);
        inChild();
        // Reached only if inChild returns. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be flushed twice.
        _exit(127);
    }
    // While the parent held this side open, reads from the master would never report that the
    // child's side was closed.
    close(slave);
    // readAvailable reads until EAGAIN, so a blocking master would stall it as soon as the output
    // ran dry.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &PtyHarness::onSetTermProp;
    // libvterm keeps the pointer, which is why callbacks_ is a member and not a local. Reports
    // made during this constructor reach the base onTermProp, since a derived class is not yet
    // built.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

PtyHarness::~PtyHarness() {
    // After waitForExit has reaped the child, its pid may belong to another process, so it must
    // not be signalled then.
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
}

int PtyHarness::onSetTermProp(VTermProp prop, VTermValue* val, void* user) {
    static_cast<PtyHarness*>(user)->onTermProp(prop, *val);
    return 1;
}

void PtyHarness::readAvailable() {
    if (closed()) return;
    char buffer[16384];
    for (;;) {
        ssize_t count = read(master_, buffer, sizeof buffer);
        if (count > 0) {
            lastByte_ = Clock::now();
            output_.append(buffer, static_cast<size_t>(count));
            std::string split = splitPrivateModes(heldBack_, std::string_view(buffer, static_cast<size_t>(count)));
            vterm_input_write(vt_, split.data(), split.size());
            flushAnswers();
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) return;
        eof_ = true;  // EIO: every holder of the terminal side has closed it
        return;
    }
}

void PtyHarness::flushAnswers() {
    char answer[1024];
    size_t length;
    // Each chunk has left libvterm's buffer once read, so one that cannot be sent is reported and
    // the loop goes on to the next.
    while ((length = vterm_output_read(vt_, answer, sizeof answer)) > 0)
        if (!writeAll(std::string_view(answer, length), deadlineIn(AnswerDeadlineMs))) onAnswerLost(length);
}

bool PtyHarness::pump(int timeoutMs) {
    if (closed()) {
        // Sleeps out the time, so that a caller looping on pump does not spin once the terminal is
        // closed.
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return false;
    }
    size_t before = output_.size();
    pollfd readable{master_, POLLIN, 0};
    if (poll(&readable, 1, timeoutMs) > 0) readAvailable();
    return output_.size() > before;
}

bool PtyHarness::writeAll(std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty() && master_ >= 0) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && msUntil(deadline) > 0) {
            // The program is not reading: keep taking its output meanwhile.
            pollfd writable{master_, POLLOUT, 0};
            // This poll watches only for room to write, so it is cut into slices of at most 50 ms,
            // between which the program's output is drained.
            poll(&writable, 1, std::min(50, msUntil(deadline)));
            readAvailable();
            continue;
        }
        return false;
    }
    return true;
}

std::optional<int> PtyHarness::waitForExit(Clock::time_point deadline) {
    if (waitStatus_ || pid_ <= 0) return waitStatus_;
    // Take in the output while waiting, so that a program blocked on a full
    // terminal can still finish; wake on its exit as well, since a child of
    // it may keep the terminal open.
    int pidfd = openPidfd(pid_);
    while (!waitStatus_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            waitStatus_ = status;
            break;
        }
        int left = msUntil(deadline);
        if (left == 0) break;
        // poll ignores negative descriptors. A closed terminal has to be left out, because its
        // hang-up would end every poll at once.
        pollfd fds[2] = {{closed() ? -1 : master_, POLLIN, 0}, {pidfd, POLLIN, 0}};
        // With neither descriptor to wake on, the child's end is found by asking waitpid again at
        // least every 10 ms.
        if (fds[0].fd < 0 && pidfd < 0) left = std::min(left, 10);
        if (poll(fds, 2, left) > 0 && fds[0].revents != 0) readAvailable();
    }
    if (pidfd >= 0) close(pidfd);
    // The kernel hands the last bytes a program wrote on to the terminal
    // side a moment after it may have ended: read on until the terminal is
    // closed (or a second has passed, when a child of it keeps it open).
    if (waitStatus_) {
        for (Clock::time_point drained = deadlineIn(1000); !closed() && msUntil(drained) > 0;) {
            pollfd readable{master_, POLLIN, 0};
            if (poll(&readable, 1, msUntil(drained)) > 0) readAvailable();
        }
    }
    readAvailable();
    return waitStatus_;
}

VTermScreenCell PtyHarness::rawCell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
}

std::string PtyHarness::cellText(int row, int column) const {
    const VTermScreenCell cell = rawCell(row, column);
    if (cell.chars[0] == 0) return " ";
    std::string text;
    if (cell.chars[0] == static_cast<uint32_t>(-1)) return text;  // the right half of a wide glyph
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(text, cell.chars[i]);
    return text;
}

std::string PtyHarness::rowText(int row) const {
    std::string text;
    // A wide glyph adds its text once and nothing for its right half, so offsets in the result are
    // not column numbers.
    for (int column = 0; column < columns_; ++column) text += cellText(row, column);
    return text;
}

bool PtyHarness::screenContains(std::string_view text) const {
    // Rows are searched one at a time, so text wrapped onto the next row is not found.
    for (int row = 0; row < rows_; ++row)
        if (rowText(row).find(text) != std::string::npos) return true;
    return false;
}

VTermPos PtyHarness::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position;
}

VTermColor PtyHarness::rgb(VTermColor colour) const {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return colour;
}

termios PtyHarness::currentTermios() const {
    termios now{};
    // On Linux the master reports the settings of the program's side. After hangUp the call fails
    // and the zeroed struct is returned.
    tcgetattr(master_, &now);
    return now;
}

void PtyHarness::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    // libvterm changes size before the kernel signals the program, so a redraw made in answer is
    // laid out on the new grid.
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

void PtyHarness::hangUp() {
    if (master_ >= 0) close(master_);
    // Makes closed() true and keeps the destructor from closing the descriptor again; the screen
    // stays readable.
    master_ = -1;
}
