#pragma once
// How a program under test is started: its argv, directory, environment and
// the redirections of its standard streams. Shared by the pseudo-terminal
// runner and the piped runner.

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/pty/child_wait.h"

// One change to the base environment: a value, or std::nullopt to unset.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

struct Launch {
    std::string program = TAVRINEL_BINARY;
    std::vector<std::string> args;  // argv[1] onwards
    std::string cwd = ".";
    // Applied in order over the base environment: PATH, HOME (the working
    // directory), TERM=xterm-256color, LANG=C.UTF-8, TAVRINEL_SOUND=off,
    // TAVRINEL_CAPTIONS=off (the screens as they are without captions, which
    // the silence would show) and TAVRINEL_PUZZLES empty, so that puzzles
    // installed on the machine never change a result. Nothing is inherited from the test's own environment,
    // so ESCDELAY, NO_COLOR, TMUX and the like are absent unless a test sets
    // them.
    std::vector<EnvChange> env;
    int columns = 80;
    int rows = 25;
    // When not empty, the stream is redirected to (stdin: from) this file
    // instead of the terminal or pipe.
    std::string stdinPath;
    std::string stdoutPath;
    std::string stderrPath;
    // When not negative, the program's file size limit in bytes (as
    // `prlimit --fsize` sets it).
    long fileSizeLimit = -1;
};

// How a child ended, as waitpid tells it.
struct ExitStatus {
    bool exited = false;  // ended by exit(): `code` holds its status
    int code = -1;
    bool signaled = false;  // killed by `signal`
    int signal = 0;

    // The status a shell reports: the exit code, or 128 + the signal.
    int shellStatus() const { return exited ? code : 128 + signal; }
    std::string describe() const;
};

ExitStatus decodeWaitStatus(int status);

// The argv and environment of a launch as the strings execve takes; built
// before fork so that the child allocates nothing.
struct ExecStrings {
    std::vector<std::string> argvStrings;
    std::vector<std::string> envStrings;
    std::vector<char*> argv;
    std::vector<char*> envp;
};
void buildExecStrings(const Launch& launch, ExecStrings& out);

// In the child after fork: applies the redirections, the directory and
// default signal handling, then execs. Never returns (exit 127 on failure).
[[noreturn]] void execLaunch(const Launch& launch, ExecStrings& strings);

// Waits for `pid` to end, or until the deadline; reaps it. Wakes on the
// child's exit (pidfd), not on a timer.
std::optional<ExitStatus> waitForChild(pid_t pid, Clock::time_point deadline);

// The output of a program run with its standard output and error on pipes
// and its standard input from Launch::stdinPath (default /dev/null).
struct PipedResult {
    std::string out;
    std::string err;
    std::optional<ExitStatus> status;  // nullopt: killed at the deadline
};
PipedResult runPiped(const Launch& launch, int deadlineMs = 5000);
