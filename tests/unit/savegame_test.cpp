/*
 * Runs saveGame and restoreGame against a scripted backend and checks what they return, the files
 * they leave, the shared game and puzzle file state, the tones and the last screen presented. A
 * test queues its keys and clicks before the call, which takes them while its prompts wait; an
 * empty script afterwards shows that the expected questions were asked. SaveGameTest sets up a
 * game whose save must equal expectedSave, and SaveFolderTest adds a puzzle folder and a data
 * directory to check where saves are written and looked for. Relative file names rest on the
 * temporary directory being the current one.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <set>

#include "helpers.h"
#include "screens/frame.h"
#include "puzzlefile/reader.h"
#include "puzzlefile/savegame.h"
#include "saved_game_bytes.h"
#include "tempdir.h"

namespace {

// The rows of the prompt box as `shown` has them, screen columns 20 to 60
// (its frame stands on columns 21 and 59, rows 5 and 10).
std::vector<std::string> boxRows(const Screen& shown) {
    // Element 0 is screen row 5, the top edge, so box[1] to box[3] in the tests are the lines of
    // text on rows 6 to 8.
    std::vector<std::string> rows;
    for (int row = 5; row <= 10; ++row) rows.push_back(screenText(shown, row, 20, 41));
    return rows;
}

// Makes a one-byte string of the glyph, so that frame pieces can be joined to text with + and
// compared with what screenText returns.
std::string glyph(FrameGlyph g) { return std::string(1, static_cast<char>(g)); }

// A row inside the frame: the edges around 37 columns of text.
std::string padded(const std::string& inside) {
    // One blank, an edge, 37 columns, an edge and one blank make the 41 columns that boxRows
    // reads. Text longer than 37 would be cut here, not reported.
    std::string text = inside;
    text.resize(37, ' ');
    return " " + glyph(FrameVertical) + text + glyph(FrameVertical) + " ";
}

// Holds a game in the middle of its first puzzle, with the values that expectedSave was written
// from. A change to SetUp needs the matching change in those bytes.
class SaveGameTest : public HeadlessTest {
protected:
    // The state in memory differs from the saved bytes in two places on purpose: the entry of the
    // puzzle in progress is 0 and one puzzle counts as played, while the file has 0xDE in that
    // entry and 0 played.
    void SetUp() override {
        HeadlessTest::SetUp();
        resetPuzzleFileState();
        game.settings.soundOn = 1;
        std::strcpy(game.puzzleFileName, "test.pzl");
        PuzzleFileState& file = puzzleFileState();
        file.fileFormat = 17;
        file.puzzleCount = 2;
        file.puzzlesPlayed = 1;
        file.puzzleOffset[0] = 0;  // in progress
        file.puzzleOffset[1] = 0x1234;
        file.currentPuzzleIndex = 0;
        // Save has to take the first entry of the file's table from here, since the table in
        // memory holds 0 for it.
        file.currentPuzzleOffset = 0xDE;
        std::strcpy(game.playerName[0], "Ann");
        std::strcpy(game.playerName[1], "Bo");
        game.playerStats[0] = PlayerStats{1, 2, 3, -1, 999, 5, 300, -2};
        game.currentPlayer = 1;
        game.settings.playerCount = 2;
    }
    // A fresh directory for each test, so files of one test cannot be found by another.
    TemporaryDirectory directory;
};

TEST_F(SaveGameTest, SaveWritesTheLayoutByteForByteAndLeavesTheGameAsItWas) {
    // Enter alone keeps the suffix letter the prompt offers, which gives test.SVD.
    backend.key(Enter);
    EXPECT_EQ(saveGame(), 0);
    EXPECT_EQ(TemporaryDirectory::read("test.SVD"), expectedSave);
    // Handing the current puzzle back is done in the file only; the running game must still count
    // it as played.
    EXPECT_EQ(puzzleFileState().puzzleOffset[0], 0u);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 1);
    EXPECT_TRUE(backend.tones().empty());
    EXPECT_EQ(std::filesystem::directory_iterator(".")->path().filename(), "test.SVD");
    // The mask can be read only by setting it, so it is set to 0 for a moment and put back at
    // once.
    mode_t mask = umask(0);
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat("test.SVD", &info), 0);
    // The save has the permissions of any newly created file: with a mask of 022 that is 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(SaveGameTest, ThePromptShowsTheNameWithTheCursorHidden) {
    backend.key(Escape, 100);  // typed later: the prompt is shown while it waits
    saveGame();
    // The last screen presented is the one with the prompt on it, while rowText below reads the
    // screen as it stands after the call.
    const Screen& shown = backend.lastPresented();
    EXPECT_EQ(screenText(shown, 6, 24, 26), "Enter Character for Suffix");
    EXPECT_EQ(screenText(shown, 8, 24, 8), "test.SVD");
    EXPECT_EQ(shown.at(21, 5).ch, FrameTopLeft);
    EXPECT_EQ(shown.at(24, 6).attr, 0x60);
    EXPECT_EQ(backend.cursorShape(), CursorHidden);
    EXPECT_FALSE(std::filesystem::exists("test.SVD"));  // Escape writes nothing
    EXPECT_EQ(rowText(6, 24, 26), std::string(26, ' '));  // the screen is back
}

// A suffix is any visible ASCII character but '/', letters in upper case.
// A blank, a control code, '/' and a byte of 128 or more write nothing: the
// box says why, with the key as typed at the end of the name, after the
// error tone.
TEST_F(SaveGameTest, SuffixesAreVisibleAsciiCharactersButTheSlash) {
    // A null file marks a key that must be refused.
    struct Case { int key; const char* file; } cases[] = {
        {Enter, "test.SVD"}, {'1', "test.SV1"}, {'q', "test.SVQ"}, {'Z', "test.SVZ"},
        {'_', "test.SV_"},   {'-', "test.SV-"}, {'!', "test.SV!"}, {'$', "test.SV$"},
        {'.', "test.SV."},   {'*', "test.SV*"}, {'\\', "test.SV\\"}, {'"', "test.SV\""},
        {'`', "test.SV`"},   {'~', "test.SV~"},
        {'/', nullptr},      {' ', nullptr},    {'\t', nullptr},      {1, nullptr},
        {0x1F, nullptr},     {0x7F, nullptr},   {0x80, nullptr},     {0x90, nullptr},
        {0xFF, nullptr},
    };
    std::set<std::string> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The backend serves all rows of the table, so tones of an earlier refusal must not count
        // for this one.
        backend.clearTones();
        backend.key(c.key);
        if (!c.file) backend.key(Enter, 1000);  // the box that says why, after the tone
        saveGame();
        // Fails if a refusal showed no box, since the second key would then be left over and
        // answer the next row's prompt.
        EXPECT_TRUE(backend.scriptEmpty());
        if (c.file) {
            EXPECT_EQ(TemporaryDirectory::read(c.file), expectedSave);
            EXPECT_TRUE(backend.tones().empty());
            written.insert(c.file);
        } else {
            EXPECT_EQ(backend.tones(), (std::vector<ToneRecord>{{600, 500, ToneKind::Signal}}));
            const std::vector<std::string> box = boxRows(backend.lastPresented());
            // The key is compared as a single byte, so codes such as 0x90 and 0x7F must appear in
            // the box unchanged.
            EXPECT_EQ(box[1], padded(std::string(" Could not write test.SV") + static_cast<char>(c.key)));
            EXPECT_EQ(box[2], padded(" The suffix must be a letter, digit"));
            EXPECT_EQ(box[3], padded(" or punctuation mark other than /"));
        }
    }
    std::set<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(".")) files.insert(entry.path().filename());
    // The 14 accepted keys give 14 different names; the nine refused ones must add no file.
    EXPECT_EQ(files, written);  // nothing else, and no temporary file left behind
}

// Restore takes the suffixes Save takes, in either case; a refused one reads
// nothing, even where a file of that name exists, and the error tone is the
// caller's.
TEST_F(SaveGameTest, RestoreTakesTheSuffixesSaveTakes) {
    // The 'q' and 'Q' rows cross the cases: the file on disk has the other case of the letter
    // typed, and is still found.
    struct Case { int key; const char* file; RestoreResult result; } cases[] = {
        {'!', "test.SV!", Restored},  {'.', "test.SV.", Restored}, {'q', "test.SVQ", Restored},
        {'Q', "test.SVq", Restored},  {'~', "test.SV~", Restored},
        {' ', "test.SV ", RestoreFailed}, {'\t', "test.SV\t", RestoreFailed},
        {0x90, "test.SV\x90", RestoreFailed}, {0x7F, "test.SV\x7f", RestoreFailed},
        {'/', nullptr, RestoreFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The file is there for the refused suffixes too, so their failure comes from the suffix
        // and not from a missing file. Only '/' has none, as it cannot be part of a file name.
        if (c.file) TemporaryDirectory::write(c.file, expectedSave);
        // The file holds 0 played, so a 1 that is still there afterwards shows that nothing was
        // taken from it.
        puzzleFileState().puzzlesPlayed = 1;
        backend.key(c.key);
        if (c.result == Restored) backend.key('n');  // the players' question comes only then
        EXPECT_EQ(restoreGame(), c.result);
        EXPECT_EQ(puzzleFileState().puzzlesPlayed, c.result == Restored ? 0 : 1);
        EXPECT_TRUE(backend.scriptEmpty());
        EXPECT_TRUE(backend.tones().empty());
        // Without this, test.SVQ would still be there for the next row, which types 'Q' and is
        // meant to find test.SVq.
        if (c.file) std::filesystem::remove(c.file);
    }
}

// Saves, spoils the state in memory, then restores, so each value checked below has to come from
// the file.
TEST_F(SaveGameTest, RestoreWithYesBringsBackPlayersTableAndTurn) {
    backend.key('1');
    saveGame();
    PuzzleFileState before = puzzleFileState();
    resetGameState();
    // The reset clears the game, and the save's name is built from this one, so it has to be set
    // again before Restore can find test.SV1.
    std::strcpy(game.puzzleFileName, "test.pzl");
    game.settings.playerCount = 4;
    puzzleFileState().puzzleOffset[1] = 0;
    puzzleFileState().puzzlesPlayed = 2;
    game.playerStats[0].misses = 9;

    backend.key('1').key('y');
    EXPECT_EQ(restoreGame(), Restored);
    EXPECT_STREQ(game.playerName[0], "Ann");
    EXPECT_STREQ(game.playerName[1], "Bo");
    EXPECT_EQ(game.playerStats[0].winnings, 300);
    EXPECT_EQ(game.playerStats[0].bankedWinnings, -2);
    // None of Ann's statistics in the file is 0, so this zero is set by Restore and is neither the
    // file's value nor the 9 from above.
    EXPECT_EQ(game.playerStats[0].misses, 0);  // zeroed for the players in the game
    EXPECT_EQ(game.currentPlayer, 1);
    EXPECT_EQ(game.settings.playerCount, 2);
    // The puzzle that was in progress is back in the table and will be handed out again.
    EXPECT_EQ(puzzleFileState().puzzleOffset[0], 0xDEu);
    EXPECT_EQ(puzzleFileState().puzzleOffset[1], 0x1234u);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 0);
    // Worked out from the file: 2 puzzles less 0 played.
    EXPECT_EQ(game.puzzlesRemaining, 2);
    EXPECT_EQ(before.puzzlesPlayed, 1);
}

TEST_F(SaveGameTest, RestoreTakesEveryPlayerCountFromOneToFour) {
    // The smallest and the largest count, each with its last player to play, the highest value
    // allowed beside that count.
    struct Case { int players, current; } cases[] = {{1, 0}, {4, 3}};
    const size_t tail = expectedSave.size() - 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        std::vector<uint8_t> bytes = expectedSave;
        // Only the low bytes change; the high bytes of both 16-bit fields are already 0 in
        // expectedSave.
        bytes[tail] = static_cast<uint8_t>(c.current);
        bytes[tail + 2] = static_cast<uint8_t>(c.players);
        TemporaryDirectory::write("test.SVD", bytes);
        // Two players with player 1 to play fits neither row, so values left alone by Restore
        // would show.
        game.settings.playerCount = 2;
        game.currentPlayer = 1;
        HeadlessBackend fresh;  // a refusal leaves its answer unread: no row sees another's
        useBackend(&fresh);
        fresh.key(Enter).key('y');
        // This must not be an ASSERT: returning from here would skip the line after the loop and
        // leave the console on a backend that has been destroyed.
        EXPECT_EQ(restoreGame(), Restored);
        EXPECT_EQ(game.settings.playerCount, c.players);
        EXPECT_EQ(game.currentPlayer, c.current);
        EXPECT_TRUE(fresh.scriptEmpty());
    }
    useBackend(&backend);  // never leave the console on a backend that is gone
}

TEST_F(SaveGameTest, RestoreWithNoOrAClickKeepsThePlayersButTakesTheTable) {
    backend.key(Enter);
    saveGame();
    // One save serves both passes: first 'n', then a click, which counts as a no.
    for (bool click : {false, true}) {
        SCOPED_TRACE(click);
        std::strcpy(game.playerName[0], "Zed");
        game.playerStats[0].clues = 7;
        game.settings.playerCount = 3;
        // The table is taken whatever the answer, so this 2 must become the file's 0 while the
        // name, clues and player count set above stay.
        puzzleFileState().puzzlesPlayed = 2;
        backend.key(Enter);
        if (click) backend.click(1, 1, 0, 100); else backend.key('n');
        EXPECT_EQ(restoreGame(), Restored);
        EXPECT_STREQ(game.playerName[0], "Zed");
        EXPECT_EQ(game.playerStats[0].clues, 7);
        EXPECT_EQ(game.settings.playerCount, 3);
        EXPECT_EQ(puzzleFileState().puzzlesPlayed, 0);
    }
}

TEST_F(SaveGameTest, RestoreFindsAFileThatDiffersOnlyInCase) {
    // Both the name and the suffix are in the other case than test.SVD, the name Restore builds.
    // The upper-case 'Y' is accepted as a yes as well.
    TemporaryDirectory::write("TEST.svd", expectedSave);
    backend.key(Enter).key('Y');
    EXPECT_EQ(restoreGame(), Restored);
    EXPECT_EQ(game.currentPlayer, 1);
}

TEST_F(SaveGameTest, RestoreEscapeAndMissingFilesChangeNothing) {
    // Escape is reported as cancelled and not as failed, so a caller can tell a change of mind
    // from an error.
    backend.key(Escape);
    EXPECT_EQ(restoreGame(), RestoreCancelled);
    // There is no test.SV2 here, so this fails for want of a file; '/' below fails for its suffix.
    backend.key('2');
    EXPECT_EQ(restoreGame(), RestoreFailed);
    backend.key('/');
    EXPECT_EQ(restoreGame(), RestoreFailed);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 1);
    EXPECT_TRUE(backend.scriptEmpty());
}

TEST_F(SaveGameTest, DamagedSaveFilesAreRefusedBeforeAnythingIsAsked) {
    for (const DamagedSave& c : damagedSaves()) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory::write("test.SVD", c.bytes);
        backend.key(Enter);  // the suffix only: a players question would run out of script
        EXPECT_EQ(restoreGame(), RestoreFailed);
        // A file must be checked whole before any of it is copied: several of the damaged ones
        // start with a good table and are wrong only in their last four bytes.
        EXPECT_EQ(puzzleFileState().puzzlesPlayed, 1);
        EXPECT_EQ(puzzleFileState().puzzleOffset[1], 0x1234u);
        EXPECT_EQ(game.settings.playerCount, 2);
    }
    // Cuts the file at every length from 0 to 163 bytes, as the record's own test does, but
    // through a file on disk.
    for (size_t length = 0; length < expectedSave.size(); ++length) {
        SCOPED_TRACE(length);
        TemporaryDirectory::write("test.SVD", std::vector<uint8_t>(expectedSave.data(), expectedSave.data() + length));
        backend.key(Enter);
        EXPECT_EQ(restoreGame(), RestoreFailed);
    }
}

// Bytes after the records are ignored up to 64 KB in all; a longer file is
// refused before anything is asked.
TEST_F(SaveGameTest, RestoreIgnoresBytesAfterTheRecordsUpTo64KB) {
    struct Case { size_t length; RestoreResult result; } cases[] = {
        {expectedSave.size() + 1, Restored}, {4096, Restored}, {65535, Restored},
        {65536, Restored}, {65537, RestoreFailed}, {1 << 20, RestoreFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> bytes = expectedSave;
        bytes.resize(c.length, 0xA5);
        TemporaryDirectory::write("test.SVD", bytes);
        // Both values differ from the file's, 0 played and player 1, so each row shows whether its
        // file was taken.
        puzzleFileState().puzzlesPlayed = 1;
        game.currentPlayer = 0;
        backend.key(Enter);
        // Queued only where the question is due; for a refused file it would stay unread and fail
        // the check of the script below.
        if (c.result == Restored) backend.key('y');
        EXPECT_EQ(restoreGame(), c.result);
        EXPECT_TRUE(backend.scriptEmpty());
        EXPECT_EQ(puzzleFileState().puzzlesPlayed, c.result == Restored ? 0 : 1);
        EXPECT_EQ(game.currentPlayer, c.result == Restored ? 1 : 0);
    }
}

TEST_F(SaveGameTest, RestoreRefusesWhatIsNoRegularFileWithoutBlocking) {
    // A directory can be opened for reading on POSIX systems, so a successful open alone does not
    // show that there is a file to read.
    std::filesystem::create_directory("test.SVD");
    backend.key(Enter);
    EXPECT_EQ(restoreGame(), RestoreFailed);
    // mkfifo fails when the name is taken, so the directory has to go first.
    std::filesystem::remove("test.SVD");
    // Without the FIFO the Restore below would fail merely because the file is missing, and the
    // test would prove nothing.
    ASSERT_EQ(mkfifo("test.SVD", 0600), 0);
    backend.key(Enter);
    EXPECT_EQ(restoreGame(), RestoreFailed);  // would hang if the FIFO were opened blocking
}

TEST_F(SaveGameTest, AFailedSaveLeavesTheOldFileAndSoundsTheErrorTone) {
    // Three bytes that are no saved game, easily told from both a complete and a cut-off new save.
    const std::vector<uint8_t> old = {1, 2, 3};
    TemporaryDirectory::write("test.SVD", old);
    // The new file cannot be written whole: the file size limit is 100
    // bytes until the guard puts it back, whatever happens in between.
    struct FileSizeLimit {
        struct rlimit saved;
        void (*previous)(int);
        FileSizeLimit() {
            getrlimit(RLIMIT_FSIZE, &saved);
            struct rlimit small = saved;
            // Less than the 164 bytes of the save, so the write fails partway. Only the soft limit
            // is lowered, because a process without privileges cannot raise its hard limit again.
            small.rlim_cur = 100;
            // By default SIGXFSZ ends the process. With the signal ignored, the write fails with
            // EFBIG instead, which the box shows as "File too large".
            previous = signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
        }
        // Puts the limit back before the signal, so the default action is not in force while the
        // small limit still is.
        ~FileSizeLimit() {
            setrlimit(RLIMIT_FSIZE, &saved);
            signal(SIGXFSZ, previous);
        }
    };
    {
        // Lives only in this block: the limit holds for the whole process, so it must be gone
        // before the checks below run.
        FileSizeLimit limit;
        // The first Enter takes the suffix, the second closes the box that reports the failure.
        backend.key(Enter).key(Enter, 1000);
        saveGame();
    }
    // The old save is still whole, so the new bytes must not go straight into it: writing in place
    // would have destroyed it before the limit was reached.
    EXPECT_EQ(TemporaryDirectory::read("test.SVD"), old);
    EXPECT_EQ(boxRows(backend.lastPresented())[2], padded(" File too large"));
    EXPECT_EQ(backend.tones(), (std::vector<ToneRecord>{{600, 500, ToneKind::Signal}}));
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(".")) {
        (void)entry;
        ++files;
    }
    // The old save alone; a partly written new file left behind would make it two.
    EXPECT_EQ(files, 1);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 1);
}

// Saves of a puzzle file from a puzzle folder go to the user's save folder;
// those of the current directory's stay beside their puzzle file.
class SaveFolderTest : public SaveGameTest {
protected:
    void SetUp() override {
        SaveGameTest::SetUp();
        // XDG_DATA_HOME has to be an absolute path by the XDG rules, hence the full path and not
        // just "data".
        here = directory.path().string();
        std::filesystem::create_directory("folder");
        environment.set("XDG_DATA_HOME", here + "/data");
    }
    // Marks a save by its player to play, so a test can tell from game.currentPlayer which of
    // several files was restored. The player must be 0 or 1, as the bytes say two players.
    static std::vector<uint8_t> withCurrentPlayer(int player) {
        std::vector<uint8_t> bytes = expectedSave;
        bytes[bytes.size() - 4] = static_cast<uint8_t>(player);
        return bytes;
    }
    std::string here;
};

TEST_F(SaveFolderTest, ASaveGoesBesideAPuzzleOfTheCurrentDirectoryElseToTheSaveFolder) {
    struct Case {
        const char* what;
        std::string puzzleFolder;
        std::string savedAt;     // relative to the test's directory
        std::string notAt;
    } cases[] = {
        {"the current directory", "", "test.SV1", "data/tavrinel/saves/test.SV1"},
        {"a puzzle folder", "folder", "data/tavrinel/saves/test.SV1", "folder/test.SV1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty folder means that the puzzle file is in the current directory.
        game.puzzleFolder = c.puzzleFolder;
        backend.key('1');
        saveGame();
        EXPECT_TRUE(backend.tones().empty());
        EXPECT_EQ(TemporaryDirectory::read(c.savedAt), expectedSave);
        EXPECT_FALSE(std::filesystem::exists(c.notAt));
        // In the folder row this catches a stray copy in the current directory, a third place that
        // neither savedAt nor notAt covers.
        EXPECT_FALSE(std::filesystem::exists("test.SV1") && c.savedAt != "test.SV1");
        std::filesystem::remove(c.savedAt);
    }
    // SetUp makes only "folder", so all three of these were created by Save, each open to its
    // owner alone.
    for (const char* folder : {"data", "data/tavrinel", "data/tavrinel/saves"}) {
        SCOPED_TRACE(folder);
        struct stat info;
        ASSERT_EQ(stat(folder, &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

// Where the output keeps written files elsewhere (the browser's storage), a
// save is done only once they are kept there; a refusal is a failed save.
TEST_F(SaveFolderTest, AWrittenSaveIsKeptByTheOutputOrShownAsFailed) {
    // An empty refusal lets the files be kept; any other text is the reason the box must show.
    struct Case {
        const char* refusal;
        bool boxShown;
    } cases[] = {{"", false}, {"The storage is full", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        backend.refuseToKeepFiles(c.refusal);
        backend.clearTones();
        // The backend counts requests over the whole test, so each row looks at the difference.
        int requestsBefore = backend.keepRequests();
        game.puzzleFolder = "";
        backend.key('1');
        if (c.boxShown) backend.key(' ', 1000);  // the box is shown while the game waits
        saveGame();
        EXPECT_TRUE(backend.scriptEmpty());
        EXPECT_EQ(backend.keepRequests(), requestsBefore + 1);
        // The file is written before the output is asked to keep it, and stays in place even when
        // that is refused.
        EXPECT_EQ(TemporaryDirectory::read("test.SV1"), expectedSave);
        EXPECT_EQ(backend.tones().empty(), !c.boxShown);
        if (c.boxShown) {
            EXPECT_EQ(boxRows(backend.lastPresented())[2], padded(" The storage is full"));
        }
    }
}

TEST_F(SaveFolderTest, RestoreOfAFolderPuzzleLooksInTheSaveFolderFirstThenBesideThePuzzle) {
    std::filesystem::create_directories("data/tavrinel/saves");
    struct Case {
        const char* what;
        std::string puzzleFolder;
        std::vector<std::pair<std::string, int>> saves;  // file, its current player
        RestoreResult result;
        // The files hold only players 0 and 1, so a 3 means that nothing was restored.
        int currentPlayer;
    } cases[] = {
        {"folder puzzle, both", "folder", {{"data/tavrinel/saves/test.SVD", 0}, {"folder/test.SVD", 1}}, Restored, 0},
        {"folder puzzle, beside it only", "folder", {{"folder/test.SVD", 1}}, Restored, 1},
        {"folder puzzle, in neither", "folder", {{"test.SVD", 1}}, RestoreFailed, 3},
        {"current directory, beside it", "", {{"data/tavrinel/saves/test.SVD", 0}, {"test.SVD", 1}}, Restored, 1},
        {"current directory, save folder only", "", {{"data/tavrinel/saves/test.SVD", 0}}, RestoreFailed, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left; removing a file that does not exist is no error here.
        for (const char* old : {"data/tavrinel/saves/test.SVD", "folder/test.SVD", "test.SVD"})
            std::filesystem::remove(old);
        // For a puzzle from a folder, a save in the current directory must not be found, which the
        // "in neither" row checks with player 1.
        for (const auto& [file, player] : c.saves) TemporaryDirectory::write(file, withCurrentPlayer(player));
        game.puzzleFolder = c.puzzleFolder;
        game.currentPlayer = 3;
        backend.key(Enter);
        if (c.result == Restored) backend.key('y');
        EXPECT_EQ(restoreGame(), c.result);
        EXPECT_EQ(game.currentPlayer, c.currentPlayer);
        EXPECT_TRUE(backend.scriptEmpty());
    }
}

// Restore finds a save that another instance kept in the output's storage
// after this one started: the backend brings it in before Restore looks.
TEST_F(SaveFolderTest, RestoreFindsASaveKeptElsewhereMeanwhile) {
    game.puzzleFolder = "folder";
    game.currentPlayer = 3;
    // The file comes into being only inside this callback, so Restore can find it only if it asks
    // for the refresh before it searches.
    backend.onRefreshStoredFiles([&] {
        std::filesystem::create_directories("data/tavrinel/saves");
        TemporaryDirectory::write("data/tavrinel/saves/test.SV2", withCurrentPlayer(1));
    });
    backend.key('2').key('y');
    EXPECT_EQ(restoreGame(), Restored);
    // One Restore makes one request, even though it has two folders to look in.
    EXPECT_EQ(backend.refreshRequests(), 1);
    EXPECT_EQ(game.currentPlayer, 1);
    EXPECT_TRUE(backend.scriptEmpty());
}

TEST_F(SaveFolderTest, ASaveThatCannotBeWrittenIsShownInABoxAndTheGameGoesOn) {
    std::filesystem::create_directory("data");
    // A plain file stands where a directory is needed, so creating the save folder fails with
    // ENOTDIR, the "Not a directory" in the box.
    TemporaryDirectory::write("data/tavrinel", {});  // where the save folder should be
    const std::vector<uint8_t> old = {1, 2, 3};
    // A save beside the puzzle, where Restore would look second. Save must not fall back to it
    // when the save folder fails.
    TemporaryDirectory::write("folder/test.SV1", old);
    game.puzzleFolder = "folder";
    game.settings.mouseEnabled = -1;
    setTextWindow(1, 1, 80, 25);
    setTextAttribute(0x1E);
    clearWindow();
    // A small window over a screen painted in 0x1E: the box has to put back the text, the colours,
    // the window and the attribute alike.
    setTextWindow(5, 5, 30, 12);
    const WindowAndAttribute windowBefore = windowAndAttribute();

    backend.key('1').click(70, 20, 0, 1000);  // the box goes with a click
    // The same 0 as after a good save, so the return value does not tell a caller that the save
    // failed.
    EXPECT_EQ(saveGame(), 0);
    EXPECT_TRUE(backend.scriptEmpty());
    EXPECT_EQ(backend.tones(), (std::vector<ToneRecord>{{600, 500, ToneKind::Signal}}));
    const std::string bar(37, static_cast<char>(FrameHorizontal));
    // The bottom edge is 5 bars, 27 characters of text with its blanks and 5 bars, which again
    // makes 37.
    const std::vector<std::string> box = {
        " " + glyph(FrameTopLeft) + bar + glyph(FrameTopRight) + " ",
        padded(" Could not write test.SV1"),
        padded(" Not a directory"),
        padded(""),
        padded(""),
        " " + glyph(FrameBottomLeft) + bar.substr(0, 5) + " Press any key to continue " + bar.substr(0, 5) +
            glyph(FrameBottomRight) + " ",
    };
    EXPECT_EQ(boxRows(backend.lastPresented()), box);
    EXPECT_EQ(backend.lastPresented().at(24, 6).attr, 0x60);

    // Nothing was written, and the screen and window are as before.
    EXPECT_EQ(TemporaryDirectory::read("folder/test.SV1"), old);
    EXPECT_TRUE(std::filesystem::is_regular_file("data/tavrinel"));
    // These read the screen after the call: blank in 0x1E where the box had stood in 0x60.
    EXPECT_EQ(rowText(6, 20, 41), std::string(41, ' '));
    EXPECT_EQ(attrAt(24, 6), 0x1E);
    EXPECT_EQ(windowAndAttribute(), windowBefore);
    EXPECT_EQ(puzzleFileState().puzzlesPlayed, 1);
}

}  // namespace
