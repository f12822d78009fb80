#pragma once
// One pane of a private tmux server (its own -L socket, no configuration
// file), 80x25 unless asked otherwise, running an interactive shell with a
// clean environment. tmux is a second, independent terminal: its pane flags
// show whether a program gave the terminal back.
//
// Waits poll the pane with a deadline; there is no event to wait on.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "launch.h"

// Whether tmux can be run here; tests skip themselves when it cannot.
bool tmuxAvailable();

class TmuxPane {
public:
    // Starts the server and a shell in `cwd`, with HOME=cwd,
    // TERM=tmux-256color, LANG=C.UTF-8, TAVRINEL_SOUND=off,
    // TAVRINEL_CAPTIONS=off, TAVRINEL_PUZZLES empty (no puzzle folder is
    // searched) and the prompt "$ ".
    explicit TmuxPane(const std::string& cwd, int columns = 80, int rows = 25);
    ~TmuxPane();  // kills the server
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Types a command line into the shell and presses Enter.
    void run(std::string_view commandLine);
    // send-keys with tmux key names ("Escape", "C-c", "M-q", "F1").
    void keys(const std::vector<std::string>& names);
    // send-keys -l: the text as it stands.
    void literal(std::string_view text);
    // From now on every byte the pane's programs write is appended to the
    // file at `path` (pipe-pane), as tmux reads it, before tmux acts on it.
    void pipeOutputTo(const std::string& path);

    std::string capture(bool escapes = false) const;  // capture-pane -p [-e]
    // A pane format such as "#{alternate_on}", expanded by tmux.
    std::string format(std::string_view fmt) const;
    int flag(std::string_view name) const;  // "alternate_on" -> 0 or 1

    ::testing::AssertionResult waitForText(std::string_view text, int deadlineMs = 5000) const;

    const std::string& socket() const { return socket_; }

private:
    // Runs tmux with these arguments on our socket; returns its stdout.
    std::string tmux(const std::vector<std::string>& args, bool mustSucceed = true) const;

    std::string socket_;
    std::string socketPath_;
    std::string target_ = "e2e";
};

// The single-quoted form of `text` for a POSIX shell.
std::string shellQuote(std::string_view text);
