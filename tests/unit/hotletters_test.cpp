// Every hot letter drawn answers a click with what it stands for: each
// screen is drawn, its hot letters are found where the drawing put them,
// and each is clicked. The hot spans are data of their own, beside the
// drawn words; this is where the two are held together.

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "helpers.h"
#include "input/command.h"
#include "platform/dirsearch.h"
#include "platform/scancodes.h"
#include "puzzlefile/chooser.h"
#include "screens/gamescreen.h"
#include "screens/options.h"
#include "tempdir.h"

namespace {

// The screen columns on `row` where a word of `screen` starts.
std::vector<int> wordStarts(const Screen& screen, int row) {
    std::vector<int> starts;
    for (int column = 1; column <= ScreenColumns; ++column) {
        bool blank = screen.at(column, row).ch == ' ';
        bool afterBlank = column == 1 || screen.at(column - 1, row).ch == ' ';
        if (!blank && afterBlank) starts.push_back(column);
    }
    return starts;
}

class HotLetterTest : public HeadlessTest {};

// A red first letter of the menu bar answers as Alt and that letter does;
// "Alt - " is red too and answers nothing, as Alt+A and Alt+- do not.
TEST_F(HotLetterTest, MenuBarWordsAnswerAsAltAndTheirLetter) {
    drawMenuBar();
    std::set<int> commands;
    for (int column : wordStarts(consoleScreen(), 2)) {
        if ((attrAt(column, 2) & 0x0F) != Red) continue;
        int letter = charAt(column, 2);
        SCOPED_TRACE(testing::Message() << "'" << static_cast<char>(letter) << "' at column " << column);
        int command = commandForScanCode(altScanCode(letter));
        EXPECT_EQ(commandForClick(column, 2), command);
        if (command != 0) commands.insert(command);
    }
    EXPECT_EQ(commands, (std::set<int>{CmdQuit, CmdNext, CmdOptions, CmdPuzzles, CmdDescribe, CmdSave,
                                       CmdRestore, CmdHelp}));
}

TEST_F(HotLetterTest, EachLetterOfTheLettersRowAnswersAsItself) {
    drawAlphabet(game.board);
    std::string answered;
    for (int column = 11; column <= ScreenColumns; ++column) {
        int letter = charAt(column, 3);
        if (!std::isupper(letter)) continue;
        SCOPED_TRACE(column);
        EXPECT_EQ(commandForClick(column, 3), letter);
        answered += static_cast<char>(letter);
    }
    EXPECT_EQ(answered, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// A label's first character stands two blanks or more after what is before
// it ("All Clues" is one label).
TEST_F(HotLetterTest, EachChoiceOfTheOptionsScreenAnswersAsItsFirstCharacter) {
    backend.key(Escape, 10);
    chooseOptions(OptionsInGame);
    const Screen shown = backend.lastPresented();
    std::string answered;
    for (int row = 10; row <= 22; ++row) {
        for (int column : wordStarts(shown, row)) {
            int first = shown.at(column, row).ch;
            if (!std::isupper(first) && !std::isdigit(first)) continue;
            if (shown.at(column - 2, row).ch != ' ') continue;
            SCOPED_TRACE(testing::Message() << "'" << static_cast<char>(first) << "' at " << column << "," << row);
            backend.click(column, row).key('z', 10);
            EXPECT_EQ(readOptionKey(), first);
            EXPECT_EQ(readKey(), 'z');
            answered += static_cast<char>(first);
        }
    }
    EXPECT_EQ(answered, "1234BEWMKNOCRPDSA");
}

TEST_F(HotLetterTest, EachNumberOfTheChooserChoosesTheFileBesideIt) {
    TemporaryDirectory directory;
    for (int n = 1; n <= 9; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.pzl", n);
        TemporaryDirectory::write(name, {});
    }
    auto choose = [] {
        FileSearch search;
        findFirst("*.pzl", search);
        choosePuzzleFile(search);
        return std::string(search.name);
    };
    backend.key(Escape, 10);
    choose();
    const Screen shown = backend.lastPresented();
    std::set<int> chosen;
    for (int row = 3; row <= 22; ++row) {
        std::vector<int> starts = wordStarts(shown, row);
        for (size_t k = 0; k + 1 < starts.size(); k += 2) {
            std::string number = screenText(shown, row, starts[k], starts[k + 1] - starts[k]);
            std::string name = screenText(shown, row, starts[k + 1], 7);
            int last = starts[k] + static_cast<int>(number.find(' ')) - 1;
            SCOPED_TRACE(testing::Message() << "entry" << number << "at " << last << "," << row);
            backend.click(last, row);
            EXPECT_EQ(choose(), name);
            chosen.insert(std::stoi(number));
        }
    }
    EXPECT_EQ(chosen.size(), 9u);
}

}  // namespace
