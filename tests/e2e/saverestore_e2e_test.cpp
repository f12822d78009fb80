// A game saved in one run and restored in the next: the saved game file the
// first run leaves, and the players, their statistics and the progress
// through the puzzle file back in the second. And a save as the system calls
// of the real program show it: its bytes on the disk before the file takes
// the old one's place.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "game_fixture.h"
#include "platform/console.h"

namespace {

constexpr int BlackOnBrown = textAttribute(Black, Brown);
constexpr int WhiteOnGrey = textAttribute(White, LightGrey);
constexpr int DarkGreyOnGrey = textAttribute(DarkGrey, LightGrey);

constexpr int PuzzleCount = 3;

// The save and restore prompts' box: its rows 2 and 4 on the screen.
std::vector<CellExpectation> prompt(const std::string& question, const std::string& answer) {
    return {{24, 6, question, BlackOnBrown}, {24, 8, answer, BlackOnBrown}};
}

// A 16-bit little-endian number of the saved game file.
int numberAt(const std::string& bytes, size_t offset) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// A name field of the saved game file: up to its zero byte.
std::string nameAt(const std::string& bytes, size_t offset) { return std::string(bytes.c_str() + offset); }

class SaveRestore : public GameTest {
protected:
    void expectEndedWithStatus0() {
        std::optional<ExitStatus> status = waitForExit();
        ASSERT_TRUE(status.has_value()) << term().dump();
        EXPECT_EQ(status->describe(), "exit status 0");
    }

    // The first run: two players set up on the start-up screens, one puzzle
    // solved by Ann, a miss by Bob on the next, then Save and Quit.
    void playAndSave() {
        start(std::vector<std::string>{}, {{"games.pzl", smallPuzzleFile(PuzzleCount)}});
        ASSERT_TRUE(waitForText("Enter 1st character to change, ENTER to continue"));
        type("2o");  // two players, no sound
        key(VTERM_KEY_ENTER);
        ASSERT_TRUE(waitForText("Player #1 first name [Player1]:"));
        type("Ann");
        key(VTERM_KEY_ENTER);
        ASSERT_TRUE(waitForText("Player #2 first name [Player2]:"));
        type("Bob");
        key(VTERM_KEY_ENTER);
        // The only file is taken without a prompt.
        ASSERT_TRUE(passDescriptionBox());
        ASSERT_TRUE(
            waitForCells({puzzlesRemaining(2), {3, 22, "* Ann", WhiteOnGrey}, {3, 23, "  Bob", DarkGreyOnGrey}}));

        type("abcd");
        ASSERT_TRUE(waitForText("* Ann                      1       1         1"));
        type("x");  // past the result line to the next puzzle, which Bob starts
        ASSERT_TRUE(waitForCells({puzzlesRemaining(1), {3, 23, "* Bob", WhiteOnGrey}}));
        type("z");
        ASSERT_TRUE(waitForCells({
            {3, 22, "* Ann                      1       1         1        0       0    0      14", WhiteOnGrey},
            {3, 23, "  Bob                      1       0         0        1       0    1      10", DarkGreyOnGrey},
        }));

        alt('s');
        ASSERT_TRUE(waitForCells(prompt("Enter Character for Suffix", "games.SVD")));
        key(VTERM_KEY_ENTER);
        ASSERT_TRUE(waitForTextGone("Enter Character for Suffix"));
        // The game goes on as before.
        ASSERT_TRUE(waitForCells({puzzlesRemaining(1), {3, 22, "* Ann", WhiteOnGrey}}));
        alt('q');
        expectEndedWithStatus0();
    }
};

}  // namespace

TEST_F(SaveRestore, AGameSavedInOneRunIsRestoredInTheNext) {
    ASSERT_NO_FATAL_FAILURE(playAndSave());

    ASSERT_TRUE(dir.exists("games.SVD")) << "files: " << ::testing::PrintToString(dir.names());
    const std::string saved = dir.read("games.SVD");
    ASSERT_EQ(saved.size(), 156u + 4 * PuzzleCount);
    EXPECT_EQ(numberAt(saved, 0), PuzzleCount);
    EXPECT_EQ(numberAt(saved, 2), 1) << "the puzzle in progress is saved as not yet played";
    const size_t names = 4 + 4 * PuzzleCount;
    EXPECT_EQ(nameAt(saved, names), "Ann");
    EXPECT_EQ(nameAt(saved, names + 21), "Bob");
    EXPECT_EQ(numberAt(saved, names + 84 + 64), 0) << "the current player";
    EXPECT_EQ(numberAt(saved, names + 84 + 64 + 2), 2) << "the number of players";

    // The second run: other players, the same file, fresh from its start.
    start({"-2", "-n", "-p1Cy", "-p2Di"}, {});
    ASSERT_TRUE(passDescriptionBox());
    ASSERT_TRUE(waitForCells({
        puzzlesRemaining(2),
        {3, 22, "* Cy                       0       0         0        0     ---    0       0"},
        {3, 23, "  Di                       0       0         0        0     ---    0       0"},
    }));

    alt('r');
    ASSERT_TRUE(waitForCells(prompt("Enter Character for Suffix", "games.SVD")));
    key(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForCells(prompt("Restore players from saved file", "No")));
    type("y");
    // A new puzzle from the saved progress, with the saved players; the
    // misses of the puzzle left are gone, and Bob, with fewer solutions,
    // starts.
    ASSERT_TRUE(waitForCells({
        puzzlesRemaining(1),
        {3, 22, "  Ann                      1       1         1        0       0    0      14", DarkGreyOnGrey},
        {3, 23, "* Bob                      1       0         0        1       0    0      10", WhiteOnGrey},
        {10, 5, ">__"},
    }));
    EXPECT_FALSE(term().screenContains("Cy ")) << term().dump();
    alt('q');
    expectEndedWithStatus0();
}

namespace {

// One system call of an strace log written with -y (a descriptor shown with
// its path: 5</dir/name>).
struct TracedCall {
    std::string name;
    int fd = -1;       // the first argument's descriptor, or -1
    std::string path;  // its path
    std::string lastString;  // the last quoted argument (a rename's new name)
    bool succeeded = false;
};

std::vector<TracedCall> readTrace(const std::string& file) {
    static const std::regex call(R"(^(\w+)\((.*)\) += (-?\d+).*$)");
    static const std::regex firstFd(R"(^(\d+)<([^>]*)>)");
    static const std::regex quoted(R"re("([^"]*)")re");
    std::vector<TracedCall> calls;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, call)) continue;
        TracedCall c;
        c.name = m[1];
        const std::string args = m[2];
        c.succeeded = m[3] != "-1";
        std::smatch fd;
        if (std::regex_search(args, fd, firstFd)) {
            c.fd = std::stoi(fd[1]);
            c.path = fd[2];
        }
        for (auto it = std::sregex_iterator(args.begin(), args.end(), quoted); it != std::sregex_iterator(); ++it)
            c.lastString = (*it)[1];
        calls.push_back(c);
    }
    return calls;
}

}  // namespace

// Power may fail just after a save: the bytes written into the folder must
// be on the disk (fsync or fdatasync of what they were written through)
// before the rename that makes them the saved game, or the save could come
// back empty or cut short. Traced on the real program.
TEST_F(SaveRestore, ASavesBytesAreOnTheDiskBeforeItTakesTheOldFilesPlace) {
    if (std::string(STRACE_PROGRAM).empty() || !std::filesystem::exists(STRACE_PROGRAM))
        GTEST_SKIP() << "strace is not installed";
    ScratchDir traceDir;
    const std::string trace = traceDir.file("trace");
    Launch launch;
    launch.program = STRACE_PROGRAM;
    launch.args = {"-y", "-s", "0", "-o", trace,
                   "-e", "trace=write,pwrite64,writev,fsync,fdatasync,rename,renameat,renameat2",
                   TAVRINEL_BINARY, "-n", "-p1Ann"};
    start(launch, {{"small.pzl", smallPuzzleFile(PuzzleCount)}, {"small.SVD", "old"}});
    ASSERT_TRUE(passDescriptionBox());
    term().functionKey(7);
    ASSERT_TRUE(waitForCells(prompt("Enter Character for Suffix", "small.SVD")));
    key(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForTextGone("Enter Character for Suffix"));
    alt('q');
    expectEndedWithStatus0();
    ASSERT_EQ(dir.read("small.SVD").size(), 156u + 4 * PuzzleCount);

    const std::vector<TracedCall> calls = readTrace(trace);
    const std::string folder = std::filesystem::canonical(dir.path()).string() + "/";
    size_t renamed = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name.rfind("rename", 0) == 0 && calls[i].succeeded && calls[i].lastString == "small.SVD")
            renamed = i;
    ASSERT_LT(renamed, calls.size()) << "no rename to small.SVD in the trace";

    // Every descriptor written into the folder, and whether it was synced
    // after its last write.
    struct Written {
        std::string path;
        bool synced = false;
    };
    std::map<int, Written> written;
    for (size_t i = 0; i < renamed; ++i) {
        const TracedCall& c = calls[i];
        if (c.fd < 0 || c.path.rfind(folder, 0) != 0) continue;
        if (c.name == "write" || c.name == "pwrite64" || c.name == "writev")
            written[c.fd] = {c.path, false};
        else if ((c.name == "fsync" || c.name == "fdatasync") && c.succeeded && written.count(c.fd))
            written[c.fd].synced = true;
    }
    ASSERT_FALSE(written.empty()) << "nothing was written into " << folder << " before the rename";
    for (const auto& [fd, w] : written)
        EXPECT_TRUE(w.synced) << w.path << " (descriptor " << fd << ") was not synced after its last write";
}
