#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "platform/utf8.h"

namespace {

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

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

PtyTerminal::PtyTerminal(const Launch& launch) : columns_(launch.columns), rows_(launch.rows) {
    ExecStrings strings;
    buildExecStrings(launch, strings);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // The line discipline as the program finds it, to compare at the end.
    tcgetattr(slave, &initialTermios_);

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(master_);
        if (login_tty(slave) != 0) _exit(127);
        execLaunch(launch, strings);
    }
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &PtyTerminal::onSetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
}

int PtyTerminal::onSetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    switch (prop) {
        case VTERM_PROP_ALTSCREEN: self->altScreen_ = val->boolean != 0; break;
        case VTERM_PROP_MOUSE: self->mouseMode_ = val->number; break;
        case VTERM_PROP_CURSORVISIBLE: self->cursorVisible_ = val->boolean != 0; break;
        default: break;
    }
    return 1;
}

void PtyTerminal::readAvailable() {
    if (master_ < 0 || eof_) return;
    char buffer[8192];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<size_t>(n));
            feed(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        eof_ = true;  // EIO: every holder of the terminal side has closed it
        return;
    }
}

void PtyTerminal::feed(const char* bytes, size_t length) {
    std::string split = splitPrivateModes(heldBack_, std::string_view(bytes, length));
    vterm_input_write(vt_, split.data(), split.size());
    flushAnswers();
}

bool PtyTerminal::pump(int timeoutMs) {
    if (master_ < 0 || eof_) return false;
    size_t before = output_.size();
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) > 0) readAvailable();
    return output_.size() > before;
}

::testing::AssertionResult PtyTerminal::waitFor(const std::function<bool()>& done, std::string_view what,
                                                int deadlineMs) {
    Clock::time_point deadline = deadlineIn(deadlineMs);
    readAvailable();
    while (!done()) {
        int left = msUntil(deadline);
        if (left == 0 || master_ < 0 || eof_) {
            if (done()) break;
            return ::testing::AssertionFailure()
                   << "gave up waiting for " << what << " after " << deadlineMs << " ms"
                   << (eof_ ? " (the program closed the terminal)" : "") << "\n"
                   << dump();
        }
        pump(left);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PtyTerminal::waitForText(std::string_view text, int deadlineMs) {
    return waitFor([&] { return screenContains(text); }, "\"" + std::string(text) + "\" on the screen",
                   deadlineMs);
}

std::optional<ExitStatus> PtyTerminal::waitForExit(int deadlineMs) {
    if (status_) return status_;
    Clock::time_point deadline = deadlineIn(deadlineMs);
    // Take in the output while waiting, so that a program blocked on a full
    // terminal can still finish; wake on its exit as well, since a child of
    // it may keep the terminal open.
    int pidfd = openPidfd(pid_);
    while (!status_) {
        int wstatus = 0;
        if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
            status_ = decodeWaitStatus(wstatus);
            break;
        }
        int left = msUntil(deadline);
        if (left == 0) break;
        pollfd fds[2] = {{master_ >= 0 && !eof_ ? master_ : -1, POLLIN, 0}, {pidfd, POLLIN, 0}};
        if (fds[0].fd < 0 && pidfd < 0) left = std::min(left, 10);
        if (poll(fds, 2, left) > 0 && fds[0].revents != 0) readAvailable();
    }
    if (pidfd >= 0) close(pidfd);
    // The kernel hands the last bytes a program wrote on to the terminal
    // side a moment after it may have ended: read on until the terminal is
    // closed (or a second has passed, when a child of it keeps it open).
    if (status_) {
        for (Clock::time_point drained = deadlineIn(1000); !eof_ && msUntil(drained) > 0;) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, msUntil(drained)) > 0) readAvailable();
        }
    }
    readAvailable();
    return status_;
}

std::string PtyTerminal::text(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= columns_; ++c) out += cell(c, row).text;
    return out;
}

std::string PtyTerminal::row(int row) const { return text(1, row, columns_); }

std::string PtyTerminal::screenText() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) {
        if (r > 1) out += '\n';
        out += rtrim(row(r));
    }
    return out;
}

bool PtyTerminal::screenContains(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r)
        if (row(r).find(text) != std::string::npos) return true;
    return false;
}

TermColour PtyTerminal::colour(VTermColor c, bool foreground) const {
    TermColour out;
    out.isDefault = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
    if (VTERM_COLOR_IS_INDEXED(&c)) out.index = c.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen_, &c);
    out.red = c.rgb.red;
    out.green = c.rgb.green;
    out.blue = c.rgb.blue;
    return out;
}

TermCell PtyTerminal::cell(int column, int row) const {
    VTermScreenCell raw{};
    TermCell out;
    if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw)) return out;
    out.text.clear();
    if (raw.chars[0] == 0) {
        out.text = " ";
    } else if (raw.chars[0] != static_cast<uint32_t>(-1)) {  // not the right half of a wide glyph
        out.ch = raw.chars[0];
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) appendUtf8(out.text, raw.chars[i]);
    }
    out.fg = colour(raw.fg, true);
    out.bg = colour(raw.bg, false);
    out.bold = raw.attrs.bold;
    out.blink = raw.attrs.blink;
    out.reverse = raw.attrs.reverse;
    out.underline = raw.attrs.underline != 0;
    return out;
}

VTermPos PtyTerminal::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
}

std::string PtyTerminal::dump() const {
    std::string out = "screen (" + std::to_string(columns_) + "x" + std::to_string(rows_) +
                      (altScreen_ ? ", alternate" : ", normal") + ", mouse mode " + std::to_string(mouseMode_) +
                      (cursorVisible_ ? ", cursor shown" : ", cursor hidden") + ", " +
                      std::to_string(output_.size()) + " bytes received):\n";
    for (int r = 1; r <= rows_; ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", r);
        out += number + rtrim(row(r)) + "\n";
    }
    std::string_view tail(output_);
    if (tail.size() > 300) tail = tail.substr(tail.size() - 300);
    out += "last bytes: " + printable(tail) + "\n";
    return out;
}

termios PtyTerminal::currentTermios() const {
    termios now{};
    tcgetattr(master_, &now);
    return now;
}

void PtyTerminal::writeAll(const char* bytes, size_t length) {
    Clock::time_point deadline = deadlineIn(DefaultDeadlineMs);
    while (length > 0 && master_ >= 0) {
        ssize_t n = write(master_, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && msUntil(deadline) > 0) {
            // The program is not reading: keep taking its output meanwhile.
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 50);
            readAvailable();
            continue;
        }
        ADD_FAILURE() << "could not send " << length << " bytes to the program";
        return;
    }
}

void PtyTerminal::flushAnswers() {
    char buffer[1024];
    size_t n;
    while ((n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0) writeAll(buffer, n);
}

void PtyTerminal::key(VTermKey key, VTermModifier mod) {
    vterm_keyboard_key(vt_, key, mod);
    flushAnswers();
}

std::string PtyTerminal::encodedKey(VTermKey key) {
    flushAnswers();
    vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
    std::string bytes;
    char buffer[64];
    size_t n;
    while ((n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
}

void PtyTerminal::functionKey(int n, VTermModifier mod) {
    key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mod);
}

void PtyTerminal::unichar(char32_t c, VTermModifier mod) {
    vterm_keyboard_unichar(vt_, c, mod);
    flushAnswers();
}

void PtyTerminal::type(std::string_view text) {
    for (char c : text) unichar(static_cast<unsigned char>(c));
}

void PtyTerminal::press(int column, int row, int button, bool pressed) {
    // libvterm encodes presses even when no mouse mode is on; a terminal
    // sends nothing then.
    if (mouseMode_ == VTERM_PROP_MOUSE_NONE) return;
    vterm_mouse_move(vt_, row - 1, column - 1, VTERM_MOD_NONE);
    vterm_mouse_button(vt_, button, pressed, VTERM_MOD_NONE);
    flushAnswers();
}

void PtyTerminal::click(int column, int row, int button) {
    press(column, row, button, true);
    press(column, row, button, false);
}

void PtyTerminal::sendRaw(std::string_view bytes) { writeAll(bytes.data(), bytes.size()); }

void PtyTerminal::signal(int sig) {
    if (running()) kill(pid_, sig);
}

void PtyTerminal::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

void PtyTerminal::hangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}
