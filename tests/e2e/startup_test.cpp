// The program's start-up seen from outside: the messages it prints instead of
// taking the terminal, their exact bytes and the exit statuses.

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

// The space before the line feed belongs to the expected bytes.
const std::string NoFilesMessage = "No puzzle files found in current directory \n";

bool hasEscape(const std::string& bytes) { return bytes.find('\x1b') != std::string::npos; }

// Exactly one line of text, ended by a line feed.
::testing::AssertionResult isOneLine(const std::string& text) {
    // The size test refuses an empty text and a lone line feed. The first line feed must also be
    // the last byte: "a\nb\n" fails, as its first is at 1 and its last at 3.
    if (text.size() < 2 || text.back() != '\n' || text.find('\n') != text.size() - 1)
        return ::testing::AssertionFailure() << "not one line: \"" << printable(text) << "\"";
    return ::testing::AssertionSuccess();
}

// Only the arguments and the working directory are set; callers add the rest. The directory must
// outlive the run, because the launch holds just its path.
Launch inDir(const ScratchDir& dir, const std::vector<std::string>& args) {
    Launch launch;
    launch.args = args;
    launch.cwd = dir.path();
    return launch;
}

}  // namespace

// Each case runs twice in the same directory, first through pipes and then on a pseudo-terminal.
// The files have valid contents where it matters: puzzle.pz is ruled out by its name alone, and
// sample.pzl by the argument "words", which does not match it.
TEST(Startup, WithoutAMatchingPuzzleFileSaysSoAndEndsWithStatus4) {
    struct Case {
        const char* what;
        FileList files;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"empty directory", {}, {}},
        {"only other files", {{"notes.txt", "x"}, {"puzzle.pz", samplePuzzleFile()}}, {}},
        {"a name that matches nothing", {{"sample.pzl", samplePuzzleFile()}}, {"words"}},
        {"a name and switches", {{"sample.pzl", samplePuzzleFile()}}, {"words", "-2", "-e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir(c.files);
        PipedResult piped = runPiped(inDir(dir, c.args));
        ASSERT_TRUE(piped.status.has_value());
        EXPECT_EQ(piped.status->describe(), "exit status 4");
        EXPECT_EQ(piped.out, NoFilesMessage);
        // The wording on standard error is left open here; it just must not hold escape sequences.
        EXPECT_FALSE(hasEscape(piped.err)) << printable(piped.err);

        // On a terminal the line comes out first and as plain text: the
        // terminal is not taken before the search.
        PtyTerminal t(inDir(dir, c.args));
        std::optional<ExitStatus> status = t.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->describe(), "exit status 4");
        // The terminal turns the line feed into carriage return and line feed, so the line is one
        // byte longer than the message. Cutting there proves that it comes first, whatever
        // follows.
        EXPECT_EQ(printable(t.output().substr(0, NoFilesMessage.size() + 1)),
                  "No puzzle files found in current directory \\r\\n");
        EXPECT_FALSE(hasEscape(t.output())) << printable(t.output());
        EXPECT_FALSE(t.altScreen());
    }
}

// Neither folder in the variable is created, yet both must be named, in the order given. The
// puzzle file lies in the working directory and has valid contents, but "weatherwords" has 12
// characters, over the limit of 8, so the search still ends with status 4.
TEST(Startup, StandardErrorNamesTheFoldersSearchedAndATooLongName) {
    ScratchDir dir({{"weatherwords.pzl", samplePuzzleFile()}});
    Launch launch = inDir(dir, {});
    launch.env = {{"TAVRINEL_PUZZLES", dir.file("mine") + ":" + dir.file("shared")}};
    PipedResult piped = runPiped(launch);
    ASSERT_TRUE(piped.status.has_value());
    EXPECT_EQ(piped.status->describe(), "exit status 4");
    EXPECT_EQ(piped.out, NoFilesMessage);
    EXPECT_EQ(piped.err, "tavrinel: puzzle folders searched: " + dir.file("mine") + ", " + dir.file("shared") +
                             "; weatherwords.pzl is not listed: a puzzle file's name has at most 8 characters"
                             " before .pzl\n");
}

TEST(Startup, ADirectoryNamedLikeAPuzzleFileIsNoPuzzleFile) {
    ScratchDir dir;
    // The name ends in .pzl like a real puzzle file, so the name alone must not be enough for a
    // match.
    std::filesystem::create_directory(dir.file("folder.pzl"));
    PipedResult piped = runPiped(inDir(dir, {}));
    ASSERT_TRUE(piped.status.has_value());
    EXPECT_EQ(piped.status->describe(), "exit status 4");
    EXPECT_EQ(piped.out, NoFilesMessage);
}

// Both switches must work with and without a puzzle file present, and --help also after another
// switch. Status 0 in the empty directory shows that they are answered without the search's status
// 4.
TEST(Startup, VersionAndHelpPrintAndEndWithoutTouchingTheScreen) {
    const std::vector<std::string> switches = {"-c", "-b", "-m", "-w", "-e",  "-r",  "-d",     "-n",
                                               "-1", "-4", "-p1", "-p4", "--help", "--version"};
    struct Case {
        std::vector<std::string> args;
        FileList files;
    };
    const Case cases[] = {
        {{"--version"}, sampleFiles()},
        {{"--version"}, {}},
        {{"--help"}, sampleFiles()},
        {{"--help"}, {}},
        {{"-2", "--help"}, sampleFiles()},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        // The arguments alone would not tell the cases apart: --version and --help each occur with
        // files and without.
        SCOPED_TRACE(what + (c.files.empty() ? "(no puzzle file)" : "(a puzzle file)"));
        ScratchDir dir(c.files);
        // Looks at the last argument, so every case needs at least one; {"-2", "--help"} counts as
        // help.
        bool version = c.args.back() == "--version";

        PipedResult piped = runPiped(inDir(dir, c.args));
        ASSERT_TRUE(piped.status.has_value());
        EXPECT_EQ(piped.status->describe(), "exit status 0");
        EXPECT_EQ(piped.err, "");
        if (version) {
            EXPECT_EQ(piped.out, "Tavrinel 2.0A\n");
        } else {
            // A plain substring search: it shows that the switch occurs somewhere in the usage
            // text, not how it is explained.
            for (const std::string& s : switches)
                EXPECT_NE(piped.out.find(s), std::string::npos) << "the usage lacks " << s << ":\n" << piped.out;
        }

        PtyTerminal t(inDir(dir, c.args));
        std::optional<ExitStatus> status = t.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->describe(), "exit status 0");
        EXPECT_FALSE(hasEscape(t.output())) << printable(t.output());
        EXPECT_FALSE(t.altScreen());
        if (version) {
            // Looked for on the screen, since the raw output has the terminal's line ending
            // instead of the piped one.
            EXPECT_TRUE(t.screenContains("Tavrinel 2.0A")) << t.dump();
        }
    }
}

// Spoils one thing at a time, either a standard stream or TERM, and expects status 1, a single
// line on standard error and an untouched terminal. namesTerm marks the cases where that line must
// also mention TERM.
TEST(Startup, RefusesWhatIsNoUsableTerminalInOneLine) {
    struct Case {
        const char* what;
        bool stdinFromNull;
        bool stdoutToFile;
        std::vector<EnvChange> env;
        bool namesTerm;
    };
    const Case cases[] = {
        {"standard input from /dev/null", true, false, {}, false},
        {"standard output to a file", false, true, {}, false},
        {"TERM=dumb", false, false, {{"TERM", "dumb"}}, true},
        {"TERM unset", false, false, {{"TERM", std::nullopt}}, true},
        {"TERM empty", false, false, {{"TERM", ""}}, true},
        {"TERM unknown", false, false, {{"TERM", "no-such-terminal-xyz"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir(sampleFiles());
        Launch launch = inDir(dir, {});
        launch.env = c.env;
        if (c.stdinFromNull) launch.stdinPath = "/dev/null";
        if (c.stdoutToFile) launch.stdoutPath = dir.file("stdout.txt");
        // Standard error goes to a file in every case, so the message can be read by itself and
        // the terminal's output can be required to be empty.
        launch.stderrPath = dir.file("stderr.txt");

        PtyTerminal t(launch);
        std::optional<ExitStatus> status = t.waitForExit();
        ASSERT_TRUE(status.has_value()) << t.dump();
        EXPECT_EQ(status->describe(), "exit status 1");
        std::string err = dir.read("stderr.txt");
        EXPECT_TRUE(isOneLine(err));
        if (c.namesTerm) {
            EXPECT_NE(err.find("TERM"), std::string::npos) << err;
        }
        EXPECT_EQ(t.output(), "") << "written to the terminal: " << printable(t.output());
        // Only the case with redirected output creates stdout.txt; in the others read() returns an
        // empty string and the check holds trivially.
        EXPECT_FALSE(hasEscape(dir.read("stdout.txt"))) << printable(dir.read("stdout.txt"));
    }
}
