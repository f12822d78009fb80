// Measures the game on a pseudo-terminal of 80x25 beside a minimal curses
// program that does the least a waiting full-screen program can do: the
// start-up to the first game screen, the wait at a guess (CPU, wake-ups,
// output), the reply to each guess beside the fewest bytes that could carry
// it, and the peak memory; and the game alone with large folders: 100,000
// puzzle files listed, and a star pattern tried on long names. Prints
// medians over several runs with the budget of each figure; it judges
// nothing and always plays the same script.
//
// Usage: tavrinel_bench [--runs N] [--wait SECONDS] [--show-bytes] [--game PATH]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cell_cost.h"
#include "proc_stats.h"
#include "pty_session.h"

namespace fs = std::filesystem;

namespace {

constexpr int StepDeadlineMs = 5000;
constexpr int ScreenQuietMs = 100;  // the first screen has settled
constexpr int ReplyQuietMs = 50;    // a key's reply is over
constexpr int KeyPhaseMs = 250;     // keys go this far into a calendar second
constexpr const char* Guesses = "etaoinshrd";
// The large folders: so many puzzle files, and so many files of names so
// long with the pattern that a backtracking match would try in every way.
constexpr int LargeFolderFiles = 100000;
constexpr int LongNameFiles = 5;
constexpr size_t LongNameBytes = 250;
constexpr const char* StarPattern = "*a*a*a*a";
constexpr int LargeDeadlineMs = 120000;  // a slow build is measured too

struct Options {
    int runs = 5;
    int waitSeconds = 10;
    bool showBytes = false;  // print what the first run sent
    std::string game = TAVRINEL_BINARY;  // another build of the game, to try a change
};

// The reply to one key. The counts are doubles so that they can go through median() and
// percentile() like the times.
struct KeyFigures {
    double bytes = 0;
    double replyMs = 0;
    double fewest = 0;
    double changedCells = 0;
    std::string sent;  // the reply itself
};

struct RunFigures {
    // Start-up: when each step showed (ms from the start), game only.
    double nameEntryMs = 0, chooserMs = 0, descriptionMs = 0;
    double startMs = 0;           // start to the first game screen settled
    double firstScreenBytes = 0;  // game: from the key closing the box
    double startBytes = 0;        // everything from the start
    // The wait at a guess.
    double waitCpuMs = 0;
    double waitWakeUps = 0;
    double waitInvoluntary = 0;  // of the wake-ups, those by preemption
    double waitBytes = 0;
    std::string waitSent;
    std::vector<KeyFigures> keys;
    double peakKb = 0;
    // The large folders, game only: start to the name entry with the
    // 100,000 files in the current folder and in a puzzle folder, and start
    // to the message that no file was found for the star pattern.
    double largeHereMs = 0, largeFolderMs = 0, starPatternMs = 0;
};

// Thrown when a session does not reach the state the script expects. main catches it as a
// std::exception and stops, so no report is printed from an incomplete set of runs.
struct SessionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 4, 10 gives
// (2 + 4) / 2 = 3. No values give NAN.
double median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value below which `share` of the values lie (nearest rank).
double percentile(std::vector<double> values, double share) {
    // NAN has no place in an order, so such values go before the sort and do not count towards the
    // rank.
    std::erase_if(values, [](double x) { return std::isnan(x); });
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    // With 50 values and a share of 0.9 the rank is 45, which is index 44. A share of 1.0 gives
    // the last index, the largest value.
    size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[rank == 0 ? 0 : rank - 1];
}

// Bytes shown readably: ESC as "\e", other control bytes as \xNN.
std::string printable(std::string_view bytes) {
    std::string out;
    for (char byte : bytes) {
        // Where char is signed, the bytes of UTF-8 text would be negative and pass for control
        // bytes in the test below. As unsigned they go through unchanged and the text stays
        // readable.
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// `get` picks one figure out of a run. The median is taken figure by figure, so two rows of the
// report may come from different runs.
double medianOf(const std::vector<RunFigures>& runs, const std::function<double(const RunFigures&)>& get) {
    std::vector<double> values;
    for (const RunFigures& r : runs) values.push_back(get(r));
    return median(values);
}

std::string screenDump(const PtySession& session) {
    std::string out;
    for (int r = 0; r < 25; ++r) out += "  |" + session.row(r) + "\n";
    return out;
}

void expectText(PtySession& session, const char* text, int deadlineMs = StepDeadlineMs) {
    if (!session.waitForText(text, deadlineMs))
        throw SessionError(std::string("\"") + text + "\" never showed; the screen:\n" + screenDump(session));
}

// Waits, taking in output, until the calendar clock is `phaseMs` into a
// second, so that a key never shares its reply with a once-a-second redraw.
void waitForPhase(PtySession& session, int phaseMs) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long intoSecond = now.tv_nsec / 1000000;
    long delay = phaseMs - intoSecond;
    // For a phase of 250: at 100 ms into the second the delay is 150 ms. At 900 ms it is -650, and
    // the added 1000 makes it 350, which lands 250 ms into the next second.
    if (delay < 0) delay += 1000;
    session.pumpUntil(BenchClock::now() + std::chrono::milliseconds(delay));
}

// The start time is taken just before the fork, so these figures include creating the process and
// loading the program.
double sinceStart(const PtySession& session, TimePoint t) { return msBetween(session.startTime(), t); }

// The wait at a guess and the keys: the same for the game and the reference.
void measureWaitAndKeys(PtySession& session, const Options& options, RunFigures& figures) {
    // The kernel's counters run from the start of the process, so the wait is the difference
    // between a sample at each end of it.
    ProcSample before = sampleProcess(session.pid());
    // Serves twice: as a count to subtract, and as the offset in the collected output where the
    // bytes of the wait begin.
    uint64_t bytesBefore = session.bytesReceived();
    // Reads all the while instead of sleeping, so that the program never blocks on a full
    // terminal, which would add switches of its own.
    session.pumpUntil(BenchClock::now() + std::chrono::seconds(options.waitSeconds));
    ProcSample after = sampleProcess(session.pid());
    if (!before.valid || !after.valid) throw SessionError("the process figures cannot be read");
    figures.waitCpuMs = cpuSecondsBetween(before, after) * 1000;
    figures.waitWakeUps = static_cast<double>(after.wakeUps() - before.wakeUps());
    figures.waitInvoluntary = static_cast<double>(after.involuntarySwitches - before.involuntarySwitches);
    figures.waitBytes = static_cast<double>(session.bytesReceived() - bytesBefore);
    figures.waitSent = session.output().substr(bytesBefore);

    for (const char* key = Guesses; *key; ++key) {
        // The order matters: the pause for the phase comes first and takes in any redraw, and only
        // then are the screen and the byte count noted. Noted earlier, that redraw would be
        // charged to the key.
        waitForPhase(session, KeyPhaseMs);
        ScreenShot screenBefore = session.shot();
        uint64_t bytesAtKey = session.bytesReceived();
        TimePoint sent = session.send(std::string(1, *key));
        // The quiet time counts from the key or from the last byte, whichever is later. A key that
        // draws no reply therefore settles after 50 ms with 0 bytes.
        if (!session.settle(sent, ReplyQuietMs, StepDeadlineMs))
            throw SessionError(std::string("the reply to '") + *key + "' never ended");
        KeyFigures k;
        k.bytes = static_cast<double>(session.bytesReceived() - bytesAtKey);
        // Measured to the last byte, so the quiet time spent making sure of the end is not in it.
        // Without a reply the last byte is older than the key and the difference would be
        // negative, hence the 0.
        k.replyMs = k.bytes > 0 ? msBetween(sent, session.lastByteTime()) : 0;
        // Compares only the two settled screens, so anything drawn and overwritten in between adds
        // to the bytes sent but not to the fewest.
        ChangeCost cost = fewestBytes(screenBefore, session.shot());
        k.fewest = cost.fewestBytes;
        k.changedCells = cost.changedCells;
        k.sent = session.output().substr(bytesAtKey);
        figures.keys.push_back(k);
    }

    // The peak is a high-water mark, so one reading after the last key covers the start-up as
    // well. It has to come before quit(), which reaps the process and with it the /proc entry.
    ProcSample last = sampleProcess(session.pid());
    figures.peakKb = static_cast<double>(last.peakResidentKb);
}

void quit(PtySession& session) {
    // Escape and the letter go out in one send, since a program tells Alt+Q from a lone Escape by
    // how closely the two bytes follow each other.
    session.send("\033q");  // Alt+Q
    if (!session.waitForExit(StepDeadlineMs)) throw SessionError("Alt+Q did not end the program");
}

// Starts a session a little after a calendar second turns, so that the
// start-up is over before the first once-a-second redraw.
void startAtPhase() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long intoSecond = now.tv_nsec / 1000000;
    long delay = 50 - intoSecond;
    // At 980 ms into the second, 50 - 980 + 1000 gives 70 ms, which lands 50 ms into the next one.
    if (delay < 0) delay += 1000;
    // A plain sleep will do, as there is no session to read from yet. The delay is at most 999 ms,
    // which keeps the argument below the million microseconds that usleep is sure to accept.
    usleep(static_cast<useconds_t>(delay) * 1000);
}

RunFigures runGame(const LaunchSpec& launch, const Options& options) {
    RunFigures f;
    startAtPhase();
    // If a later step throws, the destructor of the session kills and reaps the program.
    PtySession session(launch);
    expectText(session, "first name");
    // The time of the last byte read, not the present time, so that searching the screen for the
    // text is not counted.
    f.nameEntryMs = sinceStart(session, session.lastByteTime());
    session.send("\r");
    expectText(session, "Enter puzzle number");
    f.chooserMs = sinceStart(session, session.lastByteTime());
    session.send("1\r");
    expectText(session, "Press any key to continue");
    f.descriptionMs = sinceStart(session, session.lastByteTime());
    // Noted before the key is sent, so that the first game screen is counted from its first byte.
    uint64_t bytesAtKey = session.bytesReceived();
    TimePoint sent = session.send(" ");
    expectText(session, "Elapsed:");
    // Both texts must show before the settling starts. Otherwise a pause of 100 ms before the
    // program begins to draw could pass for a finished screen.
    expectText(session, "Letters:");
    if (!session.settle(sent, ScreenQuietMs, StepDeadlineMs)) throw SessionError("the game screen never settled");
    f.startMs = sinceStart(session, session.lastByteTime());
    f.firstScreenBytes = static_cast<double>(session.bytesReceived() - bytesAtKey);
    f.startBytes = static_cast<double>(session.bytesReceived());
    measureWaitAndKeys(session, options, f);
    quit(session);
    return f;
}

// The reference opens straight on its screen, with no keys to get there, so its first screen is
// all it has sent since the start.
RunFigures runReference(const LaunchSpec& launch, const Options& options) {
    RunFigures f;
    startAtPhase();
    PtySession session(launch);
    expectText(session, "Elapsed:");
    if (!session.settle(session.startTime(), ScreenQuietMs, StepDeadlineMs))
        throw SessionError("the reference screen never settled");
    f.startMs = sinceStart(session, session.lastByteTime());
    f.firstScreenBytes = static_cast<double>(session.bytesReceived());
    f.startBytes = f.firstScreenBytes;
    measureWaitAndKeys(session, options, f);
    quit(session);
    return f;
}

// A folder of our own, removed again at the end.
struct TemporaryFolder {
    fs::path dir;
    TemporaryFolder() {
        char name[] = "/tmp/tavrinel-bench-XXXXXX";
        if (mkdtemp(name) == nullptr) throw std::runtime_error("no temporary directory");
        dir = name;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    void emptyFile(const std::string& name) const {
        int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("cannot make " + (dir / name).string());
        close(fd);
    }
};

// A private copy of the bundled puzzles.
struct PuzzleCopy : TemporaryFolder {
    PuzzleCopy() {
        for (const fs::directory_entry& entry : fs::directory_iterator(TAVRINEL_PUZZLE_DIR))
            if (entry.path().extension() == ".pzl") fs::copy_file(entry.path(), dir / entry.path().filename());
        if (fs::is_empty(dir)) throw std::runtime_error(std::string("no puzzle files in ") + TAVRINEL_PUZZLE_DIR);
    }
};

// The large folders: 100,000 empty puzzle files (listed as any others), five
// files of 250-letter names that no pattern of the game can list, and an
// empty folder to start in.
struct LargeFolders {
    TemporaryFolder many, longNames, empty;
    LargeFolders() {
        for (int k = 0; k < LargeFolderFiles; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "p%05d.pzl", k);
            many.emptyFile(name);
        }
        for (int k = 0; k < LongNameFiles; ++k)
            longNames.emptyFile(std::string(LongNameBytes - 1, 'a') + static_cast<char>('b' + k));
    }
};

LaunchSpec launchOf(const std::string& program, std::vector<std::string> args, const fs::path& dir) {
    LaunchSpec launch;
    launch.program = program;
    launch.args = std::move(args);
    launch.cwd = dir.string();
    // This is the whole environment of the program: nothing is inherited from the shell, so the
    // user's settings cannot sway the figures. HOME is the temporary copy, so files kept there
    // vanish with it.
    launch.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + dir.string(), "TERM=xterm-256color",
                "LANG=C.UTF-8", "TAVRINEL_SOUND=off"};
    return launch;
}

// Start to the name entry, where the start-up has listed the puzzle files.
double startToNameEntry(LaunchSpec launch) {
    PtySession session(launch);
    expectText(session, "first name", LargeDeadlineMs);
    return sinceStart(session, session.lastByteTime());
}

void runLargeFolders(const LargeFolders& folders, const Options& options, RunFigures& f) {
    f.largeHereMs = startToNameEntry(launchOf(options.game, {"-n"}, folders.many.dir));
    LaunchSpec inFolder = launchOf(options.game, {"-n"}, folders.empty.dir);
    inFolder.env.push_back("TAVRINEL_PUZZLES=" + folders.many.dir.string());
    f.largeFolderMs = startToNameEntry(inFolder);

    LaunchSpec star = launchOf(options.game, {StarPattern, "-n"}, folders.longNames.dir);
    star.env.push_back("TAVRINEL_PUZZLES=");
    PtySession session(star);
    if (!session.waitForExit(LargeDeadlineMs)) throw SessionError("the star pattern never ended the game");
    if (session.output().find("No puzzle files found") == std::string::npos)
        throw SessionError("the star pattern found a file:\n" + screenDump(session));
    f.starPatternMs = sinceStart(session, session.lastByteTime());
}

// --- Report -------------------------------------------------------------

enum class Limit { AtMost, None };

// Prints one row. `format` must take exactly one double and serves both columns. Only the game is
// held to the budget, and `budgetText` is what the reader sees of it, so the text and the number
// must be changed together.
void line(const char* label, double game, double reference, const char* format, Limit limit = Limit::None,
          double budget = 0, const char* budgetText = "") {
    char g[32], r[32], ratio[32];
    std::snprintf(g, sizeof g, format, game);
    std::snprintf(r, sizeof r, format, reference);
    if (std::isnan(reference)) std::snprintf(r, sizeof r, "-");
    // A reference of zero or NAN gives no ratio, and a dash is printed.
    if (reference > 0 && !std::isnan(reference))
        std::snprintf(ratio, sizeof ratio, "%.2f", game / reference);
    else
        std::snprintf(ratio, sizeof ratio, "-");
    // Comparing with NAN is false, so a budgeted figure that could not be worked out shows as
    // MISS, not as ok.
    const char* verdict = limit == Limit::None ? "" : game <= budget ? "ok" : "MISS";
    std::printf("  %-44s %10s %10s %7s   %-10s %s\n", label, g, r, ratio, budgetText, verdict);
}

void report(const std::vector<RunFigures>& game, const std::vector<RunFigures>& ref, const Options& options) {
    double waitS = options.waitSeconds;
    auto g = [&](auto get) { return medianOf(game, get); };
    auto r = [&](auto get) { return medianOf(ref, get); };

    std::printf("\nMedians over %zu runs (wait %d s, guesses \"%s\").\n\n", game.size(), options.waitSeconds,
                Guesses);
    std::printf("  %-44s %10s %10s %7s   %-10s\n", "figure", "game", "reference", "ratio", "budget");

    std::printf(" start-up\n");
    line("start to first screen settled, ms", g([](auto& f) { return f.startMs; }),
         r([](auto& f) { return f.startMs; }), "%.1f", Limit::AtMost, 50, "<= 50");
    line("first game screen, bytes", g([](auto& f) { return f.firstScreenBytes; }),
         r([](auto& f) { return f.firstScreenBytes; }), "%.0f", Limit::AtMost, 3072, "<= 3072");
    line("all bytes to the first screen", g([](auto& f) { return f.startBytes; }),
         r([](auto& f) { return f.startBytes; }), "%.0f");
    line("  name entry shown, ms from start", g([](auto& f) { return f.nameEntryMs; }), NAN, "%.1f");
    line("  chooser shown, ms from start", g([](auto& f) { return f.chooserMs; }), NAN, "%.1f");
    line("  description shown, ms from start", g([](auto& f) { return f.descriptionMs; }), NAN, "%.1f");

    std::printf(" waiting at a guess\n");
    line("wake-ups a second", g([&](auto& f) { return f.waitWakeUps / waitS; }),
         r([&](auto& f) { return f.waitWakeUps / waitS; }), "%.2f", Limit::AtMost, 2, "<= 2");
    line("  of them preempted (involuntary)", g([&](auto& f) { return f.waitInvoluntary / waitS; }),
         r([&](auto& f) { return f.waitInvoluntary / waitS; }), "%.2f");
    line("CPU, % of a core", g([&](auto& f) { return f.waitCpuMs / waitS / 10; }),
         r([&](auto& f) { return f.waitCpuMs / waitS / 10; }), "%.4f", Limit::AtMost, 0.1, "<= 0.1");
    line("CPU during the wait, ms", g([](auto& f) { return f.waitCpuMs; }),
         r([](auto& f) { return f.waitCpuMs; }), "%.2f");
    line("output, bytes a second", g([&](auto& f) { return f.waitBytes / waitS; }),
         r([&](auto& f) { return f.waitBytes / waitS; }), "%.1f", Limit::AtMost, 40, "<= 40");

    // Every guess of every run, for the medians over all guesses.
    std::vector<double> gBytes, gMs, gRatio, rBytes, rMs, rFewest, gFewest;
    for (const RunFigures& f : game)
        for (const KeyFigures& k : f.keys) {
            gBytes.push_back(k.bytes);
            gMs.push_back(k.replyMs);
            gFewest.push_back(k.fewest);
            gRatio.push_back(k.fewest > 0 ? k.bytes / k.fewest : NAN);
        }
    for (const RunFigures& f : ref)
        for (const KeyFigures& k : f.keys) {
            rBytes.push_back(k.bytes);
            rMs.push_back(k.replyMs);
            rFewest.push_back(k.fewest);
        }
    auto largest = [](const std::vector<double>& v) { return percentile(v, 1.0); };
    std::printf(" a guess (reference: a key), over all %zu guesses\n", gBytes.size());
    line("reply, bytes (median)", median(gBytes), median(rBytes), "%.0f", Limit::AtMost, 250, "<= 250");
    line("fewest bytes that carry it (median)", median(gFewest), median(rFewest), "%.0f");
    std::vector<double> rRatio;
    for (size_t i = 0; i < rBytes.size(); ++i) rRatio.push_back(rFewest[i] > 0 ? rBytes[i] / rFewest[i] : NAN);
    std::erase_if(gRatio, [](double x) { return std::isnan(x); });
    std::erase_if(rRatio, [](double x) { return std::isnan(x); });
    line("sent / fewest (median)", median(gRatio), median(rRatio), "%.2f", Limit::AtMost, 3, "<= 3");
    line("sent / fewest (largest)", largest(gRatio), largest(rRatio), "%.2f", Limit::AtMost, 3, "<= 3");
    line("time to the last byte, ms (median)", median(gMs), median(rMs), "%.2f", Limit::AtMost, 5, "<= 5");
    line("time to the last byte, ms (90th percentile)", percentile(gMs, 0.9), percentile(rMs, 0.9), "%.2f",
         Limit::AtMost, 5, "<= 5");
    line("time to the last byte, ms (largest)", largest(gMs), largest(rMs), "%.2f");

    std::printf(" memory\n");
    line("peak resident (VmHWM), KB", g([](auto& f) { return f.peakKb; }), r([](auto& f) { return f.peakKb; }),
             "%.0f", Limit::AtMost, 8192, "<= 8192");

    std::printf(" large folders (game only)\n");
    line("100,000 files here: start to name entry, ms", g([](auto& f) { return f.largeHereMs; }), NAN, "%.1f",
         Limit::AtMost, 500, "<= 500");
    line("100,000 in a puzzle folder: the same, ms", g([](auto& f) { return f.largeFolderMs; }), NAN, "%.1f",
         Limit::AtMost, 500, "<= 500");
    line("*a*a*a*a on 5 names of 250: start to end, ms", g([](auto& f) { return f.starPatternMs; }), NAN,
         "%.1f", Limit::AtMost, 50, "<= 50");

    std::printf("\n Each guess, medians over the runs (game | reference):\n");
    std::printf("  %5s %4s %7s %7s %6s %7s %8s   | %7s %7s %8s\n", "guess", "key", "bytes", "fewest", "sent/f",
                "cells", "ms", "bytes", "fewest", "ms");
    for (size_t i = 0; i < std::strlen(Guesses); ++i) {
        auto at = [&](const std::vector<RunFigures>& runs, auto get) {
            std::vector<double> v;
            for (const RunFigures& f : runs) v.push_back(get(f.keys[i]));
            return median(v);
        };
        double ratio = at(game, [](const KeyFigures& k) { return k.fewest > 0 ? k.bytes / k.fewest : NAN; });
        std::printf("  %5zu %4c %7.0f %7.0f %6.2f %7.0f %8.2f   | %7.0f %7.0f %8.2f\n", i + 1, Guesses[i],
                    at(game, [](const KeyFigures& k) { return k.bytes; }),
                    at(game, [](const KeyFigures& k) { return k.fewest; }), ratio,
                    at(game, [](const KeyFigures& k) { return k.changedCells; }),
                    at(game, [](const KeyFigures& k) { return k.replyMs; }),
                    at(ref, [](const KeyFigures& k) { return k.bytes; }),
                    at(ref, [](const KeyFigures& k) { return k.fewest; }),
                    at(ref, [](const KeyFigures& k) { return k.replyMs; }));
    }
}

void showBytes(const char* who, const RunFigures& run) {
    std::printf("\n The bytes of the %s in the first run\n  during the wait: %s\n", who,
                printable(run.waitSent).c_str());
    for (size_t i = 0; i < run.keys.size(); ++i)
        std::printf("  key '%c' (%zu bytes, at least %.0f): %s\n", Guesses[i], run.keys[i].sent.size(),
                    run.keys[i].fewest, printable(run.keys[i].sent).c_str());
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails this test and ends in the usage message.
        if ((a == "--runs" || a == "--wait") && i + 1 < argc) {
            int value = std::atoi(argv[++i]);
            // atoi gives 0 for text that is not a number, which becomes 1 here. The report divides
            // by the wait and showBytes takes the first run, so neither may be 0.
            if (value < 1) value = 1;
            (a == "--runs" ? o.runs : o.waitSeconds) = value;
        } else if (a == "--show-bytes") {
            o.showBytes = true;
        } else if (a == "--game" && i + 1 < argc) {
            o.game = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--wait SECONDS] [--show-bytes] [--game PATH]\n", argv[0]);
            std::exit(2);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    try {
        PuzzleCopy puzzles;
        std::fprintf(stderr, "making the large folders...\n");
        LargeFolders large;
        LaunchSpec game = launchOf(options.game, {"-n"}, puzzles.dir);
        LaunchSpec reference = launchOf(TAVRINEL_BENCH_REFERENCE, {}, puzzles.dir);
        std::printf("game:      %s -n (in a copy of %s)\nreference: %s\n", options.game.c_str(), TAVRINEL_PUZZLE_DIR,
                    TAVRINEL_BENCH_REFERENCE);
        std::printf("terminal:  80x25 pseudo-terminal read through libvterm, TERM=xterm-256color, LANG=C.UTF-8\n");
        std::vector<RunFigures> gameRuns, referenceRuns;
        for (int run = 1; run <= options.runs; ++run) {
            std::fprintf(stderr, "run %d of %d...\n", run, options.runs);
            gameRuns.push_back(runGame(game, options));
            referenceRuns.push_back(runReference(reference, options));
            runLargeFolders(large, options, gameRuns.back());
        }
        report(gameRuns, referenceRuns, options);
        if (options.showBytes) {
            showBytes("game", gameRuns.front());
            showBytes("reference", referenceRuns.front());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrinel_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
