#include <cstring>
#include <filesystem>
#include <functional>

#include "game/loop.h"
#include "game/scoreboard.h"
#include "helpers.h"
#include "screens/frame.h"
#include "input/command.h"
#include "support/puzzle_bytes.h"
#include "puzzlefile/reader.h"
#include "tempdir.h"
#include "platform/scancodes.h"

namespace {

// Whole puzzles played through the game loop on a puzzle file built in the
// test. Each script ends at the box that reports the file used up, where
// Escape ends the game.
class GameLoopTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        resetPuzzleFileState();
        for (int p = 0; p < MaxPlayers; ++p) std::snprintf(game.playerName[p], PlayerNameBytes, "P%d", p + 1);
        std::strcpy(game.puzzleFileName, "test.pzl");
    }

    // Opens the file; its description box takes the first key of the
    // script. Then plays it until the game ends.
    int play(const PuzzleFileContents& contents) {
        file_ = openBytes(buildPuzzleFile(contents));
        keepPuzzleStream(file_);
        EXPECT_EQ(openPuzzleFile(file_), 0);
        try {
            playPuzzles();
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }
    // The key that closes the description box.
    void openingBox() { backend.key(Enter); }
    // The box at the end, and Escape.
    void endAtUsedUpBox() { backend.key(Escape); }

    static PuzzleFileContents onePuzzle(int allClues, std::initializer_list<std::string> items) {
        PuzzleFileContents contents;
        contents.allClues = static_cast<uint8_t>(allClues);
        contents.puzzles.push_back(onePerItem(items));
        return contents;
    }
    PlayerStats& stats(int p) { return game.playerStats[p]; }

    TemporaryDirectory directory;  // the chooser must not find stray files
    std::FILE* file_ = nullptr;
};

TEST_F(GameLoopTest, SolutionOnlyEndsWhenTheSolutionIsCompletedAfterClueOne) {
    game.settings.soundOn = 1;
    openingBox();
    backend.type("abcd").key(Enter);  // clue 1, the solution, the result line's key
    endAtUsedUpBox();
    EXPECT_EQ(play(onePuzzle(0, {"AB", "EF", "GH", "IJ", "CD"})), 0);
    EXPECT_EQ(stats(0).clues, 1);
    EXPECT_EQ(stats(0).solutions, 1);
    for (int p = 0; p < MaxPlayers; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(stats(p).plays, 1);
        EXPECT_EQ(stats(p).leastMisses, 0);
    }
    EXPECT_EQ(stats(0).bankedWinnings, 20);
    std::vector<ToneRecord> expected = {
        {750, 250, ToneKind::Signal}, {750, 250, ToneKind::Signal},
        {600, 125, ToneKind::Signal}, {600, 125, ToneKind::Signal},
        {600, 125, ToneKind::Signal}, {600, 125, ToneKind::Signal},
        {700, 100, ToneKind::Signal}, {550, 200, ToneKind::Signal}, {400, 100, ToneKind::Signal},
        {600, 100, ToneKind::Signal}, {800, 100, ToneKind::Signal},
    };
    // Two clue hits, two solution hits of two tones each, then the fanfare.
    EXPECT_EQ(backend.tones(), expected);
    EXPECT_TRUE(backend.scriptEmpty());
}

TEST_F(GameLoopTest, AllCluesGoesOnWithTheCluesAfterAnEarlySolution) {
    // Clue 1, a miss on the solution (same player to clue 2), clue 2, the
    // solution, then clues 3 and 4 and the result line's key.
    openingBox();
    backend.type("ab" "z" "cd" "ij" "ef" "gh").key(Enter);
    endAtUsedUpBox();
    EXPECT_EQ(play(onePuzzle(1, {"AB", "CD", "EF", "GH", "IJ"})), 0);
    EXPECT_EQ(stats(0).clues, 4);
    EXPECT_EQ(stats(0).solutions, 1);
    EXPECT_EQ(stats(0).plays, 1);
    EXPECT_EQ(stats(0).leastMisses, 1);
    EXPECT_TRUE(backend.scriptEmpty());
}

TEST_F(GameLoopTest, AMissOnTheSolutionWithCluesLeftKeepsThePlayer) {
    game.settings.playerCount = 2;
    // Player 1: clue 1, misses on the solution, goes on with clue 2 and
    // misses there; player 2 takes clue 2 and the solution.
    openingBox();
    backend.type("ab" "z" "y" "cd" "ij").key(Enter);
    endAtUsedUpBox();
    EXPECT_EQ(play(onePuzzle(0, {"AB", "CD", "EF", "GH", "IJ"})), 0);
    EXPECT_EQ(stats(0).clues, 1);
    EXPECT_EQ(stats(1).clues, 1);
    EXPECT_EQ(stats(1).solutions, 1);
    EXPECT_EQ(stats(0).mostMisses, 2);
    EXPECT_EQ(stats(0).leastMisses, 2);
    EXPECT_EQ(stats(1).leastMisses, 0);
}

TEST_F(GameLoopTest, AfterTheCluesThePlayersTakeTurnsOnTheSolution) {
    game.settings.playerCount = 3;
    // Player 1 solves all clues (misses on the solution in between go back
    // to the next clue), then finds I on the solution and misses; players 2
    // and 3 go on with the letters found so far: I typed again is no new
    // hit, only a repeat.
    openingBox();
    backend.type("ab" "z" "cd" "y" "ef" "x" "gh" "i" "w" "i" "v" "j").key(Enter);
    endAtUsedUpBox();
    EXPECT_EQ(play(onePuzzle(0, {"AB", "CD", "EF", "GH", "IJ"})), 0);
    EXPECT_EQ(stats(0).clues, 4);
    EXPECT_EQ(stats(1).solutions, 0);
    EXPECT_EQ(stats(2).solutions, 1);
    EXPECT_EQ(stats(0).leastMisses, 4);
    EXPECT_EQ(stats(1).leastMisses, 1);
    EXPECT_EQ(stats(2).leastMisses, 0);
}

// The rules come before the drawing: at a puzzle's first guess the table
// shows fresh players' most misses as 0 (not the -1 of none yet), and at
// the expert level the vowels of the letters row are locked.
TEST_F(GameLoopTest, TheFirstGuessShowsTheRulesApplied) {
    game.settings.playerCount = 2;
    game.settings.expertLevel = 1;
    std::string most[2];
    int shownA = -1;
    openingBox();
    backend.beforeNext([&] {
        most[0] = rowText(22, 55, 3);
        most[1] = rowText(23, 55, 3);
        shownA = attrAt(15, 3);
    });
    backend.key(CmdQuit, 100);  // typed later, at the first guess
    EXPECT_EQ(play(onePuzzle(0, {"AB", "CD", "EF", "GH", "IJ"})), 0);
    EXPECT_EQ(most[0], "  0");
    EXPECT_EQ(most[1], "  0");
    EXPECT_EQ(shownA, textAttribute(Black, Black));
}

TEST_F(GameLoopTest, TheFewestSolutionsStart) {
    struct Case { int count; std::vector<int> solutions; int starter; } cases[] = {
        {2, {2, 2}, 0}, {3, {3, 1, 1}, 1}, {4, {5, 4, 3, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starter);
        resetPuzzleFileState();
        game.settings.playerCount = static_cast<int16_t>(c.count);
        for (int p = 0; p < c.count; ++p) stats(p).solutions = static_cast<int16_t>(c.solutions[static_cast<size_t>(p)]);
        game.currentPlayer = 0;
        openingBox();
        backend.extendedKey(ScanAltQ);  // at the first guess
        play(onePuzzle(0, {"AB", "CD", "EF", "GH", "IJ"}));
        EXPECT_EQ(game.currentPlayer, c.starter);
    }
}

TEST_F(GameLoopTest, CompletingAClueBanksForTheSolverAndWipesTheOthers) {
    game.settings.playerCount = 2;
    game.settings.moneyMode = 1;
    stats(0).winnings = 30;
    stats(0).bankedWinnings = 10;
    stats(1).winnings = 50;
    stats(1).bankedWinnings = 20;
    // The wheel: every spin stopped at once by a key typed ahead; the guess
    // comes after the wheel has stopped. Solve keeps the wheel away.
    openingBox();
    backend.key('s').key('a', 5000).key('b').key(CmdQuit);
    play(onePuzzle(0, {"AB", "CD", "EF", "GH", "IJ"}));
    EXPECT_EQ(stats(0).bankedWinnings, 30);
    EXPECT_EQ(stats(0).winnings, 30);
    EXPECT_EQ(stats(1).winnings, 20);
}

TEST_F(GameLoopTest, AMissAfterSolveGivesTheNextPlayerTheWheelAgain) {
    game.settings.playerCount = 2;
    game.settings.moneyMode = 1;
    game.wheelBuiltForItem = 0;  // the wheel of clue 1: 300 dollars everywhere
    for (int i = 0; i < 30; ++i) game.wheelValue[i] = 300;
    // Player 1 chooses Solve and misses. Player 2 stops the wheel with a
    // key typed ahead and finds B at 300 dollars, then quits at the next
    // guess.
    openingBox();
    backend.key('s').key('z', 5000);
    backend.key(' ').key('b', 5000);
    backend.key(' ').key(CmdQuit, 5000);
    play(onePuzzle(0, {"AB", "CD", "EF", "GH", "IJ"}));
    EXPECT_EQ(stats(0).misses, 1);
    EXPECT_EQ(stats(1).winnings, 6);
    EXPECT_TRUE(backend.scriptEmpty());
}

TEST_F(GameLoopTest, LeavingWithNextKeepsUnbankedMoneyAndTheStatistics) {
    PuzzleFileContents contents = onePuzzle(0, {"AB", "CD", "EF", "GH", "IJ"});
    contents.puzzles.push_back(onePerItem({"KL", "MN", "OP", "QR", "ST"}));
    stats(0).winnings = 12;
    openingBox();
    backend.key('z').key(CmdNext).key(CmdNext);  // both puzzles left
    endAtUsedUpBox();
    EXPECT_EQ(play(contents), 0);
    EXPECT_EQ(stats(0).winnings, 12);
    EXPECT_EQ(stats(0).plays, 0);
    EXPECT_EQ(stats(0).misses, 0);  // reset by the next puzzle
    EXPECT_EQ(stats(0).mostMisses, 1);
}

TEST_F(GameLoopTest, WhenNoPuzzleFileIsLeftTheGameEndsWithStatusFour) {
    environment.set("TAVRINEL_PUZZLES", "").set("HOME", directory.path().string());
    openingBox();
    backend.type("ab" "cd").key(Enter);
    backend.key(Enter, 100);  // past the used-up box: the directory has no file
    EXPECT_EQ(play(onePuzzle(0, {"AB", "EF", "GH", "IJ", "CD"})), 4);
    EXPECT_EQ(backend.stdoutText(), "No puzzle files found in current directory \n");
    EXPECT_EQ(rowText(11, 23, 30), "You have completed all puzzles");
    EXPECT_EQ(rowText(12, 23, 30), "        in this file          ");
    EXPECT_EQ(rowText(15, 24, 27), " Press any key to continue ");
    EXPECT_EQ(attrAt(23, 11), 0x60);
    EXPECT_EQ(charAt(15, 9), FrameTopLeft);
    EXPECT_EQ(charAt(59, 15), FrameBottomRight);
}

// From a current directory without puzzle files, the chooser inside the
// game lists the puzzle folders' files, whether the players ask for another
// file or the open one is used up, and opens the chosen one from its folder.
// The file played has a second puzzle left: Puzzles goes to the chooser
// even so.
TEST_F(GameLoopTest, TheChooserInTheGameListsThePuzzleFoldersFiles) {
    std::filesystem::create_directories("folder");
    PuzzleFileContents other = onePuzzle(0, {"KL", "MN", "OP", "QR", "ST"});
    other.description[0] = "The other file";
    TemporaryDirectory::write("folder/other.pzl", buildPuzzleFile(other));
    TemporaryDirectory::write("folder/second.pzl", buildPuzzleFile(other));
    std::filesystem::create_directory("empty");
    std::filesystem::current_path("empty");
    environment.set("TAVRINEL_PUZZLES", directory.path().string() + "/folder");
    game.settings.mouseEnabled = 0;
    PuzzleFileContents played = onePuzzle(0, {"AB", "EF", "GH", "IJ", "CD"});
    played.puzzles.push_back(onePerItem({"UV", "WX", "YZ", "AC", "BD"}));
    struct Case {
        const char* what;
        std::function<void()> leave;  // from the first puzzle to the chooser
    } cases[] = {
        {"Puzzles", [this] { backend.key(CmdPuzzles); }},
        {"the file used up", [this] { backend.key(CmdNext).key(CmdNext).key(Enter); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetPuzzleFileState();
        game.fileUsable = 1;
        game.defaultFileNumber = 0;
        openingBox();
        c.leave();
        backend.key('1', 500).key(Enter);   // the chooser: other.pzl
        backend.key(Enter, 500);            // its description box
        backend.key(CmdQuit, 500);
        EXPECT_EQ(play(played), 0);
        EXPECT_TRUE(backend.scriptEmpty());
        EXPECT_STREQ(game.puzzleFileName, "other.pzl");
        EXPECT_EQ(game.puzzleFolder, directory.path().string() + "/folder");
        EXPECT_EQ(puzzleFileState().puzzleCount, 1);
    }
    std::filesystem::current_path(directory.path());
}

// Where the output keeps files elsewhere (the browser's storage, shared by
// tabs), the chooser lists what another instance kept there meanwhile: the
// backend brings it in before the folders are read.
TEST_F(GameLoopTest, TheChooserListsAPuzzleFileKeptElsewhereMeanwhile) {
    std::filesystem::create_directories("folder");
    PuzzleFileContents other = onePuzzle(0, {"KL", "MN", "OP", "QR", "ST"});
    TemporaryDirectory::write("folder/first.pzl", buildPuzzleFile(other));
    std::filesystem::create_directory("empty");
    std::filesystem::current_path("empty");
    environment.set("TAVRINEL_PUZZLES", directory.path().string() + "/folder");
    game.settings.mouseEnabled = 0;
    const std::string later = directory.path().string() + "/folder/later.pzl";
    backend.onRefreshStoredFiles([&] {
        if (!std::filesystem::exists(later)) TemporaryDirectory::write(later, buildPuzzleFile(other));
    });
    game.fileUsable = 1;
    openingBox();
    backend.key(CmdPuzzles);
    backend.key('2', 500).key(Enter);   // the chooser: later.pzl, listed after first.pzl
    backend.key(Enter, 500);            // its description box
    backend.key(CmdQuit, 500);
    EXPECT_EQ(play(onePuzzle(0, {"AB", "EF", "GH", "IJ", "CD"})), 0);
    EXPECT_TRUE(backend.scriptEmpty());
    EXPECT_GE(backend.refreshRequests(), 1);
    EXPECT_STREQ(game.puzzleFileName, "later.pzl");
    std::filesystem::current_path(directory.path());
}

TEST_F(GameLoopTest, AnItemWithoutLettersCanOnlyBeLeft) {
    openingBox();
    backend.type("abc").key(CmdQuit);
    EXPECT_EQ(play(onePuzzle(0, {"12 34", "CD", "EF", "GH", "IJ"})), 0);
    EXPECT_EQ(game.itemIndex, 0);
    EXPECT_EQ(stats(0).misses, 3);
}

TEST_F(GameLoopTest, QuitPrintsTheStandings) {
    game.settings.playerCount = 2;
    openingBox();
    backend.type("ab").key(CmdQuit);  // P1 solves clue 1 and quits on the solution
    EXPECT_EQ(play(onePuzzle(0, {"AB", "EF", "GH", "IJ", "CD"})), 0);
    EXPECT_EQ(backend.stdoutText(),
              "Final standings\n"
              "\n"
              "  Player                Plays  Clues  Solutions    Points\n"
              "  P1                        0      1          0         1\n"
              "  P2                        0      0          0         0\n"
              "\n"
              "P1 wins with 1 point.\n");
}

TEST_F(GameLoopTest, AGameQuitBeforeAnyClueOrSolutionPrintsNothing) {
    game.settings.playerCount = 2;
    openingBox();
    backend.type("az").key(CmdQuit);
    EXPECT_EQ(play(onePuzzle(0, {"AB", "EF", "GH", "IJ", "CD"})), 0);
    EXPECT_EQ(backend.stdoutText(), "");
}

TEST_F(GameLoopTest, ConsonantsRemainScansAllEightyColumns) {
    game.board = LetterBoard{};
    for (auto& line : game.items.line[2]) std::memset(line, ' ', LineBytes);
    game.items.line[2][1][79] = 'T';
    EXPECT_EQ(itemHasUnguessedConsonant(2), 1);
    game.board.state['T' - 'A'] = Hit;
    EXPECT_EQ(itemHasUnguessedConsonant(2), 0);
    game.items.line[2][0][0] = 'E';
    EXPECT_EQ(itemHasUnguessedConsonant(2), 0);  // vowels do not count
}

}  // namespace
