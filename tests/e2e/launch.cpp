#include "launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

std::string ExitStatus::describe() const {
    if (exited) return "exit status " + std::to_string(code);
    if (signaled) return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "no status";
}

ExitStatus decodeWaitStatus(int status) {
    ExitStatus result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signaled = true;
        result.signal = WTERMSIG(status);
    }
    return result;
}

void buildExecStrings(const Launch& launch, ExecStrings& out) {
    out.argvStrings.clear();
    out.argvStrings.push_back(launch.program);
    out.argvStrings.insert(out.argvStrings.end(), launch.args.begin(), launch.args.end());

    std::map<std::string, std::string> env = {
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
        {"HOME", launch.cwd},
        {"TERM", "xterm-256color"},
        {"LANG", "C.UTF-8"},
        {"TAVRINEL_SOUND", "off"},
        {"TAVRINEL_CAPTIONS", "off"},
        {"TAVRINEL_PUZZLES", ""},
    };
    for (const auto& [name, value] : launch.env) {
        if (value)
            env[name] = *value;
        else
            env.erase(name);
    }
    out.envStrings.clear();
    for (const auto& [name, value] : env) out.envStrings.push_back(name + "=" + value);

    out.argv.clear();
    for (auto& s : out.argvStrings) out.argv.push_back(s.data());
    out.argv.push_back(nullptr);
    out.envp.clear();
    for (auto& s : out.envStrings) out.envp.push_back(s.data());
    out.envp.push_back(nullptr);
}

namespace {

void childFail(const char* what) {
    // Only async-signal-safe calls here: we are between fork and exec, so
    // the error number is written as digits, not looked up.
    char number[16];
    // Digits are stored lowest first and written backwards: errno 13 is stored as '3', '1' and
    // printed as 13. The length test makes 0 print one digit.
    int length = 0;
    for (unsigned e = static_cast<unsigned>(errno); length == 0 || e > 0; e /= 10)
        number[length++] = static_cast<char>('0' + e % 10);
    (void)!write(2, "e2e launch: ", 12);
    (void)!write(2, what, strlen(what));
    (void)!write(2, ": errno ", 8);
    while (length > 0) (void)!write(2, &number[--length], 1);
    (void)!write(2, "\n", 1);
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // process.
    _exit(127);
}

void redirect(const std::string& path, int fd, int flags) {
    if (path.empty()) return;
    int opened = open(path.c_str(), flags, 0644);
    if (opened < 0) childFail(path.c_str());
    if (dup2(opened, fd) < 0) childFail("dup2");
    close(opened);
}

}  // namespace

void execLaunch(const Launch& launch, ExecStrings& strings) {
    // Redirections come before chdir, so relative paths count from the test's own directory, not
    // from launch.cwd.
    redirect(launch.stdinPath, 0, O_RDONLY);
    redirect(launch.stdoutPath, 1, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(launch.stderrPath, 2, O_WRONLY | O_CREAT | O_TRUNC);
    if (chdir(launch.cwd.c_str()) != 0) childFail(launch.cwd.c_str());
    // The program must find every signal at its default, as from a shell.
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    // Blocked signals stay blocked across execve, so the mask needs clearing as well as the
    // handlers.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The crash tests need no core files.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (launch.fileSizeLimit >= 0) {
        rlimit size{static_cast<rlim_t>(launch.fileSizeLimit), static_cast<rlim_t>(launch.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &size) != 0) childFail("setrlimit");
    }
    // execve does not search PATH. A relative program path is resolved from launch.cwd, and the
    // call returns only on failure.
    execve(strings.argv[0], strings.argv.data(), strings.envp.data());
    childFail(strings.argv[0]);
    _exit(127);
}

// The child is checked before the clock, so one that has already ended is reaped even at an
// expired deadline. An empty result leaves killing it to the caller.
std::optional<ExitStatus> waitForChild(pid_t pid, Clock::time_point deadline) {
    int pidfd = openPidfd(pid);
    std::optional<ExitStatus> result;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result = decodeWaitStatus(status);
            break;
        }
        if (done < 0 && errno != EINTR) break;
        int left = msUntil(deadline);
        if (left == 0) break;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, left);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 10)));
        }
    }
    if (pidfd >= 0) close(pidfd);
    return result;
}

PipedResult runPiped(const Launch& launch, int deadlineMs) {
    Clock::time_point deadline = deadlineIn(deadlineMs);
    Launch piped = launch;
    if (piped.stdinPath.empty()) piped.stdinPath = "/dev/null";
    ExecStrings strings;
    buildExecStrings(piped, strings);
    int outPipe[2], errPipe[2];
    // The original pipe ends close at exec; the copies dup2 puts on 1 and 2 stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        execLaunch(piped, strings);
    }
    // While the parent held a write end, read could never report the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);

    PipedResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        int left = msUntil(deadline);
        if (left == 0) break;
        if (poll(fds, 2, left) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // poll ignores negative descriptors, which is how a finished pipe drops out. A hang-up
            // alone also leads to a read, which then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& p : fds)
        if (p.fd >= 0) close(p.fd);
    // A program may close its output and keep running, so its exit is awaited in the time left:
    // output ending after 4800 of 5000 ms leaves 200.
    result.status = waitForChild(pid, deadline);
    if (!result.status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return result;
}
