/*
 * Drives a shell inside a private tmux server, so that a test can type into a terminal and read
 * back what it shows. Every action goes through tmux(), which runs the tmux program once per call
 * and waits for it to finish. The constructor starts the server and returns only when a prompt is
 * visible; the destructor kills the server. Typing does not wait for its effect, so callers poll
 * with waitForText() before they read the screen or flags.
 */
#include "tmux_pane.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

constexpr int TmuxCommandDeadlineMs = 5000;

// The process id keeps concurrent test processes apart, and the counter keeps panes within one
// process apart.
std::string uniqueSocketName() {
    static std::atomic<int> counter{0};
    return "tavrinel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds \'
// and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

bool tmuxAvailable() {
    Launch probe;
    probe.program = TMUX_PROGRAM;
    probe.args = {"-V"};
    PipedResult result = runPiped(probe, TmuxCommandDeadlineMs);
    return result.status && result.status->exited && result.status->code == 0;
}

TmuxPane::TmuxPane(const std::string& cwd, int columns, int rows) : socket_(uniqueSocketName()) {
    // env -i drops the caller's environment, and PS1 sets the prompt that the constructor waits
    // for.
    std::string shell = "exec env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=" + shellQuote(cwd) +
                        " TERM=tmux-256color LANG=C.UTF-8 TAVRINEL_SOUND=off TAVRINEL_CAPTIONS=off TAVRINEL_PUZZLES= PS1='$ ' ENV= sh -i";
    tmux({"new-session", "-d", "-s", target_, "-x", std::to_string(columns), "-y", std::to_string(rows), "-c",
          cwd, shell});
    socketPath_ = format("#{socket_path}");
    // A first prompt means the shell reads what we type.
    ::testing::AssertionResult ready = waitForText("$");
    // The destructor does not run for an object whose constructor throws, so the cleanup is
    // repeated here.
    if (!ready) {
        tmux({"kill-server"}, false);
        if (!socketPath_.empty()) unlink(socketPath_.c_str());
        throw std::runtime_error(std::string("the shell in tmux did not start: ") + ready.message());
    }
}

TmuxPane::~TmuxPane() {
    // The server may already be gone, and an exception leaving a destructor would end the whole
    // test process.
    tmux({"kill-server"}, false);
    // The server leaves its socket file behind.
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

std::string TmuxPane::tmux(const std::vector<std::string>& args, bool mustSucceed) const {
    Launch launch;
    launch.program = TMUX_PROGRAM;
    // The socket name selects this pane's own server; /dev/null keeps the user's tmux
    // configuration out.
    launch.args = {"-L", socket_, "-f", "/dev/null"};
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    PipedResult result = runPiped(launch, TmuxCommandDeadlineMs);
    bool ok = result.status && result.status->exited && result.status->code == 0;
    if (!ok && mustSucceed) {
        std::string command;
        for (const auto& a : launch.args) command += " " + a;
        throw std::runtime_error("tmux" + command + " failed: " + result.err);
    }
    return result.out;
}

void TmuxPane::run(std::string_view commandLine) {
    literal(commandLine);
    keys({"Enter"});
}

void TmuxPane::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys", "-t", target_};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

// With -l the text is typed character by character, so the word Enter is not taken as the key.
void TmuxPane::literal(std::string_view text) { tmux({"send-keys", "-t", target_, "-l", std::string(text)}); }

void TmuxPane::pipeOutputTo(const std::string& path) {
    tmux({"pipe-pane", "-O", "-t", target_, "cat >> " + shellQuote(path)});
}

std::string TmuxPane::capture(bool escapes) const {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", target_};
    if (escapes) args.push_back("-e");
    return tmux(args);
}

std::string TmuxPane::format(std::string_view fmt) const {
    std::string out = tmux({"display-message", "-p", "-t", target_, std::string(fmt)});
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

int TmuxPane::flag(std::string_view name) const {
    std::string value = format("#{" + std::string(name) + "}");
    // An empty expansion gives -1, which matches neither 0 nor 1; other non-numeric text makes
    // stoi throw.
    return value.empty() ? -1 : std::stoi(value);
}

::testing::AssertionResult TmuxPane::waitForText(std::string_view text, int deadlineMs) const {
    Clock::time_point deadline = deadlineIn(deadlineMs);
    std::string screen;
    for (;;) {
        screen = capture();
        if (screen.find(text) != std::string::npos) return ::testing::AssertionSuccess();
        // Checked after the capture, so even a deadline of 0 gets one look at the screen.
        if (msUntil(deadline) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(25, msUntil(deadline))));
    }
    return ::testing::AssertionFailure() << "gave up waiting for \"" << text << "\" in tmux after " << deadlineMs
                                         << " ms; the pane shows:\n"
                                         << screen;
}
