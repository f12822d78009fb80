/*
 * These tests run the options screen, chooseOptions, and the reader below it, readOptionKey, on
 * scripted keys and clicks. A key or a click on a hot spot becomes one character, which changes
 * game.settings and recolours the choices, until Enter or Escape ends the call. Each script for
 * chooseOptions therefore has to contain one of those two. The screen has a startup and an in-game
 * form, which differ in the banner text and in the row for the clue mode.
 */
#include <string>
#include <vector>

#include "helpers.h"
#include "screens/frame.h"
#include "platform/scancodes.h"
#include "screens/options.h"

namespace {

// Marks the first letter of a choice in force; the rest of the row is WhiteOnCyan.
constexpr int RedOnCyan = textAttribute(Red, Cyan);
constexpr int WhiteOnCyan = textAttribute(White, Cyan);

class OptionsTest : public HeadlessTest {};

TEST_F(OptionsTest, StartupScreenShowsBannerChoicesAndPrompt) {
    // Enter alone ends the call without a change, and the screen stays drawn for the checks.
    backend.key(Enter);
    EXPECT_EQ(chooseOptions(OptionsAtStartup), OptionsDone);
    EXPECT_EQ(charAt(2, 1), FrameTopLeft);
    EXPECT_EQ(charAt(79, 25), FrameBottomRight);
    EXPECT_EQ(attrAt(2, 1), WhiteOnCyan);
    EXPECT_EQ(charAt(16, 2), FrameTopLeft);   // banner box frame
    EXPECT_EQ(charAt(64, 8), FrameBottomRight);
    EXPECT_EQ(attrAt(16, 2), 0x75);
    EXPECT_EQ(rowText(3, 25, 23), "Tavrinel (Tavrin V2.0A)");
    EXPECT_EQ(attrAt(25, 3), 0x7E);
    EXPECT_EQ(rowText(5, 31, 19), "  A Game of Logic  ");
    // The text is centred with two blanks in front, so its first letter is at column 33, not 31.
    EXPECT_EQ(attrAt(33, 5), 0x70);
    EXPECT_EQ(rowText(6, 31, 19), "(and a bit of luck)");
    EXPECT_EQ(attrAt(31, 6), 0x78);

    // Choices start 15 columns apart, at 15, 30 and 45; the digits 2, 3 and 4 stand at 30, 35 and
    // 40. The hot spots tested further down depend on these positions.
    EXPECT_EQ(rowText(10, 15, 38), "1-player       2    3    4    -players");
    EXPECT_EQ(rowText(12, 15, 36), "Beginner       Expert         Wizard");
    EXPECT_EQ(rowText(14, 15, 23), "Mouse          Keyboard");
    EXPECT_EQ(rowText(16, 15, 18), "Noise          Off");
    EXPECT_EQ(rowText(18, 15, 21), "Consecutive    Random");
    EXPECT_EQ(rowText(20, 15, 22), "Points         Dollars");
    EXPECT_EQ(rowText(22, 3, 76), std::string(76, ' '));  // no Solution/All Clues row
    EXPECT_EQ(rowText(24, 15, 48), "Enter 1st character to change, ENTER to continue");
    EXPECT_EQ(attrAt(15, 24), WhiteOnCyan);
}

TEST_F(OptionsTest, InGameScreenShowsTheRequestAndTheClueModeRow) {
    backend.key(Enter);
    EXPECT_EQ(chooseOptions(OptionsInGame), OptionsDone);
    // The banner frame stands at columns 16 and 64, which leaves 47 columns inside, from 17 to 63.
    // Seven blanks put the first letter at column 24.
    EXPECT_EQ(rowText(5, 17, 47), "       Specify the options to change:          ");
    EXPECT_EQ(attrAt(24, 5), 0x70);
    EXPECT_EQ(rowText(7, 19, 42), "(Some options will not change immediately)");
    EXPECT_EQ(attrAt(19, 7), 0x78);
    // The startup form has its second line of text on this row, so here it must be blank.
    EXPECT_EQ(rowText(6, 17, 47), std::string(47, ' '));
    EXPECT_EQ(rowText(22, 15, 24), "Solution       All Clues");
    EXPECT_EQ(attrAt(15, 22), RedOnCyan);
    EXPECT_EQ(attrAt(30, 22), WhiteOnCyan);
}

TEST_F(OptionsTest, FirstLettersOfTheSettingsInForceAreRed) {
    struct Case {
        GameSettings settings;
        // One string can cover all rows because no two choices share a first character.
        std::string red;  // the first characters that must be red; all others white
    } cases[] = {
        {GameSettings{}, "1BKNCPS"},
        {GameSettings{.soundOn = 0, .playerCount = 4, .expertLevel = 1, .wizardLevel = 1,
                      .allCluesMode = 1, .randomClueOrder = 1, .moneyMode = 1, .mouseEnabled = -1},
         "4EWMORDA"},
        {GameSettings{.soundOn = 1, .playerCount = 2, .expertLevel = 0, .wizardLevel = 1},
         "2WKNCPS"},
        {GameSettings{.soundOn = 1, .playerCount = 3, .expertLevel = 1}, "3EKNCPS"},
    };
    struct Spot { int column, row; char first; } spots[] = {
        {15, 10, '1'}, {30, 10, '2'}, {35, 10, '3'}, {40, 10, '4'}, {15, 12, 'B'},
        {30, 12, 'E'}, {45, 12, 'W'}, {15, 14, 'M'}, {30, 14, 'K'}, {15, 16, 'N'},
        {30, 16, 'O'}, {15, 18, 'C'}, {30, 18, 'R'}, {15, 20, 'P'}, {30, 20, 'D'},
        {15, 22, 'S'}, {30, 22, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.red);
        // The settings are replaced as a whole, so nothing carries over from the case before and
        // no reset is needed.
        game.settings = c.settings;
        backend.key(Enter);
        // The in-game form is used because only it shows S and A on row 22.
        chooseOptions(OptionsInGame);
        for (const Spot& s : spots) {
            SCOPED_TRACE(s.first);
            EXPECT_EQ(charAt(s.column, s.row), s.first);
            // Expert and Wizard are separate flags, so E and W can both be red, as in "4EWMORDA".
            // B is red only when both are 0.
            bool red = c.red.find(s.first) != std::string::npos;
            EXPECT_EQ(attrAt(s.column, s.row), red ? RedOnCyan : WhiteOnCyan);
            // The colour must stop after one character.
            EXPECT_EQ(attrAt(s.column + 1, s.row), WhiteOnCyan);
        }
    }
}

TEST_F(OptionsTest, KeysChangeTheirSettings) {
    struct Expect {
        int players, expert, wizard, mouse, sound, random, money, allClues;
    };
    // The mouse is on as -1, not 1, while the other flags use 1.
    constexpr Expect Defaults{1, 0, 0, -1, 1, 0, 0, 0};
    struct Case {
        const char* keys;
        Expect expected;
    } cases[] = {
        {"2", {2, 0, 0, -1, 1, 0, 0, 0}},
        {"43", {3, 0, 0, -1, 1, 0, 0, 0}},
        {"41", Defaults},
        {"w", {1, 0, 1, -1, 1, 0, 0, 0}},
        {"WE", {1, 1, 1, -1, 1, 0, 0, 0}},
        {"web", Defaults},
        {"EE", Defaults},
        {"WWW", {1, 0, 1, -1, 1, 0, 0, 0}},
        {"k", {1, 0, 0, 0, 1, 0, 0, 0}},
        {"km", Defaults},
        {"o", {1, 0, 0, -1, 0, 0, 0, 0}},
        {"On", Defaults},
        {"r", {1, 0, 0, -1, 1, 1, 0, 0}},
        {"rC", Defaults},
        {"d", {1, 0, 0, -1, 1, 0, 1, 0}},
        {"Dp", Defaults},
        {"a", {1, 0, 0, -1, 1, 0, 0, 1}},
        {"As", Defaults},
        {"5x0? \t\x7f", Defaults},
    };
    // All cases run in both forms, so A and S work at startup too, though their row is not shown
    // there. E and W toggle: "EE" ends at 0 and "WWW" at 1, while B clears both. The other letters
    // set a value outright, so the last one wins: "43" gives 3 players.
    for (OptionsMode mode : {OptionsAtStartup, OptionsInGame}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " keys " << c.keys);
            resetGameState();
            // With the mouse on, K has something to change and M has something to restore.
            game.settings.mouseEnabled = -1;
            backend.type(c.keys).key(Enter);
            EXPECT_EQ(chooseOptions(mode), OptionsDone);
            EXPECT_TRUE(backend.scriptEmpty());
            const GameSettings& s = game.settings;
            EXPECT_EQ(s.playerCount, c.expected.players);
            EXPECT_EQ(s.expertLevel, c.expected.expert);
            EXPECT_EQ(s.wizardLevel, c.expected.wizard);
            EXPECT_EQ(s.mouseEnabled, c.expected.mouse);
            EXPECT_EQ(s.soundOn, c.expected.sound);
            EXPECT_EQ(s.randomClueOrder, c.expected.random);
            EXPECT_EQ(s.moneyMode, c.expected.money);
            EXPECT_EQ(s.allCluesMode, c.expected.allClues);
        }
    }
}

TEST_F(OptionsTest, MouseWithoutADriverTurnsToKeyboard) {
    backend.setMouse(false);
    backend.key('m').key(Enter);
    // M asks for the mouse, but with no driver the setting becomes 0, and the colours must show
    // the keyboard as the choice in force.
    chooseOptions(OptionsAtStartup);
    EXPECT_EQ(game.settings.mouseEnabled, 0);
    EXPECT_EQ(attrAt(15, 14), WhiteOnCyan);
    EXPECT_EQ(attrAt(30, 14), RedOnCyan);
}

TEST_F(OptionsTest, EachKeyShowsAtOnce) {
    // The screen presented while waiting for the second key already shows
    // the first key's change.
    backend.key('e').key(Enter, 100);
    chooseOptions(OptionsAtStartup);
    // Looks at the frame presented during the wait, not at the screen after the call, which could
    // not show when the change appeared.
    EXPECT_EQ(backend.lastPresented().at(30, 12).attr, RedOnCyan);
    EXPECT_EQ(backend.lastPresented().at(15, 12).attr, WhiteOnCyan);
}

TEST_F(OptionsTest, EscapeReturnsAtOnceKeepingTheChanges) {
    for (OptionsMode mode : {OptionsAtStartup, OptionsInGame}) {
        SCOPED_TRACE(mode);
        resetGameState();
        // The 1 would set one player if it were read, so a count of 3 shows that the call ended at
        // Escape.
        backend.type("3d").key(Escape).key('1', 10);
        EXPECT_EQ(chooseOptions(mode), OptionsCancelled);
        EXPECT_EQ(game.settings.playerCount, 3);
        EXPECT_EQ(game.settings.moneyMode, 1);
        EXPECT_EQ(readKey(), '1');  // the key after Escape was left unread
    }
}

TEST_F(OptionsTest, ExtendedKeysChangeNothing) {
    // Both mouse settings are tried, because with the mouse on clicks are read along with keys.
    for (int mouse : {0, -1}) {
        SCOPED_TRACE(mouse);
        resetGameState();
        game.settings.mouseEnabled = static_cast<int16_t>(mouse);
        // 0x02 and 0x12 are the scan codes of the keys 1 and E: as extended
        // keys they choose nothing, nor does F1.
        backend.extendedKey(0x02).extendedKey(0x12).extendedKey(ScanF1).key(Enter);
        EXPECT_EQ(chooseOptions(OptionsAtStartup), OptionsDone);
        EXPECT_EQ(game.settings.playerCount, 1);
        EXPECT_EQ(game.settings.expertLevel, 0);
        // The extended keys were consumed and ignored; none of them ended the call early.
        EXPECT_TRUE(backend.scriptEmpty());
    }
}

class OptionKeyTest : public HeadlessTest {};

TEST_F(OptionKeyTest, ClicksStandForTheKeysOfTheirHotSpots) {
    // No hot spot gives this character, so getting it back proves that the click was passed over.
    constexpr int Nothing = 'Z';  // the key typed after a click that did nothing
    struct Press { int column, row, button; };
    // A hot spot can be wider than its text. The digit 2 stands at column 30, but its spot runs
    // from 29 to 33, followed by 34 to 38 for 3 and 39 to 43 for 4; column 44 is outside.
    // "1-player" answers from 15 to 18 only. Row 24 gives Enter at both edges of the screen.
    struct Case {
        std::vector<Press> presses;
        int result;
    } cases[] = {
        {{{15, 10, 0}}, '1'}, {{{18, 10, 0}}, '1'}, {{{19, 10, 0}}, Nothing},
        {{{26, 10, 0}}, Nothing}, {{{28, 10, 0}}, Nothing}, {{{29, 10, 0}}, '2'},
        {{{33, 10, 0}}, '2'}, {{{34, 10, 0}}, '3'}, {{{38, 10, 0}}, '3'},
        {{{39, 10, 0}}, '4'}, {{{43, 10, 0}}, '4'}, {{{44, 10, 0}}, Nothing},
        {{{14, 12, 0}}, Nothing}, {{{15, 12, 0}}, 'B'}, {{{29, 12, 0}}, 'E'},
        {{{34, 12, 0}}, Nothing}, {{{44, 12, 0}}, 'W'}, {{{48, 12, 0}}, 'W'},
        {{{49, 12, 0}}, Nothing}, {{{15, 14, 0}}, 'M'}, {{{33, 14, 0}}, 'K'},
        {{{16, 16, 0}}, 'N'}, {{{30, 16, 0}}, 'O'}, {{{17, 18, 0}}, 'C'},
        {{{31, 18, 0}}, 'R'}, {{{15, 20, 0}}, 'P'}, {{{32, 20, 0}}, 'D'},
        {{{18, 22, 0}}, 'S'}, {{{29, 22, 0}}, 'A'}, {{{15, 11, 0}}, Nothing},
        {{{15, 23, 0}}, Nothing}, {{{1, 24, 0}}, Enter}, {{{80, 24, 0}}, Enter},
        {{{15, 12, 1}}, 'B'},                          // the right button alone
        {{{15, 12, 0}, {29, 12, 1}}, Nothing},         // both before one poll
        {{{29, 12, 1}, {1, 24, 0}}, Nothing},          // even on row 24
        {{{30, 10, 0}, {15, 12, 0}}, 'B'},             // the last press counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "press at " << c.presses[0].column << ","
                                        << c.presses[0].row << " of " << c.presses.size());
        // Queued without a delay, so several presses arrive before the same poll. The mouse
        // setting is not touched here: the loop relies on the fixture having it on.
        for (const Press& p : c.presses) backend.click(p.column, p.row, p.button);
        // The delay lets the click be handled before this key arrives.
        backend.key(Nothing, 10);
        EXPECT_EQ(readOptionKey(), c.result);
        if (c.result != Nothing) {
            // Takes the unused key out of the script, or the next case would read it first.
            EXPECT_EQ(readKey(), Nothing);
        }
        EXPECT_EQ(mousePointerLevel(), -1);  // every show answered by a hide
    }
}

TEST_F(OptionKeyTest, ClicksAreNotReadWithTheKeyboardOnly) {
    game.settings.mouseEnabled = 0;
    // Either click would give B or Enter if it were read; only the x may come through.
    backend.click(15, 12).click(1, 24).key('x', 10);
    EXPECT_EQ(readOptionKey(), 'x');
}

TEST_F(OptionKeyTest, WaitsForInputInsteadOfSpinning) {
    backend.idle(5000).key('q').idle(5000).click(20, 20).idle(5000).click(15, 20);
    // The q arrives at 5000 ms. The click at 10000 ms misses, since column 20 is outside the spot
    // for Points, and the one at 15000 ms hits it. Six waits at most for three inputs means that
    // the reader sleeps until something happens.
    EXPECT_EQ(readOptionKey(), 'q');
    EXPECT_EQ(readOptionKey(), 'P');
    EXPECT_EQ(backend.nowMs(), 15000);
    EXPECT_LE(backend.waits(), 6);
}

TEST_F(OptionKeyTest, APressAfterTheNextClickCountsOnItsOwn) {
    // Both buttons before one poll, then the left one alone.
    backend.click(15, 10).click(15, 10, 1).click(29, 10, 0, 10);
    // The first two presses cancel each other. The later one must not inherit the right button
    // from them, or it would be dropped as well.
    EXPECT_EQ(readOptionKey(), '2');
}

}  // namespace
