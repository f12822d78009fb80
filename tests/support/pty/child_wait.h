#pragma once
// Deadlines for the programs the end-to-end tests and the benchmark start,
// and a descriptor to wake on a child's end instead of polling for it.

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>

// A point in time a wait may not pass.
using Clock = std::chrono::steady_clock;
inline Clock::time_point deadlineIn(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// Whole milliseconds left until `deadline`, never negative.
inline int msUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A descriptor that polls readable once `pid` has ended, or -1 where the
// kernel has none.
inline int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}
