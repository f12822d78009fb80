// A game saved in one run and restored in the next: the saved game file the
// first run leaves, and the players, their statistics and the progress
// through the puzzle file back in the second.

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

constexpr int BlackOnBrown = 0x60;
constexpr int WhiteOnGrey = 0x7F;
constexpr int DarkGreyOnGrey = 0x78;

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
