// --pause-at-end, which a desktop menu's entry starts the game with: after
// the last output, with the terminal given back, the window's question and
// the wait for Enter, so that what was printed last can be read before the
// window closes; the status as the game ended; no wait after a signal.

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

const char* const Question = "Press Enter to close this window";

class PauseAtEnd : public GameTest {
protected:
    void startWith(std::vector<std::string> args, const FileList& files) {
        Launch launch;
        launch.args = std::move(args);
        start(launch, files);
    }
};

}  // namespace

TEST_F(PauseAtEnd, TheWindowWaitsForEnterAfterTheLastOutput) {
    struct Case {
        const char* what;
        bool puzzles;   // a puzzle file there: the game is played and quit
        int status;
        const char* printed;  // what the program printed before the question ("" for nothing)
    };
    const Case cases[] = {
        {"quit from the game", true, 0, ""},
        {"no puzzle file found", false, 4, "No puzzle files found in current directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without puzzles: the files named "none", of which there are none.
        std::vector<std::string> args = {"--pause-at-end", "-n", "-p1Ann"};
        if (!c.puzzles) args.insert(args.begin(), "none");
        startWith(args, {{"small.pzl", smallPuzzleFile(3)}});
        if (c.puzzles) {
            ASSERT_TRUE(passDescriptionBox());
            ctrl('q');
        }
        ASSERT_TRUE(waitForText(Question));
        EXPECT_FALSE(term().altScreen()) << "asked before the terminal was given back";
        if (*c.printed) {
            EXPECT_TRUE(term().screenContains(c.printed)) << term().dump();
        }
        // Still waiting: an ordinary key is no answer.
        type("x");
        EXPECT_FALSE(waitForExit(300).has_value());
        key(VTERM_KEY_ENTER);
        std::optional<ExitStatus> status = waitForExit();
        ASSERT_TRUE(status.has_value()) << term().dump();
        EXPECT_EQ(status->describe(), "exit status " + std::to_string(c.status));
    }
}

TEST_F(PauseAtEnd, NoQuestionAfterASignalOrWithoutTheSwitch) {
    startWith({"--pause-at-end", "-n", "-p1Ann"}, {{"small.pzl", smallPuzzleFile(3)}});
    ASSERT_TRUE(passDescriptionBox());
    ctrl('c');
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value()) << term().dump();
    EXPECT_EQ(status->shellStatus(), 130);
    EXPECT_EQ(term().output().find(Question), std::string::npos);

    startWith({"-n", "-p1Ann"}, {{"small.pzl", smallPuzzleFile(3)}});
    ASSERT_TRUE(passDescriptionBox());
    ctrl('q');
    status = waitForExit();
    ASSERT_TRUE(status.has_value()) << term().dump();
    EXPECT_EQ(status->describe(), "exit status 0");
    EXPECT_EQ(term().output().find(Question), std::string::npos);
}

// As -c and -b, the switch is no option: the options screen comes first.
TEST_F(PauseAtEnd, TheSwitchLeavesTheOptionsScreenFirst) {
    startWith({"--pause-at-end"}, sampleFiles());
    ASSERT_TRUE(waitForText("Enter 1st character to change, ENTER to continue"));
    key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForText(Question));
    key(VTERM_KEY_ENTER);
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->describe(), "exit status 0");
}
