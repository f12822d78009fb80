#include <string>
#include <vector>

#include "golden.h"
#include "helpers.h"
#include "screens/frame.h"
#include "screens/help.h"

namespace {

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

// The box as it stands for each combination of the settings it tells of,
// against its golden screen: the frame (rows 3 to 24, columns 3 to 78) and
// everything inside it.
TEST_F(HelpTest, EachCombinationOfSettingsShowsItsParagraphs) {
    const char* const levels[4] = {"beginner", "expert", "wizard", "expert wizard"};
    std::string screens;
    for (int level = 0; level < 4; ++level)
        for (int random = 0; random < 2; ++random)
            for (int money = 0; money < 2; ++money)
                for (int allClues = 0; allClues < 2; ++allClues) {
                    game.settings.expertLevel = static_cast<int16_t>(level & 1);
                    game.settings.wizardLevel = static_cast<int16_t>(level >> 1);
                    game.settings.randomClueOrder = static_cast<int16_t>(random);
                    game.settings.moneyMode = static_cast<int16_t>(money);
                    game.settings.allCluesMode = static_cast<int16_t>(allClues);
                    screens += std::string("== ") + levels[level] + (random ? ", random order" : ", stored order") +
                               (money ? ", money" : ", points") + (allClues ? ", All Clues" : ", Solution Only") + "\n";
                    screens += screenRegionText(showAndCapture(), 3, 3, 78, 24);
                }
    expectGolden("help.txt", screens, "HelpTest.EachCombinationOfSettingsShowsItsParagraphs");
}

TEST_F(HelpTest, BoxIsFramedWhiteOnMagenta) {
    Screen shown = showAndCapture();
    EXPECT_EQ(shown.at(3, 3).ch, FrameTopLeft);
    EXPECT_EQ(shown.at(78, 3).ch, FrameTopRight);
    EXPECT_EQ(shown.at(3, 24).ch, FrameBottomLeft);
    EXPECT_EQ(shown.at(78, 24).ch, FrameBottomRight);
    EXPECT_EQ(shown.at(3, 12).ch, FrameVertical);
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
        const WindowAndAttribute windowBefore = windowAndAttribute();
        if (click) {
            backend.click(40, 12, 1, 10);
        } else {
            backend.key(Escape, 10);
        }
        EXPECT_EQ(showHelp(), 0);
        EXPECT_TRUE(consoleScreen() == before);
        EXPECT_EQ(windowAndAttribute(), windowBefore);
    }
}

}  // namespace
