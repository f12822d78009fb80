// Waiting for a guess costs next to nothing: the game wakes only to draw the
// elapsed seconds (and once for a key), uses no measurable processor time
// and sends the terminal a few bytes a second. Counted from the kernel's records of the process,
// not from how long anything took.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game_fixture.h"

namespace {

struct ProcessCounters {
    long voluntary = 0;    // context switches of every thread: its waits
    long involuntary = 0;  // and its preemptions
    long cpuTicks = 0;     // user and system time in clock ticks
    long long cpuNs = -1;  // time on a processor in nanoseconds; -1 when the kernel keeps no schedstat
};

long fieldOf(const std::string& statusText, const std::string& name) {
    std::istringstream in(statusText);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

::testing::AssertionResult readCounters(pid_t pid, ProcessCounters& out) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    out = {};
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
        std::string status = slurp(task.path() / "status");
        long voluntary = fieldOf(status, "voluntary_ctxt_switches");
        long involuntary = fieldOf(status, "nonvoluntary_ctxt_switches");
        if (voluntary < 0 || involuntary < 0)
            return ::testing::AssertionFailure() << "no switch counts for " << task.path();
        out.voluntary += voluntary;
        out.involuntary += involuntary;
        // The scheduler's exact count, where the kernel keeps it; the ticks
        // below are samples.
        std::istringstream schedstat(slurp(task.path() / "schedstat"));
        long long ns = 0;
        if (schedstat >> ns) out.cpuNs = (out.cpuNs < 0 ? 0 : out.cpuNs) + ns;
    }
    if (error)
        return ::testing::AssertionFailure() << "cannot list " << proc / "task"
                                             << ": " << error.message();

    // Fields 14 and 15 of stat; the command name before them is in
    // parentheses and may hold blanks, so count from the last ')'.
    std::string stat = slurp(proc / "stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return ::testing::AssertionFailure() << "unreadable " << proc / "stat";
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) out.cpuTicks = std::stol(field);
        if (number == 15) out.cpuTicks += std::stol(field);
    }
    return ::testing::AssertionSuccess();
}

// The seconds the title bar shows at columns 75 to 78.
int elapsedShown(const PtyTerminal& term) {
    std::string digits = term.text(75, 1, 4);
    try {
        return std::stoi(digits);
    } catch (const std::exception&) {
        return -1;
    }
}

// What the game did over a window of waiting, from the kernel's records.
struct Window {
    double seconds = 0;
    long wakeUps = 0;
    long preemptions = 0;
    long ticks = 0;
    long long cpuNs = -1;  // -1: the scheduler's count is not there
    size_t bytes = 0;
    size_t bytesBefore = 0;
    int secondsBefore = 0;
};

// 0.1 % of three seconds is 3 ms, less than one tick of 10 ms: a tick may
// fall on the game while it draws, two may not. The scheduler's own count
// allows exactly 0.1 % of the window.
bool withinCpu(const Window& w) {
    return w.ticks <= 1 && (w.cpuNs < 0 || w.cpuNs <= static_cast<long long>(w.seconds * 1e6));
}

}  // namespace

class Budget : public GameTest {
protected:
    static constexpr int WindowMs = 3000;

    // The game at its first guess. The beginner level has no time limit:
    // the wait goes on for ever.
    void startWaiting() {
        start({"-n", "-p1Ann"}, {{"small.pzl", smallPuzzleFile(1)}});
        ASSERT_TRUE(passDescriptionBox());
        ASSERT_TRUE(term().waitFor([&] { return elapsedShown(term()) >= 0; }, "the elapsed seconds"));
    }

    // Until the seconds shown change: the frame is then all in, and what
    // follows begins just after a second has ticked.
    void waitForTheSecondToChange() {
        const int shown = elapsedShown(term());
        ASSERT_TRUE(term().waitFor([&] { return elapsedShown(term()) != shown; }, "the seconds to change"));
    }

    // Takes in the output for `ms`, as a terminal would.
    void takeOutputFor(int ms) {
        for (Clock::time_point end = deadlineIn(ms); msUntil(end) > 0;) term().pump(msUntil(end));
    }

    // Measures a window of WindowMs; `first` (if any) is sent to the game as
    // the window opens.
    void measure(Window& w, const std::string& first) {
        ProcessCounters before, after;
        ASSERT_TRUE(readCounters(term().pid(), before));
        w.secondsBefore = elapsedShown(term());
        w.bytesBefore = term().bytesReceived();
        const Clock::time_point windowStart = Clock::now();
        if (!first.empty()) {
            type(first);
            w.secondsBefore = 0;  // the turn starts its seconds again
        }
        takeOutputFor(WindowMs);
        ASSERT_TRUE(readCounters(term().pid(), after));
        w.seconds = std::chrono::duration<double>(Clock::now() - windowStart).count();
        w.bytes = term().bytesReceived() - w.bytesBefore;
        w.wakeUps = after.voluntary - before.voluntary;
        w.preemptions = after.involuntary - before.involuntary;
        w.ticks = after.cpuTicks - before.cpuTicks;
        if (before.cpuNs >= 0 && after.cpuNs >= 0) w.cpuNs = after.cpuNs - before.cpuNs;
    }

    // A window that opens `afterTickMs` after a second has ticked, with
    // `first` sent then. Other load on the machine can only add processor
    // time: a window that misses is measured again, up to three in all, and
    // the last one counts.
    void measureWaiting(Window& w, int afterTickMs, const std::string& first) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(waitForTheSecondToChange());
            takeOutputFor(afterTickMs);
            ASSERT_NO_FATAL_FAILURE(measure(w, first));
            if (withinCpu(w)) break;
        }
    }

    // The game was waiting all along, and drawing the seconds; it woke at
    // most twice a second and `more` times besides, sent a few bytes a
    // second (and a drawing of the seconds for each of the `more`) and used
    // no measurable processor time.
    void expectCheapWaiting(const Window& w, long more) {
        ASSERT_TRUE(term().running());
        EXPECT_TRUE(term().screenContains("Letters:")) << term().dump();
        EXPECT_GE(elapsedShown(term()), w.secondsBefore + 2) << term().dump();

        // A wake-up is a return from a wait: the voluntary switches. Two a
        // second, and one more at each edge of the window. Preemptions are
        // the machine's doing (the reader of the terminal waking, other
        // load); a game that spun would show in the processor time.
        EXPECT_LE(w.wakeUps, static_cast<long>(std::floor(2 * w.seconds)) + 2 + more)
            << "over " << w.seconds << " s (and " << w.preemptions << " preemptions)";
        EXPECT_TRUE(withinCpu(w)) << w.ticks << " ticks of " << 1000 / sysconf(_SC_CLK_TCK) << " ms, "
                                  << w.cpuNs << " ns on a processor, over " << w.seconds << " s";
        EXPECT_LE(w.bytes, static_cast<size_t>(40 * (w.seconds + static_cast<double>(more))))
            << "received: " << printable(term().output().substr(w.bytesBefore));
    }
};

TEST_F(Budget, WaitingForAGuessWakesTwiceASecondAtMost) {
    ASSERT_NO_FATAL_FAILURE(startWaiting());
    Window w;
    ASSERT_NO_FATAL_FAILURE(measureWaiting(w, 0, ""));
    expectCheapWaiting(w, 0);
    RecordProperty("wake_ups", static_cast<int>(w.wakeUps));
    RecordProperty("preemptions", static_cast<int>(w.preemptions));
    RecordProperty("bytes", static_cast<int>(w.bytes));
}

// A key in the middle of a second wakes the game once; the wait it goes
// back to still lasts until the next second, however much of this one is
// left. The turn ignores a digit (and starts its seconds again).
TEST_F(Budget, AKeyInTheMiddleOfASecondWakesTheGameOnce) {
    ASSERT_NO_FATAL_FAILURE(startWaiting());
    Window w;
    ASSERT_NO_FATAL_FAILURE(measureWaiting(w, 400, "5"));
    expectCheapWaiting(w, 1);
    RecordProperty("wake_ups", static_cast<int>(w.wakeUps));
    RecordProperty("preemptions", static_cast<int>(w.preemptions));
}
