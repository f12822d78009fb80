// The ncurses backend: shows the console's 80x25 screen on the terminal,
// centred on a larger one, in the PC palette where the terminal has 256
// colours; reads the keyboard and the mouse as raw bytes for the key decoder;
// sounds tones through the sound module; and gives the terminal back as it
// was found on every way out (orderly end, a signal, hang-up or crash) and
// while the program is suspended.

#include "platform/terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/cell_look.h"
#include "platform/cp437.h"
#include "platform/keydecode.h"
#include "platform/palette.h"
#include "platform/printable.h"
#include "platform/screen_diff.h"
#include "platform/terminal/glyph_stand_in.h"
#include "platform/terminal/size_notice.h"
#include "platform/terminal/sound.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_probe.h"

namespace {

// --- Signals -------------------------------------------------------------
// Every signal whose default action would end the program is caught, so
// that the terminal is always given back first:
// - the ones sent from outside only set a flag; the waits notice it and end
//   the program in order (status 128 + the signal);
// - crash signals cannot do that safely: their handler writes a reset string
//   prepared at open and puts the saved terminal modes back, both
//   async-signal-safe, then lets the signal take its default course;
// - a write past the file size limit or into a closed pipe is better failed
//   with an error its caller handles (a save then fails like any other) than
//   ended with the program: those two signals are ignored.
// Ctrl+Z (SIGTSTP) sets a flag too: the waits give the terminal back, stop,
// and set every mode again when the program is continued. So does a change
// of the window's size (SIGWINCH): the waits return, and the next present
// reads the size and draws the whole screen, since the terminal may have
// lost what it showed even when the size is back to what it was. The
// handler is ours, not curses': the waits must see every such signal.
// A wait blocks the flag-setting signals from the look at their flags until
// the call that sleeps (ppoll), which lets them in: one that comes in
// between ends that call at once instead of being noticed only after it.
// All of it is in place before curses starts, so that no signal ever finds
// the terminal changed without its way back.

volatile sig_atomic_t terminationSignal = 0;
volatile sig_atomic_t suspendRequested = 0;
volatile sig_atomic_t resizeSignalled = 0;

constexpr int OrderlySignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};
constexpr int IgnoredSignals[] = {SIGXFSZ, SIGPIPE};

char crashReset[512];
volatile sig_atomic_t crashResetLength = 0;
struct termios crashTermios;
volatile sig_atomic_t crashTermiosSaved = 0;

extern "C" void onTerminationSignal(int signalNumber) { terminationSignal = signalNumber; }

extern "C" void onSuspendSignal(int) { suspendRequested = 1; }

extern "C" void onResizeSignal(int) { resizeSignalled = 1; }

extern "C" void onCrashSignal(int signalNumber) {
    silenceSpeakerFromSignal();
    if (crashResetLength > 0) {
        ssize_t written = write(STDOUT_FILENO, crashReset, static_cast<size_t>(crashResetLength));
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

// Makes `bytes` the reset string of the crash handler, which may run at any
// moment: it finds either no string or a whole one.
void keepCrashReset(const std::string& bytes) {
    crashResetLength = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const size_t length = std::min(bytes.size(), sizeof crashReset);
    std::memcpy(crashReset, bytes.data(), length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    crashResetLength = static_cast<sig_atomic_t>(length);
}

// The signals of the orderly way out: the fixed ones and the real-time ones.
template <typename F>
void forEachOrderlySignal(F each) {
    for (int signalNumber : OrderlySignals) each(signalNumber);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) each(signalNumber);
}

// A terminfo string, or nullptr where the description has none.
const char* terminfoString(const char* name) {
    const char* text = tigetstr(name);
    return text == reinterpret_cast<const char*>(-1) ? nullptr : text;
}

// Writes all of `bytes` to the terminal at once, past the buffers of curses
// and stdio (curses has flushed its own by then).
void writeToTerminal(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, 100);
        } else {
            return;  // the terminal is gone
        }
    }
}

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool noColorRequested() { return environmentSet("NO_COLOR"); }

// True while curses owns the terminal; the bell may be rung only then.
bool cursesActive = false;

TerminalCompanion* companion = nullptr;
bool companionEnded = false;

void ringTerminalBell() {
    if (cursesActive) beep();
}

int64_t clockNs(clockid_t clock) {
    struct timespec now;
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t clockMs(clockid_t clock) { return clockNs(clock) / 1000000; }

class TerminalBackend final : public Backend {
public:
    ~TerminalBackend() override { close(); }

    bool open(std::string& reason) override;
    void close() override;
    void printStdout(const char* text) override { printTo(stdout, text); }
    void printStderr(const char* text) override { printTo(stderr, text); }
    bool present(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape) override;
    InputEvent pollInput() override;
    void waitInput(int timeoutMs) override;
    int64_t monotonicMs() override { return clockMs(CLOCK_MONOTONIC); }
    int64_t calendarMs() override { return clockMs(CLOCK_REALTIME); }
    int64_t suspendedMs() override { return suspendedMs_; }
    void sleepMs(int ms) override;
    void toneOn(int frequencyHz, ToneKind kind) override {
        soundingHz_ = frequencyHz;
        soundingKind_ = kind;
        if (tone_) tone_->start(frequencyHz, kind);
    }
    void toneOff() override {
        soundingHz_ = 0;
        if (tone_) tone_->stop();
    }
    void bell() override;
    // From the tone output's choice; not known before open.
    RealTones realTones() override { return tone_ ? tone_->realTones() : RealTones::NotKnownYet; }
    bool hasMouse() override { return mouse_; }
    VideoMode initialVideoMode() override;
    void setRendering(VideoMode videoMode, bool direct) override;
    [[noreturn]] void endProgram(int status) override;
    void pauseAtEnd() override { pauseAtEnd_ = true; }

private:
    const char* chooseDescription(const char* term, int colours);
    void setUpColours();
    void prepareModes(const char* term);
    void keepCrashResetString();
    void enterTerminalModes();
    void leaveTerminalModes();
    void askToGrow();
    void putSizeBack();
    void suspend();
    void printTo(FILE* stream, const char* text);
    void installSignalHandlers();
    void restoreSignalHandlers();
    void checkSignals();
    void readAvailable();
    void blockForInput(int timeoutMs, bool input);
    bool sizeChanged() const;
    bool followTerminalSize();
    void showSizeNotice(bool resized);
    void putCell(int row, int column, const Cell& cell);
    void setCursorVisibility(int visibility);
    OutputLooks outputLooks() const { return {videoMode_, scheme_, hasDim_, hasUnderline_}; }

    bool open_ = false;
    bool everOpened_ = false;
    SCREEN* screen_ = nullptr;
    struct termios savedTermios_ {};
    bool utf8_ = true;
    bool mouse_ = false;
    ColourRequest colourRequest_ = ColourRequest::Auto;
    std::string wideName_;  // the 256-colour description, when one is opened
    ColourScheme scheme_ = ColourScheme::None;
    bool hasDim_ = false;
    bool hasUnderline_ = false;
    int pairOffset_ = 0;  // added to every pair number (1: pair 0 is the default)
    VideoMode videoMode_ = VideoColour;
    bool direct_ = true;
    ModeBytes modes_;
    TerminalEnvironment environment_;
    // The size the window had when it was asked to grow, and the size asked
    // for: none while no request stands.
    WindowSize grownFrom_;
    WindowSize grownTo_;
    KeyDecoder decoder_;
    std::unique_ptr<ToneOutput> tone_;
    int soundingHz_ = 0;  // the tone asked for now, 0 for none
    ToneKind soundingKind_ = ToneKind::Signal;
    int64_t suspendedMs_ = 0;
    struct sigaction previousActions_[NSIG] {};
    bool changedAction_[NSIG] = {};
    sigset_t waitBlocked_ {};  // the flag-setting signals, let in only during a wait
    std::vector<pollfd> waitSet_;  // what a wait watches: standard input and the companion's

    // The cells last put in curses' copy of the terminal, and what a new
    // screen changes of them. Curses keeps its own picture of the terminal
    // and chooses the bytes; it is given only the cells of the runs.
    ScreenDiff diff_;
    int lastCursorColumn_ = 0;
    int lastCursorRow_ = 0;
    int cursorVisibility_ = -1;  // as last given to curs_set
    int knownLines_ = 0;         // the size the picture was drawn for
    int knownColumns_ = 0;
    int originRow_ = 0;          // where the screen's top-left cell stands (0-based)
    int originColumn_ = 0;
    bool noticeShown_ = false;
    bool pauseAtEnd_ = false;
};

// The description to open the screen with: TERM's own, or its 256-colour
// one where that is installed and the environment shows the terminal takes
// 256 colours (stock xterm says TERM=xterm, 8 colours, and takes 256) or the
// PC palette was asked for. `colours` are those of TERM's own description.
const char* TerminalBackend::chooseDescription(const char* term, int termColours) {
    TerminalColours colours;
    colours.colours = termColours;
    colours.provenWide =
        environmentSet("XTERM_VERSION") || environmentSet("COLORTERM") || environmentSet("VTE_VERSION");
    colours.underScreen = environmentSet("STY");
    char wide[96];
    if (!noColorRequested() && colours.colours < 256 && wideVariantName(term, wide, sizeof wide)) {
        TerminalProbe probe = probeTerminal(wide);
        colours.wideVariantInstalled = probe.fitness == TerminalFitness::Usable && probe.colours >= 256;
    }
    if (!colours.wideVariantInstalled || !openWideVariant(colourRequest_, colours)) return term;
    wideName_ = wide;
    return wideName_.c_str();
}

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
    const TerminalProbe probe = probeTerminal(term);
    switch (probe.fitness) {
    case TerminalFitness::Unknown:
        reason = "TERM=" + printableName(term) + ": unknown terminal type";
        return false;
    case TerminalFitness::NoCursorAddressing:
        reason = "TERM=" + printableName(term) + ": the terminal cannot address the cursor";
        return false;
    case TerminalFitness::Usable: break;
    }
    if (tcgetattr(STDIN_FILENO, &savedTermios_) != 0) {
        reason = "the terminal modes cannot be read";
        return false;
    }
    colourRequest_ = parseColourRequest(std::getenv("TAVRINEL_COLORS"));
    environment_.term = term;
    environment_.tmux = environmentSet("TMUX");
    environment_.screen = environmentSet("STY");
    environment_.xtermVersion = environmentSet("XTERM_VERSION");
    // The handlers come before anything is changed or sent: a signal from
    // here on finds the way to give the terminal back (or nothing to give
    // back yet), and curses, finding them set, installs none of its own.
    crashTermios = savedTermios_;
    crashTermiosSaved = 1;
    installSignalHandlers();
    screen_ = newterm(chooseDescription(term, probe.colours), stdout, stdin);
    if (screen_ == nullptr) {
        restoreSignalHandlers();
        crashTermiosSaved = 0;
        // One that came meanwhile ends the program as it would have.
        if (terminationSignal != 0) raise(terminationSignal);
        reason = "TERM=" + printableName(term) + ": unknown terminal type";
        return false;
    }
    set_term(screen_);
    // Curses has only queued its bytes so far; before the first goes out
    // (the keypad's below sends them), a crash knows how to undo them. The
    // mouse is not known yet: the crash string turns every mouse mode off.
    prepareModes(term);
    keepCrashReset(modes_.crash);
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
    setUpColours();
    videoMode_ = initialVideoMode();
    prepareModes(term);
    keepCrashResetString();

    tone_ = makeToneOutput(&ringTerminalBell);
    diff_.setLooks(outputLooks());
    diff_.setWholeRows(!direct_);
    diff_.invalidate();
    knownLines_ = LINES;
    knownColumns_ = COLS;
    open_ = true;
    enterTerminalModes();
    return true;
}

void TerminalBackend::setUpColours() {
    scheme_ = ColourScheme::None;
    hasDim_ = (termattrs() & A_DIM) != 0;
    hasUnderline_ = (termattrs() & A_UNDERLINE) != 0;
    if (noColorRequested() || !has_colors()) return;
    start_color();
    scheme_ = colourSchemeFor(colourRequest_, COLORS, COLOR_PAIRS, environmentSet("STY"));
    if (scheme_ == ColourScheme::None) return;
    // Curses puts the terminal back to pair 0 after every update. Where
    // there is room, every cell gets a pair of its own from 1 on and pair 0
    // stays the terminal's default colours, so that this reset costs a few
    // bytes instead of setting light grey on black anew each time. The
    // terminal's palette itself is never changed: a crash would leave it so.
    pairOffset_ = COLOR_PAIRS > pairsNeeded(scheme_) ? 1 : 0;
    if (pairOffset_ == 1)
        use_default_colors();
    else
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int pair = 1 - pairOffset_; pair < pairsNeeded(scheme_); ++pair) {
        PairColours colours = pairColours(pair, scheme_);
        init_pair(static_cast<short>(pair + pairOffset_), static_cast<short>(colours.text),
                  static_cast<short>(colours.background));
    }
}

// The bytes of the modes the game sets beside curses, for this terminal.
void TerminalBackend::prepareModes(const char* term) {
    ModeStrings strings;
    strings.keypadOn = terminfoString("smkx");
    strings.keypadOff = terminfoString("rmkx");
    strings.cursorNormal = terminfoString("cnorm");
    strings.attributesOff = terminfoString("sgr0");
    strings.altScreenOff = terminfoString("rmcup");
    // Curses switches an xterm-style mouse on and off with one sequence that
    // names several modes ("1006;1000"); some terminals act on the first
    // mode only. Naming each mode in a sequence of its own works everywhere.
    // A mouse not reported through escape sequences (a console mouse
    // daemon) needs none of it.
    const char* reports = terminfoString("kmous");
    const char* mouseModes = terminfoString("XM");
    strings.mouse = mouse_ && reports != nullptr && std::strncmp(reports, "\033[", 2) == 0;
    strings.sgrMouse = strings.mouse && (std::strcmp(reports, "\033[<") == 0 ||
                                         (mouseModes != nullptr && std::strstr(mouseModes, "1006")));
    strings.altKeys = altKeyModeFor(term, environmentSet("XTERM_VERSION"));
    modes_ = modeBytes(strings);
}

// The crash handler's string: every mode taken back, and the window's size
// put back while it is the size it was asked to grow to.
void TerminalBackend::keepCrashResetString() {
    keepCrashReset(modes_.crash + resizeBytes(sizeToPutBack(grownFrom_, grownTo_, {LINES, COLS})));
}

// The one place every mode the game uses is set: the game's line
// discipline, the alternate screen and the cursor (curses: at start its
// first update sends what newterm queued, after a suspend its next update
// sets them again and repaints), then the keypad's application mode, the
// mouse reports and Alt as Escape, and a window too small asked to grow.
// At start and on continuing after Ctrl+Z.
void TerminalBackend::enterTerminalModes() {
    reset_prog_mode();
    followTerminalSize();  // resized while suspended: curses repaints at the new size
    doupdate();
    writeToTerminal(modes_.on);
    askToGrow();
}

// Takes back everything enterTerminalModes set, and the terminal's line
// discipline as it was found. At the end and before a suspend.
void TerminalBackend::leaveTerminalModes() {
    endwin();
    writeToTerminal(modes_.off);
    putSizeBack();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios_);
}

// Asks a window smaller than the screen, once each time the terminal is
// taken (at start, and on continuing after Ctrl+Z when it is small again),
// to grow to fit it. A terminal that obeys sends a size change, after which
// the screen is drawn; one that does not leaves the notice.
void TerminalBackend::askToGrow() {
    const WindowSize now{LINES, COLS};
    const WindowSize request = growRequest(now, environment_);
    if (request.none()) return;
    writeToTerminal(resizeBytes(request));
    grownFrom_ = now;
    grownTo_ = request;
    keepCrashResetString();
}

// Gives the window back the size it had before it was asked to grow, if it
// grew and is still that size; a size the user chose since stays.
void TerminalBackend::putSizeBack() {
    WindowSize now{LINES, COLS};
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        now = {size.ws_row, size.ws_col};
    writeToTerminal(resizeBytes(sizeToPutBack(grownFrom_, grownTo_, now)));
    grownFrom_ = {};
    grownTo_ = {};
    keepCrashResetString();
}

// Ctrl+Z: the terminal is given back, the program stops as the signal's
// default would have stopped it, and on continuing (fg) every mode is set
// again and the screen repainted. The time stopped is not the game's.
void TerminalBackend::suspend() {
    const bool sounding = soundingHz_ > 0;
    if (tone_ && sounding) tone_->stop();
    if (companion != nullptr) companion->suspending();
    leaveTerminalModes();
    const int64_t from = monotonicMs();
    struct sigaction stop, ours;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);  // returns once the program is continued
    sigaction(SIGTSTP, &ours, nullptr);
    suspendedMs_ += monotonicMs() - from;
    enterTerminalModes();
    if (companion != nullptr) companion->resumed();
    if (tone_ && sounding) tone_->start(soundingHz_, soundingKind_);
}

void TerminalBackend::installSignalHandlers() {
    sigemptyset(&waitBlocked_);
    enum class Ignored { Kept, Overridden };
    auto install = [this](int signalNumber, void (*handler)(int), int flags, Ignored ignored, bool setsFlag) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        sigemptyset(&action.sa_mask);
        action.sa_handler = handler;
        action.sa_flags = flags;
        if (sigaction(signalNumber, &action, &previousActions_[signalNumber]) != 0) return;
        changedAction_[signalNumber] = true;
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (ignored == Ignored::Kept && previousActions_[signalNumber].sa_handler == SIG_IGN)
            sigaction(signalNumber, &previousActions_[signalNumber], nullptr);
        else if (setsFlag)
            sigaddset(&waitBlocked_, signalNumber);
    };
    // No restart for the ones that end or stop the program: whatever it is
    // blocked in returns at once. A size change, which comes often, lets
    // every call but the waits' go on (those are never restarted).
    forEachOrderlySignal(
        [&](int signalNumber) { install(signalNumber, onTerminationSignal, 0, Ignored::Kept, true); });
    install(SIGTSTP, onSuspendSignal, 0, Ignored::Kept, true);
    install(SIGWINCH, onResizeSignal, static_cast<int>(SA_RESTART), Ignored::Overridden, true);
    // sa_flags is an int: SA_RESETHAND's bit goes into it as it stands.
    for (int signalNumber : CrashSignals)
        install(signalNumber, onCrashSignal, static_cast<int>(SA_RESETHAND), Ignored::Overridden, false);
    for (int signalNumber : IgnoredSignals) install(signalNumber, SIG_IGN, 0, Ignored::Overridden, false);
}

void TerminalBackend::restoreSignalHandlers() {
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (!changedAction_[signalNumber]) continue;
        sigaction(signalNumber, &previousActions_[signalNumber], nullptr);
        changedAction_[signalNumber] = false;
    }
}

void TerminalBackend::close() {
    if (!open_) return;
    open_ = false;
    if (tone_) {
        tone_->stop();
        tone_.reset();
    }
    mousemask(0, nullptr);
    setCursorVisibility(1);
    leaveTerminalModes();
    cursesActive = false;
    restoreSignalHandlers();
    crashResetLength = 0;
    crashTermiosSaved = 0;
}

void TerminalBackend::printTo(FILE* stream, const char* text) {
    close();
    std::fputs(text, stream);
    std::fflush(stream);
}

// Asks on the controlling terminal for Enter and waits for it (or for the
// terminal to go away). Keys pressed before the question are not its answer.
void waitForEnter() {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return;  // no terminal to ask on
    static const char question[] = "Press Enter to close this window";
    ssize_t written = write(tty, question, sizeof question - 1);
    (void)written;
    tcflush(tty, TCIFLUSH);
    char c = 0;
    for (;;) {
        ssize_t n = read(tty, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n' || c == '\r') break;
    }
    ::close(tty);
}

void TerminalBackend::endProgram(int status) {
    if (companion != nullptr && !companionEnded) {
        companionEnded = true;
        companion->ending(status);
    }
    close();
    std::fflush(nullptr);
    // A signal asked for the end at once, and a hang-up left no window.
    if (pauseAtEnd_ && status < 128) waitForEnter();
    std::exit(status);
}

void TerminalBackend::checkSignals() {
    if (!open_) return;
    int signalNumber = terminationSignal;
    if (signalNumber != 0) endProgram(128 + signalNumber);
    if (suspendRequested) {
        suspendRequested = 0;
        suspend();
    }
}

VideoMode TerminalBackend::initialVideoMode() {
    if (noColorRequested()) return VideoMonochrome;
    if (open_ && !has_colors()) return VideoMonochrome;
    return VideoColour;
}

void TerminalBackend::setRendering(VideoMode videoMode, bool direct) {
    VideoMode mode = videoMode == VideoBlackAndWhite || videoMode == VideoMonochrome ? videoMode : VideoColour;
    videoMode_ = mode;
    direct_ = direct;
    diff_.setLooks(outputLooks());  // new looks: the next present is whole
    diff_.setWholeRows(!direct_);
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

// True when the terminal's size is no longer the one curses knows.
bool TerminalBackend::sizeChanged() const {
    struct winsize size;
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
           (size.ws_row != LINES || size.ws_col != COLS);
}

// Resizes curses to the terminal when its size changed. True when the
// picture has to be drawn anew: after any size change signalled, since the
// terminal may have lost cells on the way (smaller, then back); the screen
// then stands in the middle of the terminal. The flag is taken before the
// size is read: a change after the read sets it again for the next wait.
bool TerminalBackend::followTerminalSize() {
    bool changed = resizeSignalled != 0;
    resizeSignalled = 0;
    struct winsize size;
    if (sizeChanged() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        resizeterm(size.ws_row, size.ws_col);
        changed = true;
    }
    if (changed || LINES != knownLines_ || COLS != knownColumns_) {
        knownLines_ = LINES;
        knownColumns_ = COLS;
        clearok(curscr, TRUE);  // what the terminal shows after a resize is unknown
        diff_.invalidate();
        changed = true;
        keepCrashResetString();  // a crash puts the size back only while it is the one asked for
    }
    originRow_ = LINES > ScreenRows ? (LINES - ScreenRows) / 2 : 0;
    originColumn_ = COLS > ScreenColumns ? (COLS - ScreenColumns) / 2 : 0;
    return changed;
}

void TerminalBackend::showSizeNotice(bool resized) {
    if (noticeShown_ && !resized) return;
    werase(stdscr);
    const std::vector<std::string> lines = sizeNoticeLines({LINES, COLS}, environment_);
    for (size_t line = 0; line < lines.size(); ++line)
        mvwaddnstr(stdscr, static_cast<int>(line), 0, lines[line].c_str(), COLS);
    setCursorVisibility(0);
    wnoutrefresh(stdscr);
    doupdate();
    noticeShown_ = true;
    diff_.invalidate();
}

void TerminalBackend::putCell(int row, int column, const Cell& cell) {
    CellLook look = glyphLook(cell.ch, cell.attr, videoMode_, scheme_, hasDim_, hasUnderline_);
    const uint8_t ch = hiddenText(cell.attr) ? ' ' : cell.ch;  // shown as a blank in every mode
    // Without colour every cell keeps the terminal's own colours (pair 0).
    bool coloured = videoMode_ == VideoColour && scheme_ != ColourScheme::None;
    short pair = static_cast<short>(coloured ? look.pair + pairOffset_ : 0);
    attr_t attributes = A_NORMAL;
    if (look.bold) attributes |= A_BOLD;
    if (look.dim) attributes |= A_DIM;
    if (look.underline) attributes |= A_UNDERLINE;
    if (look.reverse) attributes |= A_REVERSE;
    if (look.blink) attributes |= A_BLINK;
    row += originRow_;
    column += originColumn_;
    // The bottom-right cell reports ERR (the cursor cannot move past it)
    // although it is written: the results are not errors.
    if (utf8_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode[ch]), L'\0'};
        cchar_t glyph;
        setcchar(&glyph, text, attributes, pair, nullptr);
        mvwadd_wch(stdscr, row, column, &glyph);
    } else {
        GlyphStandIn standIn = glyphStandIn(ch);
        chtype glyph = standIn.acs ? NCURSES_ACS(standIn.acs)
                                   : static_cast<chtype>(static_cast<unsigned char>(standIn.ascii));
        mvwaddch(stdscr, row, column, glyph | attributes | COLOR_PAIR(pair));
    }
}

bool TerminalBackend::present(const Screen& screen, int cursorColumn, int cursorRow,
                              CursorShape cursorShape) {
    if (!open_) return true;
    bool resized = followTerminalSize();
    if (LINES < ScreenRows || COLS < ScreenColumns) {
        showSizeNotice(resized);
        return false;
    }
    const ScreenChanges changes = diff_.update(screen);
    // A larger terminal shows blanks in its own colours around the screen.
    if (changes.wholeScreen) werase(stdscr);
    noticeShown_ = false;

    // Every cell of a run goes into curses' copy, the bridged ones too: a
    // blank left out keeps its old text colour there, and curses, writing
    // through it between two changes, would switch colours twice for it.
    // Cells put as they were cost nothing: curses sends only what differs
    // from its picture of the terminal.
    for (const CellRun& run : changes.runs) {
        for (int column = run.column; column < run.column + run.length; ++column)
            putCell(run.row, column, screen.cells[run.row][column]);
        // Without direct output the row goes out whole, not just its changes.
        if (!direct_ && !changes.wholeScreen) wredrawln(stdscr, run.row + originRow_, 1);
    }
    const bool anyCell = !changes.empty();

    // curs_set: 0 invisible, 1 normal, 2 very visible (the block).
    int visibility = cursorShape == CursorHidden ? 0 : cursorShape == CursorBlock ? 2 : 1;
    if (cursorColumn < 1) cursorColumn = 1;
    if (cursorColumn > ScreenColumns) cursorColumn = ScreenColumns;
    if (cursorRow < 1) cursorRow = 1;
    if (cursorRow > ScreenRows) cursorRow = ScreenRows;
    bool cursorChanged = visibility != cursorVisibility_ ||
                         (visibility != 0 && (cursorColumn != lastCursorColumn_ ||
                                              cursorRow != lastCursorRow_));
    if (!anyCell && !cursorChanged) return true;  // nothing to send, not even a flush

    setCursorVisibility(visibility);
    // A hidden cursor may stay wherever the last cell left it: moving it
    // back would cost bytes on every update for nothing to see.
    leaveok(stdscr, visibility == 0 ? TRUE : FALSE);
    if (visibility != 0) wmove(stdscr, cursorRow - 1 + originRow_, cursorColumn - 1 + originColumn_);
    wnoutrefresh(stdscr);
    doupdate();
    lastCursorColumn_ = cursorColumn;
    lastCursorRow_ = cursorRow;
    return true;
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

// True when a flag-setting signal has come that a wait must return for.
bool signalWaiting() { return terminationSignal != 0 || suspendRequested != 0 || resizeSignalled != 0; }

// Blocks until standard input is readable (when `input` is true), a
// flag-setting signal arrives or timeoutMs pass (timeoutMs < 0: no limit).
// The flag-setting signals are blocked between the look at their flags and
// the ppoll, which lets them in again: one that arrives in between still
// interrupts the ppoll instead of being noticed only after it.
void TerminalBackend::blockForInput(int timeoutMs, bool input) {
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &waitBlocked_, &previous);
    // Closed, the flags are no one's to take: only the time counts.
    if (!open_ || !signalWaiting()) {
        waitSet_.clear();
        if (input) waitSet_.push_back({STDIN_FILENO, POLLIN, 0});
        const size_t own = waitSet_.size();
        if (companion != nullptr) {
            const int due = companion->addDescriptors(waitSet_);
            if (due >= 0 && (timeoutMs < 0 || due < timeoutMs)) timeoutMs = due;
        }
        struct timespec limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        ppoll(waitSet_.data(), waitSet_.size(), timeoutMs < 0 ? nullptr : &limit, &previous);
        if (companion != nullptr) companion->serve(std::span<const pollfd>(waitSet_).subspan(own));
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

InputEvent TerminalBackend::pollInput() {
    InputEvent event;
    if (!open_) return event;
    checkSignals();
    if (!decoder_.hasInput()) {
        readAvailable();
        decoder_.expire(monotonicMs());
    }
    decoder_.next(event);
    if (event.kind == InputEvent::MousePress) {
        // The terminal's cell, as a cell of the screen in its middle; one
        // beside the screen falls outside 1..80 and 1..25.
        event.column = static_cast<int16_t>(event.column - originColumn_);
        event.row = static_cast<int16_t>(event.row - originRow_);
    }
    return event;
}

void TerminalBackend::waitInput(int timeoutMs) {
    if (!open_) {  // nothing to read from: wait out the time, never spin
        sleepMs(timeoutMs >= 0 ? timeoutMs : 1000);
        return;
    }
    checkSignals();
    if (decoder_.hasInput()) return;
    int64_t now = monotonicMs();
    decoder_.expire(now);
    if (decoder_.hasInput()) return;
    // Held bytes (a lone Escape) are decided when their delay runs out.
    int limit = timeoutMs;
    int decision = decoder_.msUntilDecision(now);
    if (decision >= 0 && (limit < 0 || decision < limit)) limit = decision;
    blockForInput(limit, true);
    checkSignals();
    readAvailable();
    decoder_.expire(monotonicMs());
}

// Sleeps in the same blocking call as the waits, so that a size change is
// never missed: it ends the sleep early (the caller shows the screen anew
// first), as an end or a suspend is taken at once.
void TerminalBackend::sleepMs(int ms) {
    checkSignals();
    if (ms <= 0) return;
    const int64_t endNs = clockNs(CLOCK_MONOTONIC) + static_cast<int64_t>(ms) * 1000000;
    for (;;) {
        if (open_ && resizeSignalled) return;
        const int64_t leftNs = endNs - clockNs(CLOCK_MONOTONIC);
        if (leftNs <= 0) return;
        // Whole milliseconds, rounded up: the sleep never ends before its time.
        blockForInput(static_cast<int>((leftNs + 999999) / 1000000), false);
        checkSignals();
    }
}

}  // namespace

void setTerminalCompanion(TerminalCompanion* next) {
    companion = next;
    companionEnded = false;
}

Backend& terminalBackend() {
    static TerminalBackend backend;
    return backend;
}
