#include "pty_terminal.h"

#include <signal.h>

#include <cstdio>

namespace {

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

PtyTerminal::PtyTerminal(const Launch& launch)
    : LaunchStrings(launch),
      PtyHarness(launch.columns, launch.rows, [this, &launch] { execLaunch(launch, execStrings); }) {}

void PtyTerminal::onTermProp(VTermProp prop, const VTermValue& value) {
    switch (prop) {
        case VTERM_PROP_ALTSCREEN: altScreen_ = value.boolean != 0; break;
        case VTERM_PROP_MOUSE: mouseMode_ = value.number; break;
        case VTERM_PROP_CURSORVISIBLE: cursorVisible_ = value.boolean != 0; break;
        default: break;
    }
}

void PtyTerminal::onAnswerLost(size_t length) { ADD_FAILURE() << "could not send " << length << " bytes to the program"; }

::testing::AssertionResult PtyTerminal::waitFor(const std::function<bool()>& done, std::string_view what,
                                                int deadlineMs) {
    Clock::time_point deadline = deadlineIn(deadlineMs);
    readAvailable();
    while (!done()) {
        int left = msUntil(deadline);
        if (left == 0 || closed()) {
            if (done()) break;
            return ::testing::AssertionFailure()
                   << "gave up waiting for " << what << " after " << deadlineMs << " ms"
                   << (closed() ? " (the program closed the terminal)" : "") << "\n"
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
    if (!status_) {
        std::optional<int> waitStatus = PtyHarness::waitForExit(deadlineIn(deadlineMs));
        if (waitStatus) status_ = decodeWaitStatus(*waitStatus);
    }
    return status_;
}

std::string PtyTerminal::text(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= columns(); ++c) out += cell(c, row).text;
    return out;
}

std::string PtyTerminal::row(int row) const { return text(1, row, columns()); }

std::string PtyTerminal::screenText() const {
    std::string out;
    for (int r = 1; r <= rows(); ++r) {
        if (r > 1) out += '\n';
        out += rtrim(row(r));
    }
    return out;
}

TermColour PtyTerminal::colour(VTermColor c, bool foreground) const {
    TermColour out;
    out.isDefault = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
    if (VTERM_COLOR_IS_INDEXED(&c)) out.index = c.indexed.idx;
    c = rgb(c);
    out.red = c.rgb.red;
    out.green = c.rgb.green;
    out.blue = c.rgb.blue;
    return out;
}

TermCell PtyTerminal::cell(int column, int row) const {
    TermCell out;
    if (column < 1 || row < 1 || column > columns() || row > rows()) return out;
    const VTermScreenCell raw = rawCell(row - 1, column - 1);
    out.text = cellText(row - 1, column - 1);
    if (raw.chars[0] != 0 && raw.chars[0] != static_cast<uint32_t>(-1)) out.ch = raw.chars[0];
    out.fg = colour(raw.fg, true);
    out.bg = colour(raw.bg, false);
    out.bold = raw.attrs.bold;
    out.blink = raw.attrs.blink;
    out.reverse = raw.attrs.reverse;
    out.underline = raw.attrs.underline != 0;
    return out;
}

std::string PtyTerminal::dump() const {
    std::string out = "screen (" + std::to_string(columns()) + "x" + std::to_string(rows()) +
                      (altScreen_ ? ", alternate" : ", normal") + ", mouse mode " + std::to_string(mouseMode_) +
                      (cursorVisible_ ? ", cursor shown" : ", cursor hidden") + ", " +
                      std::to_string(output().size()) + " bytes received):\n";
    for (int r = 1; r <= rows(); ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", r);
        out += number + rtrim(row(r)) + "\n";
    }
    std::string_view tail(output());
    if (tail.size() > 300) tail = tail.substr(tail.size() - 300);
    out += "last bytes: " + printable(tail) + "\n";
    return out;
}

void PtyTerminal::key(VTermKey key, VTermModifier mod) {
    vterm_keyboard_key(vterm(), key, mod);
    flushAnswers();
}

std::string PtyTerminal::encodedKey(VTermKey key) {
    flushAnswers();
    vterm_keyboard_key(vterm(), key, VTERM_MOD_NONE);
    std::string bytes;
    char buffer[64];
    size_t n;
    while ((n = vterm_output_read(vterm(), buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
}

void PtyTerminal::functionKey(int n, VTermModifier mod) {
    key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mod);
}

void PtyTerminal::unichar(char32_t c, VTermModifier mod) {
    vterm_keyboard_unichar(vterm(), c, mod);
    flushAnswers();
}

// Each byte is sent as a character of its own, so the text must be ASCII; other characters go
// through unichar.
void PtyTerminal::type(std::string_view text) {
    for (char c : text) unichar(static_cast<unsigned char>(c));
}

void PtyTerminal::press(int column, int row, int button, bool pressed) {
    // libvterm encodes presses even when no mouse mode is on; a terminal
    // sends nothing then.
    if (mouseMode_ == VTERM_PROP_MOUSE_NONE) return;
    vterm_mouse_move(vterm(), row - 1, column - 1, VTERM_MOD_NONE);
    vterm_mouse_button(vterm(), button, pressed, VTERM_MOD_NONE);
    flushAnswers();
}

void PtyTerminal::click(int column, int row, int button) {
    press(column, row, button, true);
    press(column, row, button, false);
}

void PtyTerminal::sendRaw(std::string_view bytes) {
    if (!writeAll(bytes, deadlineIn(DefaultDeadlineMs)))
        ADD_FAILURE() << "could not send " << bytes.size() << " bytes to the program";
}

void PtyTerminal::signal(int sig) {
    if (running()) kill(pid(), sig);
}
