/*
 * Paints the game screen's rows from the global `game` state, one function for each band. Each
 * function sets its own window and colours and leaves them set, so callers cannot count on the
 * earlier ones. drawPuzzleFrame clears the area the items stand in, so it has to run before
 * drawItem.
 */
#include "screens/gamescreen.h"

#include <cstring>
#include <iterator>

#include "input/menubar.h"
#include "screens/caption.h"
#include "platform/console.h"
#include "platform/cp437.h"

namespace {

// With expert and wizard both on, hits and misses stay white like untried letters, so the row no
// longer tells what was guessed; locked letters vanish at every level.
TextColour letterColour(int16_t state, bool expertWizard) {
    switch (state) {
    case Locked: return Black;  // invisible on the black row
    case Hit: return expertWizard ? White : Green;
    case Miss: return expertWizard ? White : DarkGrey;
    default: return White;
    }
}

}  // namespace

void drawMenuBar() {
    setTextWindow(1, 1, 80, 1);
    setTextBackground(Blue);
    clearWindow();  // also wipes the elapsed seconds until their next change
    setTextColour(White);
    moveCursor(18, 1);
    printFormatted("Tavrin %3.3s", VersionText);
    moveCursor(66, 1);
    printFormatted("Elapsed:");
    drawCaption();  // while one lasts, between the title and "Elapsed:"

    setTextWindow(1, MenuBarRow, 80, MenuBarRow);
    setTextBackground(LightGrey);
    clearWindow();
    // Only "Alt - " and the hot letters are red; so are the blanks between
    // the words of a run.
    setTextColour(Red);
    moveCursor(MenuLabelColumn, 1);
    printFormatted("%s", MenuLabel);
    for (size_t k = 0; k < std::size(MenuWords); ++k) {
        const MenuWord& word = MenuWords[k];
        moveCursor(word.column, 1);
        setTextColour(Red);
        printFormatted("%c", word.word[0]);
        setTextColour(Black);
        printFormatted("%s", word.word + 1);
        if (word.runsOn && k + 1 < std::size(MenuWords)) {
            setTextColour(Red);
            // The gap runs from this word's end to the next word's column: a four-letter word at
            // column 10 before one at 16 leaves 16 - 10 - 4 = 2 blanks.
            int blanks = MenuWords[k + 1].column - word.column - static_cast<int>(std::strlen(word.word));
            printFormatted("%*s", blanks, "");
        }
    }

    moveCursor(74, 1);
    if (game.solveChosen) {
        printFormatted("SOLVE");
    } else if (game.settings.moneyMode) {
        // The spin is kept in units of 50, as spinWheel returns it: 17 shows as "$ 850".
        printFormatted("$%4d", game.spinValue * 50);
    }
}

void drawPuzzleFrame(int puzzleIndex, const char* fileName) {
    constexpr int FrameTop = 4;
    setTextWindow(1, FrameTop, 80, 20);
    setTextBackground(Cyan);
    setTextColour(Black);
    clearWindow();
    moveCursor(30, 1);
    printFormatted("Puzzle: ");
    char shown[ShortNameFieldBytes];  // a name from the directory: shown in its own letters, never obeyed
    cp437FromUtf8(fileName, shown, sizeof shown);
    printData("%-12s", shown);
    printFormatted(" # %4d - (%4d remaining)", puzzleIndex + 1, game.puzzlesRemaining);
    for (const ItemPlace& place : ItemPlaces) {
        // ItemPlaces holds screen rows while the cursor counts from the window's top: row 5
        // becomes 5 - 4 + 1 = 2.
        moveCursor(place.labelColumn, place.firstRow - FrameTop + 1);
        printFormatted("%s", place.label);
    }
}

void drawItem(int item, TextColour background, TextColour textColour, Reveal reveal) {
    if (item < 0 || item >= ItemCount) return;
    setTextWindow(ItemLeftColumn, ItemPlaces[item].firstRow, ItemRightColumn, itemLastRow(item));
    setTextBackground(background);
    setTextColour(textColour);
    clearWindow();
    const uint8_t mask = game.settings.wizardLevel ? ' ' : '_';
    for (int line = 0; line < LinesPerItem; ++line) {
        moveCursor(2, line + 1);
        uint8_t shown[ShownColumns];
        for (int position = 0; position < ShownColumns; ++position) {
            uint8_t byte = game.items.line[item][line][position];
            // Blanks, digits and punctuation always show. The isCapital test comes first because
            // it keeps the index within 0 to 25: 'C' looks up state[2] and stays only if that is
            // Hit and hits are revealed.
            if (isCapital(byte) && !(reveal == Reveal::Hits && game.board.state[byte - 'A'] == Hit))
                byte = mask;
            shown[position] = byte;
        }
        // Puzzle text is data: every byte, a zero or a control code too,
        // shows as its glyph.
        writeData(shown, ShownColumns);
    }
    moveCursor(1, 1);
    printFormatted(">");
}

void drawItemForGuess(int item) {
    drawItem(item, item == SolutionItem ? Blue : Black, Yellow, Reveal::Hits);
}

void drawAlphabet(const LetterBoard& board) {
    setTextWindow(1, LettersRow, 80, LettersRow);
    setTextBackground(Black);
    clearWindow();
    moveCursor(LettersLabelColumn, 1);
    setTextColour(Yellow);
    printFormatted("Letters:");
    moveCursor(letterColumn(0), 1);
    const bool expertWizard = game.settings.expertLevel && game.settings.wizardLevel;
    for (int k = 0; k < 26; ++k) {
        // A locked letter is still printed, black on black, so the letters after it keep their
        // columns.
        setTextColour(letterColour(board.state[k], expertWizard));
        printFormatted("%c ", 'A' + k);
    }
}
