/*
 * Checks the parts of the game screen row by row: title bar, menu bar, letters row, puzzle header
 * and the five items with their masked text. The drawing functions read the shared `game` state,
 * so a test sets the settings, the board and the item bytes first, draws, and then reads
 * characters and colours back from the console. The letters row takes its board as an argument,
 * and applyVowelLock has to run on that board before drawAlphabet, which draws the states as it
 * finds them.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "helpers.h"
#include "screens/gamescreen.h"

namespace {

class GameScreenTest : public HeadlessTest {
protected:
    // Puts `text` on line `line` of `item`, padded with blanks.
    void setLine(int item, int line, const std::string& text) {
        // A line is a fixed field of LineBytes with no terminating zero. The blanks also wipe what
        // an earlier case left there, and longer text is cut at the field's end.
        uint8_t* bytes = game.items.line[item][line];
        std::memset(bytes, ' ', LineBytes);
        std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), LineBytes));
    }
    void hit(const char* letters) {
        // The letter is used as an index from 'A', so `letters` may hold capitals A to Z and
        // nothing else.
        for (const char* p = letters; *p; ++p) game.board.state[*p - 'A'] = Hit;
    }
};

TEST_F(GameScreenTest, TitleBarShowsTitleAndElapsedLabelAndClearsTheSeconds) {
    setTextWindow(1, 1, 80, 1);
    moveCursor(75, 1);
    // Old seconds that the drawing has to wipe: the expected row ends in seven blanks, columns 74
    // to 80.
    printFormatted("  12");
    drawMenuBar();
    EXPECT_EQ(rowText(1), std::string(17, ' ') + "Tavrin 2.0" + std::string(38, ' ') +
                              "Elapsed:" + std::string(7, ' '));
    for (int column = 1; column <= 80; ++column) {
        SCOPED_TRACE(column);
        // The mask keeps the background bits, as the foreground of a blank cell cannot be seen.
        EXPECT_EQ(attrAt(column, 1) & 0x70, 0x10);  // blue all along
        if (charAt(column, 1) != ' ') {
            EXPECT_EQ(attrAt(column, 1), 0x1F);
        }
    }
}

TEST_F(GameScreenTest, MenuBarKeepsOnlyTheHotLettersRed) {
    drawMenuBar();
    EXPECT_EQ(rowText(2, 1, 73),
              " Alt - Quit  Next  Options Puzzles Describe  Save  Restore        Help   ");
    // Columns 2 to 4 and 6 are "Alt" and the dash; the others are the first letters of the
    // commands, such as 8 for Quit and 67 for Help.
    const std::set<int> red = {2, 3, 4, 6, 8, 14, 20, 28, 36, 46, 52, 67};
    for (int column = 1; column <= 80; ++column) {
        if (charAt(column, 2) == ' ') continue;
        SCOPED_TRACE(column);
        EXPECT_EQ(attrAt(column, 2), red.count(column) ? 0x74 : 0x70);
    }
    EXPECT_EQ(attrAt(80, 2) & 0x70, 0x70);  // light grey background to the edge
}

TEST_F(GameScreenTest, MenuBarShowsTheSpinAmountOrSolve) {
    // The amount is the spin value times 50: 10 gives $ 500 and 400 gives $20000, which outgrows
    // the four places for digits but still fits the seven columns. SOLVE takes the place of the
    // amount, with or without money mode. The blank case follows the widest amount, so digits left
    // standing would show.
    struct Case {
        int moneyMode, spinValue, solveChosen;
        const char* shown;  // columns 74 to 80
    } cases[] = {
        {1, 10, 0, "$ 500  "},
        {1, 0, 0, "$   0  "},
        {1, 100, 0, "$5000  "},
        {1, 400, 0, "$20000 "},
        {0, 10, 0, "       "},
        {1, 10, 1, "SOLVE  "},
        {0, 0, 1, "SOLVE  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "money " << c.moneyMode << " spin " << c.spinValue
                                        << " solve " << c.solveChosen);
        game.settings.moneyMode = static_cast<int16_t>(c.moneyMode);
        game.spinValue = static_cast<int16_t>(c.spinValue);
        game.solveChosen = static_cast<int16_t>(c.solveChosen);
        drawMenuBar();
        EXPECT_EQ(rowText(2, 74, 7), c.shown);
        if (c.shown[0] != ' ') {
            EXPECT_EQ(attrAt(74, 2), 0x70);
        }
    }
}

TEST_F(GameScreenTest, PuzzleFrameHeaderAndLabels) {
    // The index counts from 0 and the header from 1, so index 2 reads as 3. The name is padded to
    // 12 cells, counted after conversion: the two UTF-8 bytes C3 A9 become the single glyph 82, so
    // that name takes 8 cells and 4 blanks. A lone E9 is not valid UTF-8 and keeps its byte and
    // its one cell.
    struct Case {
        const char* fileName;
        int index, remaining;
        const char* header;
    } cases[] = {
        {"ANIMALS.PZL", 2, 12, "Puzzle: ANIMALS.PZL  #    3 - (  12 remaining)"},
        {"A.PZL", 0, 0, "Puzzle: A.PZL        #    1 - (   0 remaining)"},
        {"TWELVECH.PZL", 998, 1000, "Puzzle: TWELVECH.PZL #  999 - (1000 remaining)"},
        // A UTF-8 name shows in its own letters; one that is not UTF-8 as its bytes.
        {"caf\xC3\xA9.pzl", 0, 5, "Puzzle: caf\x82.pzl     #    1 - (   5 remaining)"},
        {"caf\xE9.pzl", 0, 5, "Puzzle: caf\xE9.pzl     #    1 - (   5 remaining)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        game.puzzlesRemaining = static_cast<int16_t>(c.remaining);
        drawPuzzleFrame(c.index, c.fileName);
        EXPECT_EQ(rowText(4, 1, 29), std::string(29, ' '));
        EXPECT_EQ(rowText(4, 30, 51), std::string(c.header) + std::string(51 - std::strlen(c.header), ' '));
    }
    // The labels stand three rows apart, matching the three rows that drawItem gives an item from
    // row 5 + 3 * item.
    EXPECT_EQ(rowText(5, 1, 8), " Clue 1:");
    EXPECT_EQ(rowText(8, 1, 8), " Clue 2:");
    EXPECT_EQ(rowText(11, 1, 8), " Clue 3:");
    EXPECT_EQ(rowText(14, 1, 8), " Clue 4:");
    EXPECT_EQ(rowText(17, 1, 10), "Solution: ");
    EXPECT_EQ(rowText(20), std::string(80, ' '));
    for (int row = 4; row <= 20; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(attrAt(1, row), 0x30);
        EXPECT_EQ(attrAt(80, row), 0x30);
    }
    EXPECT_EQ(attrAt(2, 5), 0x30);
    EXPECT_EQ(rowText(3), std::string(80, ' '));  // nothing above the window
    EXPECT_EQ(rowText(21), std::string(80, ' '));
}

TEST_F(GameScreenTest, ItemsAreMaskedByLevelAndRevealedWhereHit) {
    struct Case {
        const char* text;
        int wizard, expert;
        Reveal reveal;
        const char* hits;
        const char* shown;
    } cases[] = {
        {"TWO WORDS", 0, 0, Reveal::Hits, "", "___ _____"},
        {"TWO WORDS", 0, 1, Reveal::Hits, "", "___ _____"},
        {"TWO WORDS", 1, 0, Reveal::Hits, "", "         "},
        {"TWO WORDS", 1, 1, Reveal::Hits, "", "         "},
        {"TWO WORDS", 0, 0, Reveal::Hits, "OW", "_WO WO___"},
        {"TWO WORDS", 1, 0, Reveal::Hits, "OW", " WO WO   "},
        {"TWO WORDS", 0, 0, Reveal::None, "OW", "___ _____"},
        {"It's 4 U, ok?", 0, 0, Reveal::Hits, "", "_t's 4 _, ok?"},
        {"It's 4 U, ok?", 1, 1, Reveal::None, "", " t's 4  , ok?"},
        {"It's 4 U, ok?", 0, 0, Reveal::Hits, "IU", "It's 4 U, ok?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " wizard " << c.wizard << " expert " << c.expert
                                        << (c.reveal == Reveal::Hits ? " hits shown " : " masked ") << c.hits);
        game.settings.wizardLevel = static_cast<int16_t>(c.wizard);
        game.settings.expertLevel = static_cast<int16_t>(c.expert);
        game.board = LetterBoard{};
        hit(c.hits);
        setLine(2, 1, c.text);
        drawItem(2, Black, Yellow, c.reveal);
        std::string shown = c.shown;
        EXPECT_EQ(rowText(12, 11, static_cast<int>(shown.size())), shown);
    }
}

TEST_F(GameScreenTest, ItemTakesItsThreeRowsWithTheMarkAndColours) {
    struct Case { int item, firstRow; } cases[] = {{0, 5}, {1, 8}, {3, 14}, {4, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        setTextWindow(1, 1, 80, 25);
        setTextAttribute(0x07);
        clearWindow();
        setLine(c.item, 0, "A");
        setLine(c.item, 1, "b");
        setLine(c.item, 2, "c");
        // The background comes before the text colour: Blue and Yellow give 0x1E. The mark stands
        // on the first row, and the capital A is masked while b and c are not.
        drawItem(c.item, Blue, Yellow, Reveal::None);
        EXPECT_EQ(rowText(c.firstRow, 10, 3), ">_ ");
        EXPECT_EQ(rowText(c.firstRow + 1, 10, 3), " b ");
        EXPECT_EQ(rowText(c.firstRow + 2, 10, 3), " c ");
        for (int row = c.firstRow; row <= c.firstRow + 2; ++row) {
            EXPECT_EQ(attrAt(10, row), 0x1E);
            EXPECT_EQ(attrAt(78, row), 0x1E);
            EXPECT_EQ(attrAt(9, row), 0x07);   // left of the window
            EXPECT_EQ(attrAt(79, row), 0x07);  // right of it
        }
        EXPECT_EQ(attrAt(10, c.firstRow - 1), 0x07);
        EXPECT_EQ(attrAt(10, c.firstRow + 3), 0x07);
    }
}

TEST_F(GameScreenTest, OnlyTheFirstSixtyFiveColumnsOfALineAreShown) {
    // Text fills columns 11 to 75, and 76 to 78 stay blank up to the window's edge.
    setLine(0, 0, std::string(80, 'x'));
    drawItem(0, Cyan, Black, Reveal::None);
    EXPECT_EQ(rowText(5, 11, 65), std::string(65, 'x'));
    EXPECT_EQ(rowText(5, 76, 3), "   ");
    EXPECT_EQ(attrAt(76, 5), 0x30);
    EXPECT_EQ(rowText(6, 10, 1), " ");  // nothing wrapped onto the next row
}

TEST_F(GameScreenTest, ControlBytesInPuzzleTextAreShownNotObeyed) {
    setLine(1, 0, std::string("A\rB\nC\aD\bE", 9));
    // A zero does not end the line: it takes a cell of its own and the z after it is still drawn.
    game.items.line[1][0][9] = 0;
    game.items.line[1][0][10] = 'z';
    hit("ABCDE");
    drawItem(1, Black, Yellow, Reveal::Hits);
    EXPECT_EQ(rowText(8, 10, 12), std::string(">A\rB\nC\aD\bE\0z", 12));
    EXPECT_EQ(rowText(9, 11, 3), std::string(3, '\0'));
    EXPECT_EQ(backend.bells(), 0);
}

class AlphabetTest : public GameScreenTest {};

TEST_F(AlphabetTest, LettersStandOnOddColumnsAfterTheLabel) {
    drawAlphabet(game.board);
    // A stands on column 15 and letter n, counted from 0, on 15 + 2 * n, which puts Z on 65 and
    // leaves 15 blanks.
    EXPECT_EQ(rowText(3), " Letters:     A B C D E F G H I J K L M N O P Q R S T U V W X Y Z" +
                              std::string(15, ' '));
    EXPECT_EQ(attrAt(2, 3), 0x0E);
    EXPECT_EQ(attrAt(9, 3), 0x0E);
}

TEST_F(AlphabetTest, ColoursFollowTheStateAndTheLevel) {
    // Expert mode blacks out unguessed vowels while consonants remain: A turns black on black, E
    // keeps its colour because it was hit, and Y counts as a consonant. Expert and wizard together
    // also draw hits and misses in white, so the row no longer tells them from unguessed letters;
    // wizard alone changes no colour.
    struct Case {
        int expert, wizard, consonantsRemain;
        TextColour a, b, c, d, e, y;  // colours of A (unguessed), B (hit), C (miss), D, E (hit), Y
    } cases[] = {
        {0, 0, 1, White, Green, DarkGrey, White, Green, White},
        {0, 1, 1, White, Green, DarkGrey, White, Green, White},
        {1, 0, 1, Black, Green, DarkGrey, White, Green, White},
        {1, 0, 0, White, Green, DarkGrey, White, Green, White},
        {1, 1, 1, Black, White, White, White, White, White},
        {1, 1, 0, White, White, White, White, White, White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expert " << c.expert << " wizard " << c.wizard
                                        << " consonants " << c.consonantsRemain);
        game.settings.expertLevel = static_cast<int16_t>(c.expert);
        game.settings.wizardLevel = static_cast<int16_t>(c.wizard);
        game.consonantsRemain = static_cast<int16_t>(c.consonantsRemain);
        LetterBoard board;
        board.state['B' - 'A'] = Hit;
        board.state['C' - 'A'] = Miss;
        board.state['E' - 'A'] = Hit;
        applyVowelLock(board);  // as every caller does before drawing
        drawAlphabet(board);
        // Every letter stands on the row's black.
        auto colourOf = [](char letter) { return attrAt(15 + 2 * (letter - 'A'), 3); };
        EXPECT_EQ(colourOf('A'), textAttribute(c.a, Black));
        EXPECT_EQ(colourOf('B'), textAttribute(c.b, Black));
        EXPECT_EQ(colourOf('C'), textAttribute(c.c, Black));
        EXPECT_EQ(colourOf('D'), textAttribute(c.d, Black));
        EXPECT_EQ(colourOf('E'), textAttribute(c.e, Black));
        EXPECT_EQ(colourOf('Y'), textAttribute(c.y, Black));
    }
}

// The vowel lock is the caller's rule; the drawing shows the board as it
// stands and changes nothing on it.
TEST_F(AlphabetTest, DrawingLeavesTheBoardAsItIs) {
    game.settings.expertLevel = 1;
    game.consonantsRemain = 1;
    LetterBoard board;
    board.state['I' - 'A'] = Locked;
    const LetterBoard before = board;
    drawAlphabet(board);
    EXPECT_TRUE(std::equal(std::begin(board.state), std::end(board.state), std::begin(before.state)));
    EXPECT_EQ(attrAt(15, 3), textAttribute(White, Black));  // A, unguessed, not locked by the drawing
    EXPECT_EQ(attrAt(15 + 2 * 8, 3), textAttribute(Black, Black));  // I, locked
}

TEST_F(AlphabetTest, ExpertLocksUnguessedVowelsWhileConsonantsRemain) {
    game.settings.expertLevel = 1;
    game.consonantsRemain = 1;
    LetterBoard board;
    board.state['E' - 'A'] = Hit;
    board.state['O' - 'A'] = Miss;
    // The lock touches unguessed vowels alone. E and O already have a result, and overwriting it
    // would lose the hit or the miss.
    applyVowelLock(board);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        SCOPED_TRACE(letter);
        int16_t expected = Unguessed;
        if (letter == 'A' || letter == 'I' || letter == 'U') expected = Locked;
        if (letter == 'E') expected = Hit;
        if (letter == 'O') expected = Miss;
        EXPECT_EQ(board.state[letter - 'A'], expected);
    }

    // The last consonant found: the rule before the next draw gives the
    // vowels back.
    game.consonantsRemain = 0;
    applyVowelLock(board);
    drawAlphabet(board);
    EXPECT_EQ(board.state['A' - 'A'], Unguessed);
    EXPECT_EQ(board.state['U' - 'A'], Unguessed);
    EXPECT_EQ(board.state['E' - 'A'], Hit);
    EXPECT_EQ(attrAt(15, 3), 0x0F);
}

TEST_F(AlphabetTest, LockedVowelsAreFreedOnceExpertIsCleared) {
    game.consonantsRemain = 1;
    LetterBoard board;
    // Locked by hand, with the expert setting left off. Consonants remain, so it is the cleared
    // setting that frees the vowels: applyVowelLock also takes back locks that no longer apply.
    board.state['A' - 'A'] = Locked;
    board.state['I' - 'A'] = Locked;
    applyVowelLock(board);
    drawAlphabet(board);
    EXPECT_EQ(board.state['A' - 'A'], Unguessed);
    EXPECT_EQ(board.state['I' - 'A'], Unguessed);
    EXPECT_EQ(attrAt(15, 3), 0x0F);
}

}  // namespace
