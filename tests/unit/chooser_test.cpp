/*
 * Drives the puzzle file chooser through a headless backend and checks both the name it leaves and
 * the screen it draws. A test fills a temporary directory, scripts keys or clicks with their idle
 * times, then calls the chooser, which works through the script as it waits for input. Two views
 * of the screen are compared: the one last presented, which shows the prompt as the user saw it
 * while waiting, and the console's current cells, which also hold what was drawn after that.
 * Settings and the default file number live in the shared `game` object, so tests that loop over
 * cases set the fields they depend on before each run.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers.h"
#include "tempdir.h"
#include "platform/dirsearch.h"
#include "puzzlefile/chooser.h"
#include "platform/scancodes.h"

namespace {

constexpr int WhiteOnCyan = textAttribute(White, Cyan), WhiteOnBlack = textAttribute(White, Black);

// Cells 2..79 of a row (the chooser's list window) as `shown` has them.
std::string listRow(const Screen& shown, int row) { return screenText(shown, row, 2, 78); }

// A row of the list as it should look: entries at window columns 1, 21, 41
// and 61.
std::string entriesRow(const std::vector<std::pair<int, std::string>>& entries) {
    std::string row(78, ' ');
    for (const auto& [number, name] : entries) {
        char entry[32];
        std::snprintf(entry, sizeof entry, " %3d %s ", number, name.c_str());
        // The text replaced is as long as the entry itself, so the row stays 78 wide. Entry 6
        // gives (6 - 1) % 4 = 1 and starts at offset 20, which is window column 21 and screen
        // column 22.
        row.replace(static_cast<size_t>(20 * ((number - 1) % 4)), std::string(entry).size(), entry);
    }
    return row;
}

// The resize also cuts a text longer than the width, so the result has exactly that many
// characters and can be compared with a whole list row.
std::string padded(const std::string& text, size_t width = 78) {
    std::string row = text;
    row.resize(width, ' ');
    return row;
}

// The two-digit number makes alphabetical order the same as numeric order up to 99, so that entry
// n of a listing is the file of number n.
std::string numberedName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.pzl", n);
    return name;
}

// A scripted input: a key, an extended key (scan code), or a click.
struct Input {
    enum Kind { Key, Extended, Click } kind;
    int code = 0;  // key code or scan code
    int column = 0, row = 0, button = 0;
    // Idle time ahead of this input. Inputs with 0 arrive together with the one before them and
    // can fall into the same pass of the wait.
    int idleMs = 0;
};
Input key(int code) { return {Input::Key, code}; }
Input extended(int scan) { return {Input::Extended, scan}; }
// The default of 100 ms keeps scripted clicks apart, so that each is seen in a pass of its own.
// Pass 0 to have a click arrive along with the input before it.
Input click(int column, int row, int button = 0, int idleMs = 100) {
    return {Input::Click, 0, column, row, button, idleMs};
}

// Every test runs in a fresh directory of its own and goes back after.
class ChooserTest : public HeadlessTest {
protected:
    static void makeFile(const std::string& name) { TemporaryDirectory::write(name, {}); }
    static void makeNumberedFiles(int count) {
        for (int n = 1; n <= count; ++n) makeFile(numberedName(n));
    }

    void script(const std::vector<Input>& inputs) {
        for (const Input& in : inputs) {
            if (in.kind == Input::Key) backend.key(in.code, in.idleMs);
            else if (in.kind == Input::Extended) backend.extendedKey(in.code, in.idleMs);
            else backend.click(in.column, in.row, in.button, in.idleMs);
        }
    }

    // Runs the chooser on "*.pzl" and gives back the name it leaves.
    std::string choose() {
        // The result of the search is not looked at, so a test must have made at least one
        // matching file first. After a cancel the returned name begins with NoChoiceMark.
        FileSearch search;
        findFirst("*.pzl", search);
        choosePuzzleFile(search);
        return search.name;
    }

    TemporaryDirectory directory;
};

TEST_F(ChooserTest, ListingFillsTheScreenFourToARow) {
    makeNumberedFiles(6);
    // Neither this file nor the directory below may take a number: the first does not match the
    // pattern, and the second matches but is no file.
    makeFile("notes.txt");
    std::filesystem::create_directory("sub.pzl");
    game.settings.mouseEnabled = 0;
    // The half second before the digit makes the chooser wait, and so present the finished list,
    // before any key is echoed.
    backend.key('3', 500).key(Enter);
    EXPECT_EQ(choose(), "f03.pzl");
    const Screen shown = backend.lastPresented();  // while waiting for the first key

    EXPECT_EQ(screenText(shown, 1), std::string(17, ' ') + "Tavrin 2.0" + std::string(53, ' '));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(shown.at(column, 1).attr, WhiteOnCyan);
    // The 80-character header loses its last two blanks to the next row.
    EXPECT_EQ(listRow(shown, 2),
              "   # --Puzzles---      # --Puzzles---      # --Puzzles---      # --Puzzles--- ");
    EXPECT_EQ(listRow(shown, 3), entriesRow({{1, "f01.pzl"}, {2, "f02.pzl"}, {3, "f03.pzl"}, {4, "f04.pzl"}}));
    EXPECT_EQ(listRow(shown, 4), entriesRow({{5, "f05.pzl"}, {6, "f06.pzl"}}));
    for (int row = 5; row <= 23; ++row) EXPECT_EQ(listRow(shown, row), padded("")) << "row " << row;
    EXPECT_EQ(listRow(shown, 24), padded("Enter puzzle number [ 1]:"));
    for (int row = 2; row <= 24; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(shown.at(1, row).attr, WhiteOnCyan);
        EXPECT_EQ(shown.at(2, row).attr, WhiteOnBlack);
        EXPECT_EQ(shown.at(79, row).attr, WhiteOnBlack);
        EXPECT_EQ(shown.at(80, row).attr, WhiteOnCyan);
    }
    EXPECT_EQ(listRow(shown, 25), padded("", 78));
    EXPECT_EQ(shown.at(40, 25).attr, WhiteOnCyan);
    EXPECT_EQ(backend.cursorShape(), CursorUnderline);

    // Read from the console's current cells, since the presented copy dates from before the key.
    // The prompt is 25 characters from screen column 2, so it ends at 26, and after one blank the
    // digit stands at 28.
    EXPECT_EQ(charAt(28, 24), '3') << "the typed digit is echoed after the prompt";
    // The backend learns the cursor shape only with a present, so the underline has to be checked
    // before this call and the hidden cursor after it.
    presentScreen();
    EXPECT_EQ(backend.cursorShape(), CursorHidden);
}

TEST_F(ChooserTest, EntryKIsTheKthFileListed) {
    for (const char* name : {"b.pzl", "A.PZL", "c.PZL", "zz.txt"}) makeFile(name);
    std::filesystem::create_directory("d.pzl");
    game.settings.mouseEnabled = 0;
    // The order ignores case: by plain byte values both upper-case names would come before b.pzl.
    // The names themselves keep their case.
    const std::string listed[3] = {"A.PZL", "b.pzl", "c.PZL"};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(testing::Message() << "entry " << k);
        backend.key('0' + k).key(Enter);
        EXPECT_EQ(choose(), listed[k - 1]);
        EXPECT_EQ(rowText(3, 2, 78), entriesRow({{1, listed[0]}, {2, listed[1]}, {3, listed[2]}}));
    }
}

TEST_F(ChooserTest, AUtf8NameIsListedInItsOwnLettersAndChosenByItsBytes) {
    makeFile("b.pzl");
    makeFile("caf\xC3\xA9.pzl");
    game.settings.mouseEnabled = 0;
    backend.key('2').key(Enter);
    EXPECT_EQ(choose(), "caf\xC3\xA9.pzl");
    // The screen holds one byte per character in code page 437, where 0x82 is the accented e that
    // takes two bytes in UTF-8. The chosen name must keep those two bytes, or the file could not
    // be opened by it.
    EXPECT_EQ(rowText(3, 2, 78), entriesRow({{1, "b.pzl"}, {2, "caf\x82.pzl"}}));
}

TEST_F(ChooserTest, TypedEntriesChooseOrAskAgain) {
    // With 12 files, a second digit completes an entry without Enter, so 1 and 3 give 13, which is
    // refused, and the following 2 and Enter choose 2. Escape cancels only as the first key; as
    // the second it just spoils the entry. Alt+N arrives as 0 and scan code 49, which is also the
    // character '1': were the scan code read as a key of its own, the 2 after it would complete 12
    // instead of choosing 2.
    struct Case { const char* name; std::vector<Input> keys; int chosen; } cases[] = {
        {"seven and Enter", {key('7'), key(Enter)}, 7},
        {"zero and seven", {key('0'), key('7')}, 7},
        {"two digits choose at once", {key('1'), key('2')}, 12},
        {"Enter takes the default", {key(Enter)}, 1},
        {"Escape cancels", {key(Escape)}, 0},
        {"a typed zero is refused", {key('0'), key(Enter), key('3'), key(Enter)}, 3},
        {"past the list", {key('1'), key('3'), key('2'), key(Enter)}, 2},
        {"a letter", {key('x'), key('4'), key(Enter)}, 4},
        {"a digit and a letter", {key('1'), key('x'), key('5'), key(Enter)}, 5},
        {"Escape as the second key", {key('1'), key(Escape), key('6'), key(Enter)}, 6},
        {"Backspace as the second key", {key('1'), key(Backspace), key('8'), key(Enter)}, 8},
        {"Alt+N is one entry, not the digit 1", {extended(ScanAltN), key('2'), key(Enter)}, 2},
        {"an extended second key", {key('3'), extended(ScanUp), key('4'), key(Enter)}, 4},
    };
    makeNumberedFiles(12);
    // The keyboard-only wait and the wait that also watches the mouse must treat the same keys
    // alike.
    for (int16_t mouse : {int16_t{0}, int16_t{-1}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (mouse ? " (mouse)" : ""));
            game.settings.mouseEnabled = mouse;
            // Each listing moves the default on, so without this reset the case that presses only
            // Enter would not get file 1.
            game.defaultFileNumber = 0;
            int pointerBefore = mousePointerLevel();
            script(c.keys);
            std::string name = choose();
            if (c.chosen == 0) {
                EXPECT_EQ(name[0], NoChoiceMark);
            } else {
                EXPECT_EQ(name, numberedName(c.chosen));
            }
            // A key left over would mean that the choice was made too early, and it would spoil
            // the next case.
            EXPECT_TRUE(backend.scriptEmpty());
            EXPECT_EQ(mousePointerLevel(), pointerBefore);
        }
    }
}

TEST_F(ChooserTest, DefaultMovesOnAtEveryListing) {
    makeNumberedFiles(3);
    game.settings.mouseEnabled = 0;
    // With three files the default wraps back to 1 after 3.
    const int expected[] = {1, 2, 3, 1};
    for (int number : expected) {
        SCOPED_TRACE(testing::Message() << "default " << number);
        backend.key(Enter, 500);
        EXPECT_EQ(choose(), numberedName(number));
        EXPECT_EQ(listRow(backend.lastPresented(), 24), padded("Enter puzzle number [ " + std::to_string(number) + "]:"));
    }
}

TEST_F(ChooserTest, ASingleFileIsTakenWithoutAPrompt) {
    makeFile("only.pzl");
    // The default becomes 1 whether it was unset or pointed past the only file.
    struct Case { int16_t defaultBefore; } cases[] = {{0}, {5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "default before " << c.defaultBefore);
        game.defaultFileNumber = c.defaultBefore;
        EXPECT_EQ(choose(), "only.pzl");  // no script: any wait would throw
        EXPECT_EQ(game.defaultFileNumber, 1);
        EXPECT_EQ(rowText(24, 2, 78), padded(""));
    }
}

TEST_F(ChooserTest, OnlyEightyFilesAreListed) {
    makeNumberedFiles(85);
    game.settings.mouseEnabled = 0;
    // 81 is refused although 85 files match, and 80 is then accepted. Both are two digits, so no
    // Enter is needed.
    backend.type("81", 500).type("80");
    EXPECT_EQ(choose(), numberedName(80));
    const Screen& shown = consoleScreen();
    // Four to a row from row 3, the 80 entries fill 20 rows: entry 80 is in row 3 + 79 / 4 = 22,
    // and row 23 stays blank.
    EXPECT_EQ(listRow(shown, 22), entriesRow({{77, "f77.pzl"}, {78, "f78.pzl"}, {79, "f79.pzl"}, {80, "f80.pzl"}}));
    EXPECT_EQ(listRow(shown, 23), padded(""));
}

TEST_F(ChooserTest, EightyAreListedFromTwoFoldersAndTheChosenOneKeepsItsFolder) {
    std::filesystem::create_directories("one");
    std::filesystem::create_directories("two");
    for (int n = 1; n <= 50; ++n) {
        makeFile("one/" + numberedName(n));
        // The second folder holds 41 to 90, so the two have 90 different names between them, still
        // more than the list takes.
        makeFile("two/" + numberedName(n + 40));  // 41 to 50 are in both
    }
    game.settings.mouseEnabled = 0;
    backend.type("81", 500).type("80");
    FileSearch search;
    ASSERT_TRUE(findInFolders("*.pzl", {"one", "two"}, search));
    choosePuzzleFile(search);
    EXPECT_STREQ(search.name, numberedName(80).c_str());
    EXPECT_EQ(currentMatch(search).folder, "two");
    const Screen& shown = consoleScreen();
    // Shows that names found in both folders are listed once: with doubles, entry 45 would no
    // longer be f45.pzl.
    EXPECT_EQ(listRow(shown, 14), entriesRow({{45, "f45.pzl"}, {46, "f46.pzl"}, {47, "f47.pzl"}, {48, "f48.pzl"}}));
    EXPECT_EQ(listRow(shown, 22), entriesRow({{77, "f77.pzl"}, {78, "f78.pzl"}, {79, "f79.pzl"}, {80, "f80.pzl"}}));
    EXPECT_EQ(listRow(shown, 23), padded(""));
}

TEST_F(ChooserTest, ClicksChooseByRowAndColumn) {
    // The expected numbers follow 4 * (row - 3) + column / 20 + 1, in whole numbers. Column 20 of
    // row 3 gives 0 + 1 + 1 = 2, and column 80 gives 0 + 4 + 1 = 5, the first entry of the next
    // row. Column 5 of row 6 gives 13, past the 12 files, so the chooser asks again.
    struct Case { const char* name; std::vector<Input> inputs; int chosen; } cases[] = {
        {"row 3, column 25", {click(25, 3)}, 2},
        {"row 4, column 5", {click(5, 4)}, 5},
        {"row 3, column 1", {click(1, 3)}, 1},
        {"row 3, column 19", {click(19, 3)}, 1},
        {"row 3, column 20 is the next entry", {click(20, 3)}, 2},
        {"row 3, column 21", {click(21, 3)}, 2},
        {"column 80 is the next row's first", {click(80, 3)}, 5},
        {"right button", {click(45, 4, 1)}, 7},
        {"prompt line takes the default", {click(5, 24)}, 1},
        {"an empty cell asks again", {click(5, 6), click(65, 5)}, 12},
        {"rows off the list are ignored",
         {click(5, 1), click(5, 2), click(5, 23), click(5, 25), click(25, 3)}, 2},
        {"the left press wins in the same pass", {click(45, 4, 1, 100), click(5, 3, 0, 0)}, 1},
        {"a key before any click", {key('9'), key(Enter)}, 9},
    };
    makeNumberedFiles(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.defaultFileNumber = 0;
        int pointerBefore = mousePointerLevel();
        script(c.inputs);
        EXPECT_EQ(choose(), numberedName(c.chosen));
        EXPECT_TRUE(backend.scriptEmpty());
        EXPECT_EQ(mousePointerLevel(), pointerBefore);
    }
}

TEST_F(ChooserTest, MouseWaitBlocksInsteadOfPolling) {
    makeNumberedFiles(4);
    backend.click(45, 3, 0, 60000);
    int waitsBefore = backend.waits();
    EXPECT_EQ(choose(), numberedName(3));
    // The click comes a full minute later, so a loop that woke at short intervals would need far
    // more than two waits.
    EXPECT_LE(backend.waits() - waitsBefore, 2);
    EXPECT_THROW(choose(), ScriptExhausted);
}

TEST_F(ChooserTest, ClicksAreIgnoredWithoutTheMouse) {
    makeNumberedFiles(4);
    game.settings.mouseEnabled = 0;
    // The click lies on entry 2, so a chooser that saw it would return f02.pzl instead of waiting
    // for the 4.
    backend.click(25, 3).key('4', 100).key(Enter);
    EXPECT_EQ(choose(), numberedName(4));
}

}  // namespace
