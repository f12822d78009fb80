/*
 * Shows one page of help put together from fixed text blocks, picked by the current settings.
 * showHelp saves the screen, opens the box and has printLines place each block at a fixed row,
 * then waits and restores. Block sizes and rows are written out in the calls, so a text that gains
 * or loses a line needs its call changed too.
 */
#include "screens/help.h"

#include "game/state/state.h"
#include "input/wait.h"
#include "platform/console.h"
#include "screens/frame.h"

namespace {

// The line with a single blank separates the two paragraphs and counts among the six that showHelp
// prints.
const char* const generalLines[] = {
    "To Select options from the menu bar, press the ALT key and the first",
    "letter of the menu item, or use the mouse to click on the 1st letter.",
    "Functions keys (F1-F8) can also be used (see the documentation file).",
    " ",
    "To guess a letter, simply enter that letter from the keyboard or use",
    "the mouse to click on the letter on the alphabet list.",
};

// Indexed by expertLevel + 2 x wizardLevel.
const char* const levelLines[4][3] = {
    {"You are playing at the beginner level.  In this level, the vowels may",
     "be guessed at any time, if you guess a letter previously guessed you",
     "only get a warning beep, and you have unlimited time to guess a letter."},
    {"You are playing at the expert level.  At this level, the vowels may not",
     "be guessed until all consonants are guessed, guessing a letter that has",
     "been guessed counts as a miss, and you have 60 seconds to guess."},
    {"You are playing at the wizard level.  At this level, the underscores",
     "are not shown for each word, guessing a letter that has previously",
     "been guessed counts as a miss, and you have 30 seconds to guess."},
    {"You are playing as a expert wizard.  At this level, the underscores",
     "are not shown for each word, guessing a previously guessed letter",
     "counts as a miss, you have 30 seconds, and the alphabet is disabled."},
};

const char* const orderLines[2] = {
    "Clues are presented in the order stored in the puzzle file.",
    "Clues are presented in random order and will not match the description.",
};

// Indexed by moneyMode.
const char* const scoreLines[2][4] = {
    {"You are playing for points.  Points are awarded as follows.  Solving a",
     "clue is worth 1 point.  Solving a solution is worth 3 points.  Up to 10",
     "bonus points are awarded for lowest misses below 10 (e.g. 9 misses is 1",
     "point, 8 misses is 2, 7 is 3, and so on."},
    {"You are playing for money.  Before each guess, you spin the wheel to get",
     "a dollar amount for each consonant.  Vowels may be guessed but award no",
     "money.  You may elect to solve the puzzle to avoid bankrupt or losing a",
     "turn by typing an S or by using the mouse to click on SOLVE."},
};

// Indexed by allCluesMode.
const char* const modeLines[2][2] = {
    {"You are currently playing a Solution Only Puzzle.  You must complete",
     "only the solution before going on to the next puzzle."},
    {"You are currently playing an All Clues Puzzle.  That means that you",
     "must solve all of the clues AND the solution before going on."},
};

// Prints `count` lines at column 4 of the box, from window row `firstRow`.
void printLines(const char* const* lines, int count, int firstRow) {
    // Nothing here wraps or clips. The box is 78 columns wide with its right bar on column 77, so
    // a line starting at column 4 has room for 73 characters before it overwrites the frame.
    // `count` must not exceed the length of the array passed.
    for (int i = 0; i < count; ++i) {
        moveCursor(4, firstRow + i);
        printFormatted("%s", lines[i]);
    }
}

}  // namespace

int showHelp() {
    const GameSettings& s = game.settings;
    saveScreen();
    openBox(2, 3, 79, 24, Magenta, White);

    // Each setting is reduced to 0 or 1 first, so the index stays within 0 to 3 whatever nonzero
    // value is stored; expert and wizard together give 1 + 2 = 3.
    int level = (s.expertLevel ? 1 : 0) + (s.wizardLevel ? 2 : 0);
    printLines(generalLines, 6, 2);
    printLines(levelLines[level], 3, 9);
    // The order text is a single line, so the address of the chosen element serves as an array of
    // one. The blocks end at row 21, just above the bottom edge on row 22.
    printLines(&orderLines[s.randomClueOrder ? 1 : 0], 1, 13);
    printLines(scoreLines[s.moneyMode ? 1 : 0], 4, 15);
    printLines(modeLines[s.allCluesMode ? 1 : 0], 2, 20);

    // Which key or click ended the wait is dropped, so it does not also count as a guess or a
    // command.
    waitKeyOrClick();
    restoreScreen();
    return 0;
}
