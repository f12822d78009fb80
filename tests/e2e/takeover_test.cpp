// With a puzzle file there the game takes the terminal over, and every way
// it can end gives the terminal back as it was found.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "game_fixture.h"

namespace {

const char* const OptionsPrompt = "Enter 1st character to change, ENTER to continue";

// The line discipline a program must put back: what it changes to read
// single keys and what a crash would leave behind.
::testing::AssertionResult sameLineDiscipline(const termios& found, const termios& now) {
    struct Flag {
        const char* name;
        tcflag_t termios::*field;
        tcflag_t bits;
    };
    const Flag flags[] = {
        {"ICANON", &termios::c_lflag, ICANON}, {"ECHO", &termios::c_lflag, ECHO},
        {"ISIG", &termios::c_lflag, ISIG},     {"IEXTEN", &termios::c_lflag, IEXTEN},
        {"IXON", &termios::c_iflag, IXON},     {"ICRNL", &termios::c_iflag, ICRNL},
        {"OPOST", &termios::c_oflag, OPOST},   {"ONLCR", &termios::c_oflag, ONLCR},
    };
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool same = true;
    std::string changed;
    for (const Flag& f : flags) {
        if ((found.*f.field & f.bits) != (now.*f.field & f.bits)) {
            same = false;
            changed += std::string(" ") + f.name + ((now.*f.field & f.bits) ? " on" : " off");
        }
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the terminal was left with" << changed;
}

class Takeover : public GameTest {
protected:
    // Starts the game and waits until its first screen is up.
    void startAndWaitForOptions() {
        start();
        ASSERT_TRUE(waitForText(OptionsPrompt));
        EXPECT_TRUE(term().altScreen());
        EXPECT_FALSE(term().cursorVisible());
        EXPECT_NE(term().mouseMode(), VTERM_PROP_MOUSE_NONE);
    }

    // What the game left set on the terminal; empty when it gave it all back.
    std::string modesLeftOn() {
        std::string left;
        if (term().altScreen()) left += " the alternate screen;";
        if (term().mouseMode() != VTERM_PROP_MOUSE_NONE) left += " mouse reports;";
        if (!term().cursorVisible()) left += " a hidden cursor;";
        if (term().encodedKey(VTERM_KEY_UP) != "\x1b[A") left += " the keypad's application mode;";
        ::testing::AssertionResult discipline = sameLineDiscipline(term().initialTermios(), term().currentTermios());
        if (!discipline) left += std::string(" ") + discipline.message() + ";";
        return left;
    }

    void expectTerminalGivenBack() {
        EXPECT_EQ(modesLeftOn(), "") << term().dump();
        // Nothing the game drew stays on the screen the shell gets back.
        EXPECT_FALSE(term().screenContains(OptionsPrompt)) << term().dump();
    }
};

}  // namespace

TEST_F(Takeover, EveryEndingGivesTheTerminalBack) {
    struct Case {
        const char* what;
        std::function<void(PtyTerminal&)> end;
        enum { ByExit, BySignal, Either } how;
        int status;  // as the shell reports it
    };
    std::vector<Case> cases = {
        {"Escape on the options screen", [](PtyTerminal& t) { t.key(VTERM_KEY_ESCAPE); }, Case::ByExit, 0},
        {"Ctrl+C", [](PtyTerminal& t) { t.unichar('c', VTERM_MOD_CTRL); }, Case::Either, 130},
        {"Ctrl+\\", [](PtyTerminal& t) { t.unichar('\\', VTERM_MOD_CTRL); }, Case::Either, 128 + SIGQUIT},
    };
    // Every signal whose default ends the program, sent from outside: the
    // ones a program may be sent end it in order, the crash signals end it
    // by the signal itself, with the terminal given back first.
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                    SIGSTKFLT, SIGXCPU, SIGRTMIN, SIGRTMAX})
        cases.push_back({strsignal(sig), [sig](PtyTerminal& t) { t.signal(sig); }, Case::Either, 128 + sig});
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP})
        cases.push_back({strsignal(sig), [sig](PtyTerminal& t) { t.signal(sig); }, Case::BySignal, 128 + sig});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAndWaitForOptions();
        c.end(term());
        std::optional<ExitStatus> status = waitForExit();
        ASSERT_TRUE(status.has_value()) << term().dump();
        EXPECT_EQ(status->shellStatus(), c.status) << status->describe();
        if (c.how != Case::Either) {
            EXPECT_EQ(status->exited, c.how == Case::ByExit) << status->describe();
        }
        expectTerminalGivenBack();
    }
}

// A signal in the first milliseconds of the program, many times: whenever it
// comes, the program ends as the signal asks, 128 + the signal, and gives
// the terminal back; killed by the signal itself only while it has written
// nothing yet. Half the signals are sent 0 to 8 ms after the start, half as
// the first bytes arrive (the terminal being taken). Bounded by a count and
// a time.
TEST_F(Takeover, ASignalInTheFirstMillisecondsLeavesTheTerminalAsItWas) {
    constexpr int Starts = 400;
    const int signals[] = {SIGHUP, SIGQUIT, SIGTERM, SIGINT, SIGUSR1};
    const Clock::time_point budget = deadlineIn(15000);
    std::mt19937 random(5);
    int starts = 0, badStatus = 0, leftChanged = 0;
    std::string firstFaults;
    for (; starts < Starts && msUntil(budget) > 0; ++starts) {
        const int sig = signals[starts % 5];
        start();
        if (starts % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(random)));
        } else {
            ASSERT_TRUE(term().waitFor([&] { return term().bytesReceived() > 0; }, "the first bytes"));
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300)(random)));
        }
        term().signal(sig);
        std::optional<ExitStatus> status = waitForExit();
        ASSERT_TRUE(status.has_value()) << strsignal(sig) << " did not end the game\n" << term().dump();
        std::string fault;
        if (status->shellStatus() != 128 + sig || (status->signaled && term().bytesReceived() > 0)) {
            ++badStatus;
            fault += " " + status->describe() + " after " + std::to_string(term().bytesReceived()) + " bytes;";
        }
        const std::string left = modesLeftOn();
        if (!left.empty()) {
            ++leftChanged;
            fault += " left on:" + left;
        }
        if (!fault.empty() && badStatus + leftChanged <= 6)
            firstFaults += std::string("\n  ") + strsignal(sig) + ":" + fault;
    }
    EXPECT_EQ(badStatus, 0) << "of " << starts << " starts, ended otherwise than the signal asks:" << firstFaults;
    EXPECT_EQ(leftChanged, 0) << "of " << starts << " starts, the terminal was not given back:" << firstFaults;
    EXPECT_GE(starts, 50) << "too few starts in the time given";
}

// A write past the file size limit or into a closed pipe fails with an
// error instead: those signals do not end the game.
TEST_F(Takeover, TheFileSizeAndPipeSignalsLeaveTheGameRunning) {
    startAndWaitForOptions();
    term().signal(SIGXFSZ);
    term().signal(SIGPIPE);
    term().type("2");  // the options screen still answers
    ASSERT_TRUE(term().waitFor([&] { return attrAt(30, 10) == 0x34; }, "2 players chosen"));
    key(VTERM_KEY_ESCAPE);
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->describe(), "exit status 0");
    expectTerminalGivenBack();
}

TEST_F(Takeover, ClosingTheTerminalEndsTheGame) {
    startAndWaitForOptions();
    term().hangUp();
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value()) << "the game kept running without its terminal";
    EXPECT_EQ(status->shellStatus(), 129) << status->describe();
}
