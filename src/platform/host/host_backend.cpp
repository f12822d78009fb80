#include "platform/host/host_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/join_link.h"
#include "platform/host/room_key.h"
#include "platform/host/server.h"
#include "platform/host/session.h"
#include "platform/host/site.h"
#include "platform/terminal/terminal.h"

namespace {

// How long the end may take to reach the devices before the program ends.
constexpr int EndFlushMs = 500;
constexpr const char* StoppedText = "The game was stopped";

int64_t clockMs(clockid_t clock) {
    struct timespec now;
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t monotonicNowMs() { return clockMs(CLOCK_MONOTONIC); }

// --- Signals without a terminal ---------------------------------------------
// As on the terminal: the ones that end the program set a flag, Ctrl+Z from
// the shell sets another, and both are let in only in the wait's ppoll, so
// that one that comes between the look at the flags and the wait ends the
// wait at once. A write to a socket that is gone fails instead of ending the
// program.
volatile sig_atomic_t endingSignal = 0;
volatile sig_atomic_t stopRequested = 0;

extern "C" void onEndingSignal(int signalNumber) { endingSignal = signalNumber; }
extern "C" void onStopSignal(int) { stopRequested = 1; }

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

bool utf8Locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

class HostBackend final : public Backend, public TerminalCompanion {
public:
    HostBackend(const HostOptions& options, Backend& terminal)
        : options_(options), terminal_(options.noTerminal ? nullptr : &terminal) {}

    bool open(std::string& reason) override;
    void close() override {
        if (terminal_ != nullptr) terminal_->close();
    }
    void printStdout(const char* text) override {
        endText_ += text;
        if (terminal_ != nullptr) {
            terminal_->printStdout(text);
        } else {
            std::fputs(text, stdout);
            std::fflush(stdout);
        }
    }
    void printStderr(const char* text) override {
        if (terminal_ != nullptr) {
            terminal_->printStderr(text);
        } else {
            std::fputs(text, stderr);
            std::fflush(stderr);
        }
    }
    bool present(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape) override;
    InputEvent pollInput() override;
    void waitInput(int timeoutMs) override;
    int64_t monotonicMs() override { return terminal_ ? terminal_->monotonicMs() : monotonicNowMs(); }
    int64_t calendarMs() override { return terminal_ ? terminal_->calendarMs() : clockMs(CLOCK_REALTIME); }
    int64_t suspendedMs() override { return terminal_ ? terminal_->suspendedMs() : suspendedMs_; }
    void sleepMs(int ms) override;
    void toneOn(int frequencyHz, ToneKind kind) override {
        if (terminal_ != nullptr) terminal_->toneOn(frequencyHz, kind);
        if (session_) session_->toneOn(frequencyHz, kind);
    }
    void toneOff() override {
        if (terminal_ != nullptr) terminal_->toneOff();
        if (session_) session_->toneOff();
    }
    void bell() override {
        if (terminal_ != nullptr) terminal_->bell();
        if (session_) session_->bell();
    }
    // Without a terminal nothing sounds here: the captions are on by default.
    RealTones realTones() override { return terminal_ ? terminal_->realTones() : RealTones::No; }
    // The devices' terminals report clicks, whatever the host's does.
    bool hasMouse() override { return true; }
    VideoMode initialVideoMode() override { return terminal_ ? terminal_->initialVideoMode() : VideoColour; }
    void setRendering(VideoMode videoMode, bool direct) override {
        if (terminal_ != nullptr) terminal_->setRendering(videoMode, direct);
        videoMode_ = videoMode;
        direct_ = direct;
        if (session_) session_->setRendering(videoMode, direct);
    }
    void acceptInputFrom(const InputGate& gate) override {
        if (session_) session_->acceptInputFrom(gate);
    }
    void playersChanged(const PlayersShown& players) override {
        if (session_) session_->playersChanged(players);
    }
    void inputExpected(InputKind kind) override {
        if (terminal_ != nullptr) terminal_->inputExpected(kind);
        if (session_) session_->inputExpected(kind);
    }
    void captionTold(const std::string& text) override {
        if (session_) session_->caption(text);
    }
    // The devices are told the end before the terminal waits for Enter.
    void pauseAtEnd() override {
        if (terminal_ != nullptr) terminal_->pauseAtEnd();
    }
    [[noreturn]] void endProgram(int status) override;

    // TerminalCompanion
    int addDescriptors(std::vector<pollfd>& descriptors) override {
        return server_ ? server_->addDescriptors(descriptors, monotonicMs()) : -1;
    }
    void serve(std::span<const pollfd> descriptors) override {
        if (server_) server_->serve(descriptors, monotonicMs());
    }
    void suspending() override { pause(true); }
    void resumed() override { pause(false); }
    void ending(int status) override { tellTheEnd(status); }

private:
    bool prepare(std::string& reason);
    void printInvitation(const std::vector<std::string>& links) const;
    void waitForEnter();
    void pause(bool paused);
    void tellTheEnd(int status);
    void installSignals();
    void checkSignals();
    void stopHere();
    void blockWithoutTerminal(int timeoutMs);

    HostOptions options_;
    Backend* terminal_;
    std::unique_ptr<HostServer> server_;
    std::unique_ptr<HostSession> session_;
    std::string link_;
    QrCode qr_;
    bool qrMade_ = false;
    std::string endText_;  // what the game printed at its end (the standings)
    bool told_ = false;    // the devices were told the end
    bool open_ = false;
    bool paused_ = false;  // suspended (with the terminal too small, present says so)
    VideoMode videoMode_ = VideoColour;
    bool direct_ = true;
    int64_t suspendedMs_ = 0;
    sigset_t waitBlocked_{};
    std::vector<pollfd> waitSet_;
};

// The room key, the page's files, the listening socket, the link and its
// QR code, and the session; nothing printed yet.
bool HostBackend::prepare(std::string& reason) {
    std::string key;
    if (!makeSecret(key)) {
        reason = "the system gives no random bytes for the room key";
        return false;
    }
    std::error_code error;
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    Site site;
    if (error || !loadSite(siteFolderFor(executable), site, reason)) {
        if (error) reason = "the program cannot find its own folder, where the page's files are";
        return false;
    }
    server_ = std::make_unique<HostServer>(std::move(site));
    if (!server_->start(options_.address, options_.port, reason)) {
        server_.reset();
        return false;
    }
    SessionSettings settings;
    settings.roomKey = key;
    settings.hostIsDevice = options_.noTerminal;
    std::vector<std::string> links;
    if (!options_.publicUrl.empty()) {
        links.push_back(publicJoinLink(options_.publicUrl, key));
    } else if (!everyInterface(options_.address)) {
        links.push_back(joinLink(options_.address, server_->port(), key));
    } else {
        for (const std::string& host : joinHosts(systemRouteTable(), systemAddresses()))
            links.push_back(joinLink(host, server_->port(), key));
    }
    link_ = links.front();
    qrMade_ = encodeQr(link_, qr_);
    settings.joinLink = link_;
    if (qrMade_) settings.qrJson = qrJson(qr_);
    session_ = std::make_unique<HostSession>(*server_, settings);
    server_->attach(session_.get());
    session_->setRendering(videoMode_, direct_);
    printInvitation(links);
    return true;
}

void HostBackend::printInvitation(const std::vector<std::string>& links) const {
    std::string text = "Tavrinel is hosting a game. Friends join it from a phone or a browser at\n\n    ";
    text += links.front();
    text += "\n\n";
    // The QR code only where it can be drawn: a UTF-8 terminal.
    if (qrMade_ && isatty(STDOUT_FILENO) && utf8Locale()) {
        text += qrHalfBlocks(qr_);
        text += "\n";
    }
    if (links.size() > 1) {
        text += "or, on another network of this machine, at\n";
        for (size_t i = 1; i < links.size(); ++i) text += "    " + links[i] + "\n";
        text += "\n";
    }
    const std::string port = std::to_string(server_->port());
    if (everyInterface(options_.address))
        text += "Listening on every interface, port " + port +
                ": whoever can reach this machine and has the link can join.\n";
    else if (options_.address.rfind("127.", 0) == 0)
        text += "Listening on " + options_.address + " only, port " + port + ": only this machine can join.\n";
    else
        text += "Listening on " + options_.address + " only, port " + port + ".\n";
    if (options_.noTerminal)
        text += "The first device to join is the host.\n";
    else
        text += "Press Enter to start the game.\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Before the game's screen opens, the players have time to join: the
// network is served while the host reads the link out.
void HostBackend::waitForEnter() {
    for (;;) {
        waitSet_.clear();
        waitSet_.push_back({STDIN_FILENO, POLLIN, 0});
        const int due = server_->addDescriptors(waitSet_, monotonicMs());
        const int woken = poll(waitSet_.data(), waitSet_.size(), due);
        server_->serve(std::span<const pollfd>(waitSet_).subspan(1), monotonicMs());
        if (woken < 0 && errno != EINTR) return;
        if (!(waitSet_[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char bytes[256];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got <= 0) return;  // the end of input: the terminal's open will say what is wrong
        if (std::memchr(bytes, '\n', static_cast<size_t>(got)) || std::memchr(bytes, '\r', static_cast<size_t>(got)))
            return;
    }
}

bool HostBackend::open(std::string& reason) {
    if (open_) return true;
    if (terminal_ != nullptr && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
        reason = "standard input and output must be a terminal (or give --no-terminal)";
        return false;
    }
    if (!prepare(reason)) return false;
    if (terminal_ != nullptr) {
        waitForEnter();
        setTerminalCompanion(this);
        if (!terminal_->open(reason)) {
            setTerminalCompanion(nullptr);
            server_->finish(0, &monotonicNowMs);
            return false;
        }
    } else {
        installSignals();
    }
    open_ = true;
    return true;
}

bool HostBackend::present(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape) {
    const bool shown = terminal_ == nullptr || terminal_->present(screen, cursorColumn, cursorRow, cursorShape);
    if (session_) {
        // Behind the terminal's too-small notice the game is held: the
        // devices say so, and still see the screen.
        session_->setPaused(!shown || paused_);
        session_->present(screen, cursorColumn, cursorRow, cursorShape);
    }
    return shown;
}

InputEvent HostBackend::pollInput() {
    if (terminal_ != nullptr) {
        const InputEvent event = terminal_->pollInput();
        if (event.kind != InputEvent::None) return event;
    } else {
        checkSignals();
    }
    return session_ ? session_->takeInput() : InputEvent{};
}

void HostBackend::waitInput(int timeoutMs) {
    if (session_) {
        session_->flush();
        if (session_->inputWaiting()) return;
    }
    if (terminal_ != nullptr)
        terminal_->waitInput(timeoutMs);
    else
        blockWithoutTerminal(timeoutMs);
}

void HostBackend::sleepMs(int ms) {
    if (terminal_ != nullptr) {
        terminal_->sleepMs(ms);
        return;
    }
    checkSignals();
    const int64_t end = monotonicNowMs() + ms;
    for (int64_t left = ms; left > 0; left = end - monotonicNowMs()) blockWithoutTerminal(static_cast<int>(left));
}

void HostBackend::pause(bool paused) {
    paused_ = paused;
    if (!session_) return;
    session_->setPaused(paused);
    session_->flush();  // goes out now: the program stops next
}

void HostBackend::tellTheEnd(int status) {
    if (told_ || !session_) return;
    told_ = true;
    const std::string text = status >= 128 ? std::string(StoppedText) : endText_;
    session_->end(status, text);
    server_->finish(EndFlushMs, &monotonicNowMs);
}

void HostBackend::endProgram(int status) {
    if (terminal_ != nullptr) terminal_->endProgram(status);  // tells the devices first, as its companion
    tellTheEnd(status);
    std::fflush(nullptr);
    std::exit(status);
}

void HostBackend::installSignals() {
    sigemptyset(&waitBlocked_);
    auto install = [this](int signalNumber, void (*handler)(int)) {
        struct sigaction action, previous;
        std::memset(&action, 0, sizeof action);
        sigemptyset(&action.sa_mask);
        action.sa_handler = handler;
        if (sigaction(signalNumber, &action, &previous) != 0) return;
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (previous.sa_handler == SIG_IGN && handler != SIG_IGN)
            sigaction(signalNumber, &previous, nullptr);
        else if (handler != SIG_IGN)
            sigaddset(&waitBlocked_, signalNumber);
    };
    for (int signalNumber : EndingSignals) install(signalNumber, onEndingSignal);
    install(SIGTSTP, onStopSignal);
    install(SIGPIPE, SIG_IGN);
}

void HostBackend::checkSignals() {
    if (!open_ || terminal_ != nullptr) return;
    if (endingSignal != 0) endProgram(128 + endingSignal);
    if (stopRequested) {
        stopRequested = 0;
        stopHere();
    }
}

// Ctrl+Z from the shell: the devices are told the game is paused, the
// program stops, and the time stopped is not the game's.
void HostBackend::stopHere() {
    pause(true);
    const int64_t from = monotonicNowMs();
    struct sigaction stop, ours;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);  // returns once the program is continued
    sigaction(SIGTSTP, &ours, nullptr);
    suspendedMs_ += monotonicNowMs() - from;
    pause(false);
}

void HostBackend::blockWithoutTerminal(int timeoutMs) {
    checkSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &waitBlocked_, &previous);
    if (endingSignal == 0 && stopRequested == 0) {
        waitSet_.clear();
        const int due = server_ ? server_->addDescriptors(waitSet_, monotonicNowMs()) : -1;
        if (due >= 0 && (timeoutMs < 0 || due < timeoutMs)) timeoutMs = due;
        struct timespec limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        ppoll(waitSet_.data(), waitSet_.size(), timeoutMs < 0 ? nullptr : &limit, &previous);
        if (server_) server_->serve(waitSet_, monotonicNowMs());
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    checkSignals();
}

}  // namespace

Backend& hostBackend(const HostOptions& options, Backend& terminal) {
    static HostBackend backend(options, terminal);
    return backend;
}
