#include <string>
#include <vector>

#include "helpers.h"
#include "screens/help.h"

namespace {

using Lines = std::vector<std::string>;

const Lines general = {
    "To Select options from the menu bar, press the ALT key and the first",
    "letter of the menu item, or use the mouse to click on the 1st letter.",
    "Functions keys (F1-F8) can also be used (see the documentation file).",
    " ",
    "To guess a letter, simply enter that letter from the keyboard or use",
    "the mouse to click on the letter on the alphabet list.",
};

const Lines levels[4] = {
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

const Lines orders[2] = {
    {"Clues are presented in the order stored in the puzzle file."},
    {"Clues are presented in random order and will not match the description."},
};

const Lines scores[2] = {
    {"You are playing for points.  Points are awarded as follows.  Solving a",
     "clue is worth 1 point.  Solving a solution is worth 3 points.  Up to 10",
     "bonus points are awarded for lowest misses below 10 (e.g. 9 misses is 1",
     "point, 8 misses is 2, 7 is 3, and so on."},
    {"You are playing for money.  Before each guess, you spin the wheel to get",
     "a dollar amount for each consonant.  Vowels may be guessed but award no",
     "money.  You may elect to solve the puzzle to avoid bankrupt or losing a",
     "turn by typing an S or by using the mouse to click on SOLVE."},
};

const Lines modes[2] = {
    {"You are currently playing a Solution Only Puzzle.  You must complete",
     "only the solution before going on to the next puzzle."},
    {"You are currently playing an All Clues Puzzle.  That means that you",
     "must solve all of the clues AND the solution before going on."},
};

// The inside of the box on screen row `row`: columns 4 to 77.
std::string insideOf(const Screen& screen, int row) {
    std::string text;
    for (int column = 4; column <= 77; ++column) text += static_cast<char>(screen.at(column, row).ch);
    return text;
}

// A text line as it stands inside the box: from window column 4 (screen 5).
std::string asShown(const std::string& line) {
    std::string text = " " + line;
    text.resize(74, ' ');
    return text;
}

class HelpTest : public HeadlessTest {
protected:
    // Opens the box and returns the screen shown while it waited; the key
    // that closes it comes later so that the box is presented first.
    Screen showAndCapture() {
        backend.key('x', 10);
        EXPECT_EQ(showHelp(), 0);
        EXPECT_TRUE(backend.scriptEmpty());
        return backend.lastPresented();
    }
};

TEST_F(HelpTest, EachCombinationOfSettingsShowsItsParagraphs) {
    for (int level = 0; level < 4; ++level)
        for (int random = 0; random < 2; ++random)
            for (int money = 0; money < 2; ++money)
                for (int allClues = 0; allClues < 2; ++allClues) {
                    SCOPED_TRACE(testing::Message() << "level " << level << " random " << random
                                                    << " money " << money << " all clues " << allClues);
                    game.settings.expertLevel = static_cast<int16_t>(level & 1);
                    game.settings.wizardLevel = static_cast<int16_t>(level >> 1);
                    game.settings.randomClueOrder = static_cast<int16_t>(random);
                    game.settings.moneyMode = static_cast<int16_t>(money);
                    game.settings.allCluesMode = static_cast<int16_t>(allClues);
                    Screen shown = showAndCapture();

                    // Screen row = window row + 2. Every row between the frame's
                    // (3 and 24) holds its paragraph line or stays blank.
                    std::vector<std::string> expected(24, asShown(""));
                    auto place = [&](const Lines& lines, int firstWindowRow) {
                        for (size_t i = 0; i < lines.size(); ++i)
                            expected[firstWindowRow + 2 + i] = asShown(lines[i]);
                    };
                    place(general, 2);
                    place(levels[level], 9);
                    place(orders[random], 13);
                    place(scores[money], 15);
                    place(modes[allClues], 20);
                    for (int row = 4; row <= 23; ++row) {
                        SCOPED_TRACE(row);
                        EXPECT_EQ(insideOf(shown, row), expected[row]);
                    }
                }
}

TEST_F(HelpTest, BoxIsFramedWhiteOnMagenta) {
    Screen shown = showAndCapture();
    EXPECT_EQ(shown.at(3, 3).ch, 201);
    EXPECT_EQ(shown.at(78, 3).ch, 187);
    EXPECT_EQ(shown.at(3, 24).ch, 200);
    EXPECT_EQ(shown.at(78, 24).ch, 188);
    EXPECT_EQ(shown.at(3, 12).ch, 186);
    EXPECT_EQ(shown.at(3, 3).attr, 0x5F);
    EXPECT_EQ(shown.at(5, 4).attr, 0x5F);
    EXPECT_EQ(shown.at(2, 10).attr, 0x5F);   // the box's own first and last columns
    EXPECT_EQ(shown.at(79, 10).attr, 0x5F);
    EXPECT_EQ(shown.at(1, 10).attr, 0x07);   // outside the box
    EXPECT_EQ(shown.at(80, 10).attr, 0x07);
    EXPECT_EQ(shown.at(10, 2).attr, 0x07);
    EXPECT_EQ(shown.at(10, 25).attr, 0x07);
}

TEST_F(HelpTest, ScreenAndWindowComeBackAfterAKeyOrAClick) {
    for (bool click : {false, true}) {
        SCOPED_TRACE(click);
        setTextWindow(1, 3, 80, 3);
        setTextAttribute(0x0E);
        clearWindow();
        printFormatted("Letters:");
        Screen before = consoleScreen();
        if (click) {
            backend.click(40, 12, 1, 10);
        } else {
            backend.key(27, 10);
        }
        EXPECT_EQ(showHelp(), 0);
        EXPECT_TRUE(consoleScreen() == before);
        TextInfo info = getTextInfo();
        EXPECT_EQ(info.winTop, 3);
        EXPECT_EQ(info.winBottom, 3);
        EXPECT_EQ(info.attribute, 0x0E);
    }
}

}  // namespace
