// The ncurses backend: shows the console's 80x25 screen on the terminal,
// reads the keyboard and the mouse as raw bytes for the key decoder, sounds
// tones through the sound module and gives the terminal back as it was found,
// on every way out (orderly end, termination signal, hang-up or crash).

#include "platform/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/keydecode.h"
#include "platform/sound.h"
#include "platform/terminal_probe.h"
#include "platform/terminal_render.h"

namespace {

// --- Signals -------------------------------------------------------------
// Termination signals only set a flag; the waits notice it and end the
// program in order. Crash signals cannot do that safely: their handler writes
// a reset string prepared at open and puts the saved terminal modes back,
// both async-signal-safe, then lets the signal take its default course.

volatile sig_atomic_t terminationSignal = 0;

constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int TerminationCount = sizeof(TerminationSignals) / sizeof(int);
constexpr int CrashCount = sizeof(CrashSignals) / sizeof(int);

char crashReset[512];
size_t crashResetLength = 0;
struct termios crashTermios;
volatile sig_atomic_t crashTermiosSaved = 0;

extern "C" void onTerminationSignal(int signalNumber) { terminationSignal = signalNumber; }

extern "C" void onCrashSignal(int signalNumber) {
    silenceSpeakerFromSignal();
    if (crashResetLength > 0) {
        ssize_t written = write(STDOUT_FILENO, crashReset, crashResetLength);
        (void)written;
    }
    if (crashTermiosSaved) tcsetattr(STDIN_FILENO, TCSANOW, &crashTermios);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    raise(signalNumber);
}

// Appends a terminfo string to the crash reset, without its padding
// ("$<5>"), which only the curses output routines understand.
void appendReset(const char* text) {
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        if (crashResetLength < sizeof crashReset) crashReset[crashResetLength++] = *p;
    }
}

void prepareCrashReset() {
    crashResetLength = 0;
    appendReset(tigetstr("sgr0"));
    appendReset(tigetstr("cnorm"));
    appendReset(tigetstr("rmkx"));
    // Every mouse mode curses may have chosen for this terminal.
    appendReset("\033[?1000l\033[?1002l\033[?1003l\033[?1006l");
    appendReset(tigetstr("rmcup"));
}

// Curses switches an xterm-style mouse on and off with one sequence that
// names several modes ("1006;1000"); some terminals act on the first mode
// only. Naming each mode in a sequence of its own works everywhere.
void enableMouseModesOneByOne(bool on) {
    const char* reports = tigetstr("kmous");
    if (reports == nullptr || reports == reinterpret_cast<const char*>(-1) ||
        std::strncmp(reports, "\033[", 2) != 0)
        return;  // not reported through escape sequences (a console mouse daemon)
    const char* modes = tigetstr("XM");
    bool sgr = std::strcmp(reports, "\033[<") == 0 ||
               (modes != nullptr && modes != reinterpret_cast<const char*>(-1) &&
                std::strstr(modes, "1006") != nullptr);
    if (on) {
        putp("\033[?1000h");
        if (sgr) putp("\033[?1006h");
    } else {
        if (sgr) putp("\033[?1006l");
        putp("\033[?1000l");
    }
}

// True while curses owns the terminal; the bell may be rung only then.
bool cursesActive = false;

void ringTerminalBell() {
    if (cursesActive) beep();
}

int64_t clockMs(clockid_t clock) {
    struct timespec now;
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool noColorRequested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

class TerminalBackend final : public Backend {
public:
    ~TerminalBackend() override { close(); }

    bool open(std::string& reason) override;
    void close() override;
    void printStdout(const char* text) override { printTo(stdout, text); }
    void printStderr(const char* text) override { printTo(stderr, text); }
    void present(const Screen& screen, int cursorColumn, int cursorRow, int cursorShape) override;
    InputEvent pollInput() override;
    void waitInput(int timeoutMs) override;
    int64_t monotonicMs() override { return clockMs(CLOCK_MONOTONIC); }
    int64_t calendarMs() override { return clockMs(CLOCK_REALTIME); }
    void sleepMs(int ms) override;
    void toneOn(int frequencyHz, ToneKind kind) override {
        if (tone_) tone_->start(frequencyHz, kind);
    }
    void toneOff() override {
        if (tone_) tone_->stop();
    }
    void bell() override;
    bool hasMouse() override { return mouse_; }
    int initialVideoMode() override;
    void setRendering(int videoMode, bool direct) override;
    [[noreturn]] void endProgram(int status) override;

private:
    void printTo(FILE* stream, const char* text);
    void setUpColours();
    void installSignalHandlers();
    void restoreSignalHandlers();
    void checkTermination();
    void readAvailable();
    void blockForInput(int timeoutMs);
    bool followTerminalSize();
    void showSizeNotice(bool resized);
    void putCell(int row, int column, const Cell& cell);
    void setCursorVisibility(int visibility);

    bool open_ = false;
    bool everOpened_ = false;
    SCREEN* screen_ = nullptr;
    struct termios savedTermios_ {};
    bool utf8_ = true;
    bool mouse_ = false;
    ColourScheme scheme_ = ColourScheme::None;
    int pairOffset_ = 0;  // added to every pair number (1: pair 0 is the default)
    int videoMode_ = 3;
    bool direct_ = true;
    KeyDecoder decoder_;
    std::unique_ptr<ToneOutput> tone_;
    struct sigaction previousTermination_[TerminationCount] {};
    struct sigaction previousCrash_[CrashCount] {};

    Screen last_;             // the frame the terminal shows
    bool lastValid_ = false;  // false: the next present sends every cell
    int lastCursorColumn_ = 0;
    int lastCursorRow_ = 0;
    int cursorVisibility_ = -1;  // as last given to curs_set
    int knownLines_ = 0;         // the size the picture was drawn for
    int knownColumns_ = 0;
    bool noticeShown_ = false;
};

bool TerminalBackend::open(std::string& reason) {
    if (open_) return true;
    if (everOpened_) {
        reason = "the terminal was already given back";
        return false;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        reason = "standard input and output must be a terminal";
        return false;
    }
    std::setlocale(LC_ALL, "");
    const char* term = std::getenv("TERM");
    if (term == nullptr || term[0] == '\0') {
        reason = "TERM is not set: the terminal type is unknown";
        return false;
    }
    switch (probeTerminal(term)) {
    case TerminalFitness::Unknown:
        reason = std::string("TERM=") + term + ": unknown terminal type";
        return false;
    case TerminalFitness::NoCursorAddressing:
        reason = std::string("TERM=") + term + ": the terminal cannot address the cursor";
        return false;
    case TerminalFitness::Usable: break;
    }
    if (tcgetattr(STDIN_FILENO, &savedTermios_) != 0) {
        reason = "the terminal modes cannot be read";
        return false;
    }
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        reason = std::string("TERM=") + term + ": unknown terminal type";
        return false;
    }
    set_term(screen_);
    everOpened_ = true;
    cursesActive = true;
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    // Flow control would swallow Ctrl+S and Ctrl+Q (and freeze the output).
    struct termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    def_prog_mode();
    if (!std::getenv("ESCDELAY")) set_escdelay(KeyDecoder::DefaultEscapeDelayMs);
    decoder_ = KeyDecoder(utf8_, get_escdelay());

    setCursorVisibility(0);
    mmask_t granted = mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED |
                                    BUTTON3_RELEASED,
                                nullptr);
    mouseinterval(0);
    mouse_ = granted != 0;
    if (mouse_) enableMouseModesOneByOne(true);
    setUpColours();
    videoMode_ = initialVideoMode();

    crashTermios = savedTermios_;
    crashTermiosSaved = 1;
    prepareCrashReset();
    installSignalHandlers();

    tone_ = makeToneOutput(&ringTerminalBell);
    lastValid_ = false;
    knownLines_ = LINES;
    knownColumns_ = COLS;
    open_ = true;
    return true;
}

void TerminalBackend::setUpColours() {
    scheme_ = ColourScheme::None;
    if (noColorRequested() || !has_colors()) return;
    start_color();
    if (COLORS >= 16 && COLOR_PAIRS >= pairsNeeded(ColourScheme::Sixteen)) {
        scheme_ = ColourScheme::Sixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= pairsNeeded(ColourScheme::Eight)) {
        scheme_ = ColourScheme::Eight;
    } else {
        return;
    }
    // Curses puts the terminal back to pair 0 after every update. Where
    // there is room, every cell gets a pair of its own from 1 on and pair 0
    // stays the terminal's default colours, so that this reset costs a few
    // bytes instead of setting light grey on black anew each time.
    pairOffset_ = COLOR_PAIRS > pairsNeeded(scheme_) ? 1 : 0;
    if (pairOffset_ == 1)
        use_default_colors();
    else
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int pair = 1 - pairOffset_; pair < pairsNeeded(scheme_); ++pair) {
        PairColours colours = pairColours(pair);
        init_pair(static_cast<short>(pair + pairOffset_), static_cast<short>(colours.text),
                  static_cast<short>(colours.background));
    }
}

void TerminalBackend::installSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = onTerminationSignal;
    action.sa_flags = 0;  // no restart: a blocked wait must return at once
    for (int i = 0; i < TerminationCount; ++i) {
        sigaction(TerminationSignals[i], &action, &previousTermination_[i]);
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (previousTermination_[i].sa_handler == SIG_IGN)
            sigaction(TerminationSignals[i], &previousTermination_[i], nullptr);
    }
    action.sa_handler = onCrashSignal;
    action.sa_flags = SA_RESETHAND;
    for (int i = 0; i < CrashCount; ++i) sigaction(CrashSignals[i], &action, &previousCrash_[i]);
}

void TerminalBackend::restoreSignalHandlers() {
    for (int i = 0; i < TerminationCount; ++i)
        sigaction(TerminationSignals[i], &previousTermination_[i], nullptr);
    for (int i = 0; i < CrashCount; ++i) sigaction(CrashSignals[i], &previousCrash_[i], nullptr);
}

void TerminalBackend::close() {
    if (!open_) return;
    open_ = false;
    if (tone_) {
        tone_->stop();
        tone_.reset();
    }
    if (mouse_) enableMouseModesOneByOne(false);
    mousemask(0, nullptr);
    setCursorVisibility(1);
    endwin();
    cursesActive = false;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios_);
    restoreSignalHandlers();
    crashResetLength = 0;
    crashTermiosSaved = 0;
}

void TerminalBackend::printTo(FILE* stream, const char* text) {
    close();
    std::fputs(text, stream);
    std::fflush(stream);
}

void TerminalBackend::endProgram(int status) {
    close();
    std::fflush(nullptr);
    std::exit(status);
}

void TerminalBackend::checkTermination() {
    int signalNumber = terminationSignal;
    if (signalNumber != 0 && open_) endProgram(128 + signalNumber);
}

int TerminalBackend::initialVideoMode() {
    if (noColorRequested()) return 7;
    if (open_ && !has_colors()) return 7;
    return 3;
}

void TerminalBackend::setRendering(int videoMode, bool direct) {
    int mode = videoMode == 2 || videoMode == 7 ? videoMode : 3;
    if (mode != videoMode_) lastValid_ = false;  // every attribute looks different now
    videoMode_ = mode;
    direct_ = direct;
}

void TerminalBackend::bell() {
    if (open_) {
        beep();
    } else {
        ssize_t written = write(STDOUT_FILENO, "\a", 1);
        (void)written;
    }
}

// --- Output ----------------------------------------------------------------

void TerminalBackend::setCursorVisibility(int visibility) {
    if (visibility == cursorVisibility_) return;
    // A terminal without a very visible cursor shows its normal one instead.
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    cursorVisibility_ = visibility;
}

// Resizes curses to the terminal when its size changed (curses' own window
// size handler only records the signal; the poll it interrupts brings the
// game back here). True when the picture has to be drawn anew.
bool TerminalBackend::followTerminalSize() {
    struct winsize size;
    bool changed = false;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
        changed = true;
    }
    if (changed || LINES != knownLines_ || COLS != knownColumns_) {
        knownLines_ = LINES;
        knownColumns_ = COLS;
        clearok(curscr, TRUE);  // what the terminal shows after a resize is unknown
        lastValid_ = false;
        return true;
    }
    return false;
}

void TerminalBackend::showSizeNotice(bool resized) {
    if (noticeShown_ && !resized) return;
    werase(stdscr);
    if (LINES > 0 && COLS > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Tavrinel needs a terminal of %dx%d; this one is %dx%d.",
                      ScreenColumns, ScreenRows, COLS, LINES);
        mvwaddnstr(stdscr, 0, 0, text, COLS);
    }
    setCursorVisibility(0);
    wnoutrefresh(stdscr);
    doupdate();
    noticeShown_ = true;
    lastValid_ = false;
}

void TerminalBackend::putCell(int row, int column, const Cell& cell) {
    CellLook look = cellLook(cell.attr, videoMode_, scheme_);
    // Without colour every cell keeps the terminal's own colours (pair 0).
    bool coloured = videoMode_ == 3 && scheme_ != ColourScheme::None;
    short pair = static_cast<short>(coloured ? look.pair + pairOffset_ : 0);
    attr_t attributes = A_NORMAL;
    if (look.bold) attributes |= A_BOLD;
    if (look.reverse) attributes |= A_REVERSE;
    if (look.blink) attributes |= A_BLINK;
    // The bottom-right cell reports ERR (the cursor cannot move past it)
    // although it is written: the results are not errors.
    if (utf8_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode[cell.ch]), L'\0'};
        cchar_t glyph;
        setcchar(&glyph, text, attributes, pair, nullptr);
        mvwadd_wch(stdscr, row, column, &glyph);
    } else {
        GlyphStandIn standIn = glyphStandIn(cell.ch);
        chtype glyph = standIn.acs ? NCURSES_ACS(standIn.acs)
                                   : static_cast<chtype>(static_cast<unsigned char>(standIn.ascii));
        mvwaddch(stdscr, row, column, glyph | attributes | COLOR_PAIR(pair));
    }
}

void TerminalBackend::present(const Screen& screen, int cursorColumn, int cursorRow,
                              int cursorShape) {
    if (!open_) return;
    bool resized = followTerminalSize();
    if (LINES < ScreenRows || COLS < ScreenColumns) {
        showSizeNotice(resized);
        return;
    }
    bool full = !lastValid_;
    if (full) werase(stdscr);  // a larger terminal shows blanks beside the screen
    noticeShown_ = false;

    bool anyCell = full;
    for (int row = 0; row < ScreenRows; ++row) {
        const Cell* now = screen.cells[row];
        const Cell* before = last_.cells[row];
        auto changed = [&](int column) {
            return !looksAlike(now[column].ch, now[column].attr, before[column].ch,
                               before[column].attr, videoMode_, scheme_);
        };
        bool rowChanged = full;
        for (int column = 0; column < ScreenColumns && !rowChanged; ++column)
            rowChanged = changed(column);
        if (!rowChanged) continue;
        anyCell = true;
        bool wholeRow = full || !direct_;
        for (int column = 0; column < ScreenColumns; ++column)
            if (wholeRow || changed(column)) putCell(row, column, now[column]);
        // Without direct output the row goes out whole, not just its changes.
        if (!direct_ && !full) wredrawln(stdscr, row, 1);
    }

    int visibility = cursorShape == 0 ? 0 : cursorShape == 1 ? 2 : 1;
    if (cursorColumn < 1) cursorColumn = 1;
    if (cursorColumn > ScreenColumns) cursorColumn = ScreenColumns;
    if (cursorRow < 1) cursorRow = 1;
    if (cursorRow > ScreenRows) cursorRow = ScreenRows;
    bool cursorChanged = visibility != cursorVisibility_ ||
                         (visibility != 0 && (cursorColumn != lastCursorColumn_ ||
                                              cursorRow != lastCursorRow_));
    if (!anyCell && !cursorChanged) return;  // nothing to send, not even a flush

    setCursorVisibility(visibility);
    // A hidden cursor may stay wherever the last cell left it: moving it
    // back would cost bytes on every update for nothing to see.
    leaveok(stdscr, visibility == 0 ? TRUE : FALSE);
    if (visibility != 0) wmove(stdscr, cursorRow - 1, cursorColumn - 1);
    wnoutrefresh(stdscr);
    doupdate();
    last_ = screen;
    lastValid_ = true;
    lastCursorColumn_ = cursorColumn;
    lastCursorRow_ = cursorRow;
}

// --- Input and time ------------------------------------------------------

// Reads what has arrived on standard input, without blocking, into the
// decoder. The end of input (the terminal is gone) ends the program.
void TerminalBackend::readAvailable() {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return;
    if (input.revents & POLLNVAL) endProgram(1);
    if (!(input.revents & (POLLIN | POLLHUP | POLLERR))) return;
    uint8_t bytes[128];
    ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        decoder_.feed(bytes, static_cast<size_t>(count), monotonicMs());
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        endProgram(1);
    }
}

// Blocks until standard input is readable, a signal arrives or timeoutMs
// pass. The termination signals are blocked between the check of their flag
// and the poll, which lets them in again: one that arrives in between still
// interrupts the poll instead of being noticed only after it.
void TerminalBackend::blockForInput(int timeoutMs) {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    for (int signalNumber : TerminationSignals) sigaddset(&blocked, signalNumber);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    if (terminationSignal == 0) {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        struct timespec limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        ppoll(&input, 1, timeoutMs < 0 ? nullptr : &limit, &previous);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

InputEvent TerminalBackend::pollInput() {
    InputEvent event;
    if (!open_) return event;
    checkTermination();
    if (!decoder_.hasInput()) {
        readAvailable();
        decoder_.expire(monotonicMs());
    }
    decoder_.next(event);
    return event;
}

void TerminalBackend::waitInput(int timeoutMs) {
    if (!open_) {  // nothing to read from: wait out the time, never spin
        sleepMs(timeoutMs >= 0 ? timeoutMs : 1000);
        return;
    }
    checkTermination();
    if (decoder_.hasInput()) return;
    int64_t now = monotonicMs();
    decoder_.expire(now);
    if (decoder_.hasInput()) return;
    // Held bytes (a lone Escape) are decided when their delay runs out.
    int limit = timeoutMs;
    int decision = decoder_.msUntilDecision(now);
    if (decision >= 0 && (limit < 0 || decision < limit)) limit = decision;
    blockForInput(limit);
    checkTermination();
    readAvailable();
    decoder_.expire(monotonicMs());
}

void TerminalBackend::sleepMs(int ms) {
    checkTermination();
    if (ms <= 0) return;
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
        checkTermination();
}

}  // namespace

Backend& terminalBackend() {
    static TerminalBackend backend;
    return backend;
}
