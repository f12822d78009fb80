/*
 * Drives start-up from an argument vector to an exit status. The pattern and option passes are
 * called directly, while whole runs go through runProgram, whose ending reaches the test as a
 * thrown ProgramExit. Where each case needs its own output or key script, a local HeadlessBackend
 * is installed with useBackend, and the fixture's backend has to be put back before the test ends
 * because the local one dies with its loop round. Settings and names live in the shared game
 * object, so loops reset what they compare. The tests that search for puzzle files work in a
 * temporary directory and name files relative to it.
 */
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "game/startup.h"
#include "helpers.h"
#include "tempdir.h"

namespace {

// Owns the words and an argv-style array pointing into them. A copy would still point into the
// strings of the object it was copied from, so it is built where it is used and handed on through
// argc() and argv().
struct Arguments {
    std::vector<std::string> words;
    std::vector<const char*> pointers;
    explicit Arguments(std::vector<std::string> w) : words(std::move(w)) {
        // The program name takes index 0, so the first real argument is at index 1 and an empty
        // list still gives an argc of 1.
        pointers.push_back("tavrinel");
        for (const std::string& word : words) pointers.push_back(word.c_str());
    }
    int argc() const { return static_cast<int>(pointers.size()); }
    // No null pointer follows the last entry, unlike the argv of main, so the code under test has
    // to stop at argc.
    const char* const* argv() const { return pointers.data(); }
};

class CommandLineTest : public HeadlessTest {};

TEST_F(CommandLineTest, PatternComesFromAShortFirstArgumentOnly) {
    // A first argument of up to eight characters becomes the pattern with .pzl added, wildcards
    // kept. A longer one, or one that starts with a dash, leaves the default *.pzl.
    struct Case { std::vector<std::string> args; const char* pattern; } cases[] = {
        {{}, "*.pzl"},
        {{"words"}, "words.pzl"},
        {{"w*"}, "w*.pzl"},
        {{"abcdefgh"}, "abcdefgh.pzl"},
        {{"words.pzl"}, "*.pzl"},       // nine characters: ignored
        {{"-e", "words"}, "*.pzl"},     // only the first argument names files
        {{"-words"}, "*.pzl"},
    };
    for (const Case& c : cases) {
        Arguments a(c.args);
        SCOPED_TRACE(c.pattern);
        // Room for the longest pattern: 8 characters, 4 for .pzl and the closing null make 13.
        char pattern[13];
        patternFromArguments(a.argc(), a.argv(), pattern);
        EXPECT_STREQ(pattern, c.pattern);
    }
}

TEST_F(CommandLineTest, FirstPassCountsOptionsButNotTheConsoleSwitches) {
    constexpr VideoMode Colour = VideoColour, BlackAndWhite = VideoBlackAndWhite;
    // Words with a leading dash are counted, known or not, except -c, -b and --pause-at-end. So -e
    // -p1Ann -c gives 2, and -c shows only in the video mode; a plain word such as a file name
    // adds nothing.
    struct Case { std::vector<std::string> args; int options; VideoMode mode; bool direct; } cases[] = {
        {{}, 0, Colour, true},
        {{"-c"}, 0, BlackAndWhite, true},
        {{"-b"}, 0, Colour, false},
        {{"words", "-c", "-b"}, 0, BlackAndWhite, false},
        {{"-x"}, 1, Colour, true},
        {{"-cb"}, 1, Colour, true},   // compared whole
        {{"-e", "-p1Ann", "-c"}, 2, BlackAndWhite, true},
        {{"--pause-at-end"}, 0, Colour, true},
        {{"--pause-at-end", "-c", "-2"}, 1, BlackAndWhite, true},
        {{"--pause"}, 1, Colour, true},  // compared whole
    };
    for (const Case& c : cases) {
        Arguments a(c.args);
        SCOPED_TRACE(testing::Message() << c.args.size() << " args, " << c.options << " options");
        // The pass changes console state that outlives the call. Without these two resets the -c
        // row would leave the -b row after it in black and white.
        setVideoMode(VideoColour);
        setDirectVideo(true);
        EXPECT_EQ(firstArgumentPass(a.argc(), a.argv()), c.options);
        EXPECT_EQ(getTextInfo().videoMode, c.mode);
        EXPECT_EQ(backend.direct(), c.direct);
    }
}

TEST_F(CommandLineTest, OptionTableSetsTheSettingsInOrder) {
    // The player count depends on order: a digit switch sets it outright, so -4 -2 ends at 2,
    // while a name switch only raises it. After -1, -p3Ann makes it 3; after -4, -p2Bo leaves it
    // at 4.
    struct Case {
        std::vector<std::string> args;
        GameSettings expected;
    };
    // Builds the expected settings from the same start the loop uses, so a row states only what
    // its switches change. The -1 for the mouse is a marker that differs from the 0 written by -m,
    // which shows that the other switches leave that field alone.
    auto with = [](auto change) { GameSettings s; s.mouseEnabled = -1; change(s); return s; };
    Case cases[] = {
        {{"-x"}, with([](GameSettings&) {})},
        {{"-m"}, with([](GameSettings& s) { s.mouseEnabled = 0; })},
        {{"-w", "-e"}, with([](GameSettings& s) { s.wizardLevel = 1; s.expertLevel = 1; })},
        {{"-r", "-d", "-n"}, with([](GameSettings& s) { s.randomClueOrder = 1; s.moneyMode = 1; s.soundOn = 0; })},
        {{"-3"}, with([](GameSettings& s) { s.playerCount = 3; })},
        {{"-4", "-2"}, with([](GameSettings& s) { s.playerCount = 2; })},
        {{"-p3Ann", "-1"}, with([](GameSettings& s) { s.playerCount = 1; })},
        {{"-1", "-p3Ann"}, with([](GameSettings& s) { s.playerCount = 3; })},
        {{"-4", "-p2Bo"}, with([](GameSettings& s) { s.playerCount = 4; })},
        {{"-e1"}, with([](GameSettings&) {})},  // compared whole: no effect
    };
    for (const Case& c : cases) {
        Arguments a(c.args);
        // Needs at least one argument in each row, since front() of an empty vector is undefined.
        SCOPED_TRACE(c.args.front());
        game.settings = GameSettings{};
        game.settings.mouseEnabled = -1;
        applyOptionTable(a.argc(), a.argv());
        const GameSettings& s = game.settings;
        // Compared field by field so that a failure names the setting; a new setting needs a line
        // of its own here.
        EXPECT_EQ(s.mouseEnabled, c.expected.mouseEnabled);
        EXPECT_EQ(s.wizardLevel, c.expected.wizardLevel);
        EXPECT_EQ(s.expertLevel, c.expected.expertLevel);
        EXPECT_EQ(s.randomClueOrder, c.expected.randomClueOrder);
        EXPECT_EQ(s.moneyMode, c.expected.moneyMode);
        EXPECT_EQ(s.soundOn, c.expected.soundOn);
        EXPECT_EQ(s.playerCount, c.expected.playerCount);
    }
}

TEST_F(CommandLineTest, PlayerNamesAreJoinedToTheirSwitchAndCutAtTwenty) {
    // The second name has 25 characters, of which 20 are kept. The fourth is one argument with a
    // blank inside it, so the stored name starts with that blank.
    Arguments a({"-p1Ann", "-p2" + std::string(25, 'x'), "-p3", "-p4 Dee"});
    applyOptionTable(a.argc(), a.argv());
    EXPECT_STREQ(game.playerName[0], "Ann");
    EXPECT_STREQ(game.playerName[1], std::string(20, 'x').c_str());
    EXPECT_STREQ(game.playerName[2], "");
    EXPECT_STREQ(game.playerName[3], " Dee");  // a blank first: asked for again
    EXPECT_FALSE(nameIsSet(game.playerName[2]));
    EXPECT_FALSE(nameIsSet(game.playerName[3]));
    // The highest numbered switch decides the count, even though players 3 and 4 have no usable
    // name yet.
    EXPECT_EQ(game.settings.playerCount, 4);
    EXPECT_EQ(game.playerStats[0].leastMisses, 999);  // named players start fresh
}

// Names come in UTF-8 and are kept in code page 437, as typed names are.
TEST_F(CommandLineTest, Utf8NamesBecomeCodePage437AndAreCutAtTwentyOfItsCharacters) {
    struct Case {
        const char* what;
        std::string argument;
        std::string stored;
        bool set;
    };
    // The two UTF-8 bytes C3 AB become the single byte 89, and each three-byte character without a
    // counterpart becomes one question mark. Input that is not valid UTF-8 is stored unconverted.
    // In a new row, mind that a hex escape swallows following letters from a to f; the l after
    // \x89 ends it.
    const Case cases[] = {
        {"an accented letter", "-p1Zo\xC3\xAB", "Zo\x89", true},
        {"characters code page 437 lacks", "-p1Kim \xE6\x97\xA5\xE6\x9C\xAC", "Kim ??", true},
        {"a picture character it has", "-p1Ann\xE2\x98\xBA", "Ann\x01", true},
        {"a first letter from the upper half", "-p1\xC3\x89lise", "\x90lise", true},
        {"not UTF-8: the bytes as they are", "-p1Zo\xEB", "Zo\xEB", true},
        {"a broken sequence: the bytes as they are", "-p1Zo\xC3", "Zo\xC3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the name left by the previous row, so that the result can come only from this
        // argument.
        game.playerName[0][0] = '\0';
        Arguments a({c.argument});
        applyOptionTable(a.argc(), a.argv());
        EXPECT_EQ(std::string(game.playerName[0]), c.stored);
        EXPECT_EQ(nameIsSet(game.playerName[0]), c.set);
    }
    std::string accented;
    // 25 letters of two bytes each make 50 bytes. The limit counts converted characters, so 20
    // remain; cutting the input at 20 bytes would leave only 10.
    for (int i = 0; i < 25; ++i) accented += "\xC3\xA9";
    Arguments a({"-p2" + accented});
    applyOptionTable(a.argc(), a.argv());
    EXPECT_EQ(std::string(game.playerName[1]), std::string(20, '\x82'));
}

TEST_F(CommandLineTest, HelpAndVersionEndAtOnceWithoutTheTerminal) {
    struct Case { const char* arg; const char* text; } cases[] = {
        {"--version", "Tavrinel 2.0A\n"},
        {"--help", UsageText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        // A new backend for each row, so that its standard output holds this run's text alone.
        HeadlessBackend fresh;
        useBackend(&fresh);
        // The -e in front shows that the switch is found beyond the first position too.
        Arguments a({"-e", c.arg});
        try {
            runProgram(a.argc(), a.argv());
            ADD_FAILURE() << "runProgram returned";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.status, 0);
        }
        EXPECT_EQ(fresh.stdoutText(), c.text);
        EXPECT_FALSE(fresh.isOpen());
    }
    useBackend(&backend);  // never leave the console on a backend that is gone
    // The --help row compares the output with the very constant it is printed from, so the content
    // of that constant is looked at here. Add new switches to this list.
    for (const char* word : {"-1", "-4", "-p1", "-e", "-w", "-r", "-d", "-m", "-n", "-c", "-b", "--pause-at-end"})
        EXPECT_NE(std::strstr(UsageText, word), nullptr) << word;
}

// --pause-at-end asks the backend to wait for Enter at every ending that
// follows, --help's too, wherever it stands; nothing else does.
TEST_F(CommandLineTest, PauseAtEndIsAskedOfTheBackendBeforeAnythingCanEnd) {
    // The first row puts --help in front, so the pause has to be looked for in all the arguments
    // before --help ends the program. The last row shows that the word is compared whole.
    struct Case {
        std::vector<std::string> args;
        bool pauses;
    } cases[] = {
        {{"--help", "--pause-at-end"}, true},
        {{"--pause-at-end", "--version"}, true},
        {{"--version"}, false},
        {{"--version", "--pause"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        // A pause asked for in one row would still be set in the next if they shared a backend.
        HeadlessBackend fresh;
        useBackend(&fresh);
        Arguments a(c.args);
        try {
            runProgram(a.argc(), a.argv());
            ADD_FAILURE() << "runProgram returned";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.status, 0);
        }
        EXPECT_EQ(fresh.pausesAtEnd(), c.pauses);
    }
    useBackend(&backend);
}

// Start-up in a fresh temporary directory of its own, which is also HOME.
class StartupInDirectoryTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // With XDG_DATA_HOME unset, the usual data folder falls under HOME and so inside the
        // temporary directory, whatever the developer's own environment says.
        environment.set("HOME", directory.path().string()).set("XDG_DATA_HOME", std::nullopt);
    }
    void touch(const char* name) { TemporaryDirectory::write(name, {}); }
    // Runs the program on whichever backend is installed and gives its exit status, or -1 if it
    // returned without ending, a value no test expects.
    int run(std::vector<std::string> args) {
        Arguments a(std::move(args));
        try {
            runProgram(a.argc(), a.argv());
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }
    // As a member it exists before SetUp reads its path and lasts until the test object is
    // destroyed.
    TemporaryDirectory directory;
};

TEST_F(StartupInDirectoryTest, NoPuzzleFilesEndsWithStatusFourBeforeTheTerminalIsTaken) {
    touch("notes.txt");
    // Has the right ending but is a folder, so it must not count as a puzzle file.
    std::filesystem::create_directory("dir.pzl");
    EXPECT_EQ(run({}), 4);
    EXPECT_EQ(backend.stdoutText(), "No puzzle files found in current directory \n");
    EXPECT_EQ(backend.stderrText(), "tavrinel: no puzzle folder was searched (TAVRINEL_PUZZLES is empty)\n");
    EXPECT_FALSE(backend.isOpen());
}

TEST_F(StartupInDirectoryTest, TheLineOnStandardErrorNamesTheFoldersAndATooLongName) {
    const std::string here = directory.path().string();
    std::filesystem::create_directory("empty");
    std::filesystem::create_directory("long");
    TemporaryDirectory::write("long/crosswords.pzl", {});
    // The name crosswords has ten characters, two over the limit. The addition is expected only
    // when the pattern would have matched: cross* takes the file in, words does not.
    const std::string tooLong = "; crosswords.pzl is not listed: a puzzle file's name has at most 8 characters before .pzl";
    struct Case {
        const char* what;
        // Separated by colons, as in PATH. A folder that does not exist is still named in the
        // line, and control bytes in a name are expected as visible \x escapes.
        std::string folders;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"two folders", here + "/empty:" + here + "/missing", {},
         "tavrinel: puzzle folders searched: " + here + "/empty, " + here + "/missing\n"},
        {"a folder with a name too long", here + "/empty:" + here + "/long", {},
         "tavrinel: puzzle folders searched: " + here + "/empty, " + here + "/long" + tooLong + "\n"},
        {"a pattern that takes in the long name", here + "/long", {"cross*"},
         "tavrinel: puzzle folders searched: " + here + "/long" + tooLong + "\n"},
        {"a pattern that does not", here + "/long", {"words"},
         "tavrinel: puzzle folders searched: " + here + "/long\n"},
        {"a folder named with control bytes, escaped", here + "/\x1b[2J\x07:" + here + "/empty", {},
         "tavrinel: puzzle folders searched: " + here + "/\\x1b[2J\\x07, " + here + "/empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend fresh;
        useBackend(&fresh);
        environment.set("TAVRINEL_PUZZLES", c.folders).set("HOME", here);
        Arguments a(c.args);
        try {
            runProgram(a.argc(), a.argv());
            ADD_FAILURE() << "runProgram returned";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.status, 4);
        }
        EXPECT_EQ(fresh.stdoutText(), "No puzzle files found in current directory \n");
        EXPECT_EQ(fresh.stderrText(), c.line);
    }
    useBackend(&backend);
}

TEST_F(StartupInDirectoryTest, APatternNamesOnlyItsOwnFiles) {
    touch("words.pzl");
    EXPECT_EQ(run({"other"}), 4);
    EXPECT_EQ(backend.stdoutText(), "No puzzle files found in current directory \n");
}

TEST_F(StartupInDirectoryTest, AnUnusableTerminalEndsWithStatusOneAfterTheSearch) {
    // A file has to be found, or the run would end with status 4 before trying the terminal. The
    // capitals show that the ending matches in either case.
    touch("WORDS.PZL");
    backend.refuseOpen("TERM=dumb: the terminal cannot address the cursor");
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(backend.stderrText(), "tavrinel: TERM=dumb: the terminal cannot address the cursor\n");
    EXPECT_EQ(backend.stdoutText(), "");
}

TEST_F(StartupInDirectoryTest, CaptionsAreAsTavrinelCaptionsSays) {
    touch("words.pzl");
    struct Case {
        // No value means the variable is unset, which differs from any text; an unknown word such
        // as sometimes gives Auto as well.
        std::optional<std::string> value;
        CaptionSetting expected;
    };
    const Case cases[] = {
        {std::nullopt, CaptionSetting::Auto}, {"auto", CaptionSetting::Auto}, {"on", CaptionSetting::On},
        {"off", CaptionSetting::Off},         {"sometimes", CaptionSetting::Auto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        environment.set("TAVRINEL_CAPTIONS", c.value);
        // The rows share one game object, so the state of the previous run is cleared before the
        // next one starts.
        resetGameState();
        HeadlessBackend fresh;
        useBackend(&fresh);
        fresh.key(Escape);  // the options screen: the game ends at once
        EXPECT_EQ(run({}), 0);
        EXPECT_EQ(game.captionSetting, c.expected);
        EXPECT_EQ(fresh.stdoutText(), "");  // nobody played: no standings
    }
    useBackend(&backend);
}

// The chooser opens the file that was listed under the number chosen, also
// when the directory changes while it waits: a file renamed away or turned
// into a FIFO is a file that cannot be opened, named as such.
TEST_F(StartupInDirectoryTest, TheChosenEntryIsTheFileListedUnderItsNumber) {
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"renamed away", [] { std::filesystem::rename("b.pzl", "b.old"); }},
        {"replaced by a FIFO",
         [] {
             std::filesystem::remove("b.pzl");
             // A failed ASSERT returns from this lambda only, not from the test; it compiles here
             // because the lambda returns void.
             ASSERT_EQ(mkfifo("b.pzl", 0600), 0);
         }},
        {"replaced by a folder",
         [] {
             std::filesystem::remove("b.pzl");
             std::filesystem::create_directory("b.pzl");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left under the name, a FIFO or a folder, before the files
        // are written again. Opening a FIFO for writing would wait for a reader.
        std::filesystem::remove_all("b.pzl");
        std::filesystem::remove("b.old");
        for (const char* name : {"a.pzl", "b.pzl", "c.pzl"}) touch(name);
        HeadlessBackend fresh;
        useBackend(&fresh);
        fresh.setMouse(false);
        // The change runs just before the 2 is delivered, when the list with b.pzl as its second
        // entry is already on the screen.
        fresh.beforeNext(c.change).key('2').key(Enter);
        // With a name given, no question about it takes the keys meant for the chooser.
        Arguments a({"-n", "-p1Ann"});
        int status = -1;
        try {
            runProgram(a.argc(), a.argv());
        } catch (const ProgramExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 4);
        EXPECT_EQ(fresh.stdoutText(), "Unable to open b.pzl \n");
        EXPECT_TRUE(fresh.scriptEmpty());
    }
    useBackend(&backend);
}

// A puzzle file that comes while the options and the names are asked (added
// from the browser page, or by another program) is in the first chooser.
TEST_F(StartupInDirectoryTest, AFileAddedBeforeTheFirstChooserIsListedThere) {
    touch("a.pzl");
    backend.setMouse(false);
    // The -1 below gives a count but no name, so the first key answers the name question, and the
    // file appears just before that answer.
    backend.beforeNext([] { TemporaryDirectory::write("b.pzl", {}); }).key(Enter);  // the name's default
    std::string listed;
    // The 100 ms let the chooser be drawn before its row is read. Escape then ends the game with
    // status 0.
    backend.beforeNext([&] { listed = screenText(backend.lastPresented(), 3, 2, 40); }).key(Escape, 100);  // at the chooser
    EXPECT_EQ(run({"-1", "-n"}), 0);
    EXPECT_TRUE(backend.scriptEmpty());
    // Two entries of 20 columns each fill the 40 that were read.
    EXPECT_EQ(listed, "   1 a.pzl             2 b.pzl          ");
}

}  // namespace
