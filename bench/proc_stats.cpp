/*
 * Turns the text the kernel shows under /proc for a process into one sample, and two samples into
 * CPU seconds. The three entries are read one after another, so their figures are a moment apart.
 * A sample is valid only once both switch counts were found. Without schedstat the nanoseconds
 * stay 0, and the difference is then taken from the coarser ticks.
 */
#include "proc_stats.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after "name:" on its line of /proc/PID/status.
bool statusField(const std::string& status, const char* name, uint64_t& value) {
    // The leading newline ties the name to the start of a line. Without it
    // "voluntary_ctxt_switches" would also match inside "nonvoluntary_ctxt_switches".
    std::string key = std::string("\n") + name + ":";
    size_t at = ("\n" + status).find(key);
    if (at == std::string::npos) return false;
    // `at` counts in the text with a newline put in front, so the same place in `status` is one
    // less, hence the -1. strtoull skips the blanks after the colon.
    value = std::strtoull(status.c_str() + at + key.size() - 1, nullptr, 10);
    return true;
}

}  // namespace

ProcSample sampleProcess(pid_t pid) {
    ProcSample sample;
    std::string dir = "/proc/" + std::to_string(pid) + "/";

    std::string stat = readWhole(dir + "stat");
    // The command name may hold blanks and parentheses: fields count from the
    // last ')'. utime and stime are fields 14 and 15, the 12th and 13th after
    // the name.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return sample;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    uint64_t utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    sample.cpuTicks = utime + stime;

    std::string schedstat = readWhole(dir + "schedstat");
    if (!schedstat.empty()) sample.cpuNs = std::strtoull(schedstat.c_str(), nullptr, 10);

    std::string status = readWhole(dir + "status");
    if (status.empty()) return sample;
    bool ok = statusField(status, "voluntary_ctxt_switches", sample.voluntarySwitches) &&
              statusField(status, "nonvoluntary_ctxt_switches", sample.involuntarySwitches);
    statusField(status, "VmHWM", sample.peakResidentKb);
    sample.valid = ok;
    return sample;
}

double cpuSecondsBetween(const ProcSample& before, const ProcSample& after) {
    if (after.cpuNs > 0 && after.cpuNs >= before.cpuNs)
        return static_cast<double>(after.cpuNs - before.cpuNs) / 1e9;
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) ticksPerSecond = 100;
    return static_cast<double>(after.cpuTicks - before.cpuTicks) / static_cast<double>(ticksPerSecond);
}
