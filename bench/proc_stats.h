#pragma once
// What the kernel counts for a running process, read from /proc.

#include <sys/types.h>

#include <cstdint>

struct ProcSample {
    bool valid = false;
    uint64_t cpuNs = 0;       // time on a CPU (schedstat), nanoseconds
    uint64_t cpuTicks = 0;    // utime + stime (stat), clock ticks
    uint64_t voluntarySwitches = 0;
    uint64_t involuntarySwitches = 0;
    uint64_t peakResidentKb = 0;  // VmHWM
    uint64_t wakeUps() const { return voluntarySwitches + involuntarySwitches; }
};

// Reads the figures of `pid`, which must not have been reaped yet; valid is
// false when its /proc entry cannot be read.
ProcSample sampleProcess(pid_t pid);

// Seconds of CPU time between two samples, from the nanosecond counter when
// the kernel keeps it, else from the ticks.
double cpuSecondsBetween(const ProcSample& before, const ProcSample& after);
