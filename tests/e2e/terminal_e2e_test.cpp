// How the game meets real terminals: the PC palette through the fixed
// 256-colour entries, Alt sent as Escape in xterm, every mode set again on
// continuing after Ctrl+Z, the screen centred on a larger terminal and held
// still behind the notice on a smaller one, black and white that keeps its
// looks, and a file size limit that fails a save without ending the game.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "game_fixture.h"

namespace {

const char* const SmallFile = "small.pzl";
const char* const Notice = "Make the window 10 columns wider and 5 rows taller to go on.";

// What one cell of the screen shows, everything a player can see of it.
struct Seen {
    std::string text;
    TermColour fg, bg;
    bool bold = false, blink = false, reverse = false, underline = false;
    bool operator==(const Seen&) const = default;
};

// The 80x25 screen as it stands with its top-left cell at terminal cell
// (1 + left, 1 + top). Left out: the digits of the elapsed seconds, which go
// on counting, and what a blank cannot show (its text colour, bold and
// blink, unless it is reversed and they fall on its background).
std::vector<Seen> screenAt(const PtyTerminal& term, int left = 0, int top = 0) {
    std::vector<Seen> cells;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            TermCell c = term.cell(column + left, row + top);
            if (row == 1 && column >= 75 && column <= 78) {
                cells.push_back({"", {}, c.bg});
                continue;
            }
            if (c.text == " " && !c.reverse) {
                c.fg = TermColour{};
                c.bold = c.blink = false;
            }
            cells.push_back({c.text, c.fg, c.bg, c.bold, c.blink, c.reverse, c.underline});
        }
    return cells;
}

std::string describe(const Seen& c) {
    auto colour = [](const TermColour& t) {
        return t.isDefault ? std::string("default") : "index " + std::to_string(t.index);
    };
    return "\"" + c.text + "\" in " + colour(c.fg) + " on " + colour(c.bg) + (c.bold ? ", bold" : "") +
           (c.blink ? ", blink" : "") + (c.reverse ? ", reverse" : "") + (c.underline ? ", underline" : "");
}

// The first cell where two pictures of the screen differ, for the failure.
std::string firstDifference(const std::vector<Seen>& a, const std::vector<Seen>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!(a[i] == b[i]))
            return "first difference at column " + std::to_string(i % 80 + 1) + ", row " + std::to_string(i / 80 + 1) +
                   ": " + describe(a[i]) + " against " + describe(b[i]);
    return "no difference";
}

class Terminals : public GameTest {
protected:
    // One puzzle file of small puzzles (A, B, C and D hit, Z misses), no
    // noise, the names given: straight to the game screen.
    void startPlaying(std::vector<std::string> args, const std::vector<EnvChange>& env = {}, int columns = 80,
                      int rows = 25) {
        Launch launch;
        args.push_back("-n");
        launch.args = args;
        launch.env = env;
        launch.columns = columns;
        launch.rows = rows;
        start(launch, {{SmallFile, smallPuzzleFile(3)}});
    }

    // Until the game screen of a fresh player named Ann is all there. The
    // rows are drawn from the top, but the blank rows at the bottom may be
    // cleared first: her whole line in the players' table and the screen's
    // last cell in light grey (reversed without colour) are both there last.
    ::testing::AssertionResult waitForGameScreen(int left = 0, int top = 0, bool money = false) {
        const std::string line = std::string("* Ann                      0       0         0        0     ---    0") +
                                 (money ? "        0" : "       0 ");
        return term().waitFor(
            [&] {
                TermCell last = cell(80 + left, 25 + top);
                return term().text(3 + left, 22 + top, 77) == line && (last.bg.index == 248 || last.reverse);
            },
            "the whole game screen");
    }
};

}  // namespace

TEST_F(Terminals, ThePlayersTableInThePaletteTheTerminalCanShow) {
    struct Look {
        int fg, bg;
        bool bold;
    };
    struct Case {
        const char* what;
        std::vector<EnvChange> env;
        Look current, other;  // the current player's line (white), another's (dark grey)
    };
    const Case cases[] = {
        // White #FFFFFF and dark grey #585858 on grey #A8A8A8, whatever the theme.
        {"xterm-256color", {}, {231, 248, false}, {240, 248, false}},
        {"stock xterm: TERM=xterm and XTERM_VERSION", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}},
         {231, 248, false}, {240, 248, false}},
        {"TERM=xterm in a terminal that says it has colours", {{"TERM", "xterm"}, {"COLORTERM", "truecolor"}},
         {231, 248, false}, {240, 248, false}},
        {"TERM=xterm, asked for the PC palette", {{"TERM", "xterm"}, {"TAVRINEL_COLORS", "pc"}},
         {231, 248, false}, {240, 248, false}},
        // The terminal's own colours, whose light grey may be as light as
        // white: the current player's bright white on black, the others'
        // bright black on light grey.
        {"asked for the terminal's own colours", {{"TAVRINEL_COLORS", "terminal"}}, {15, 0, false}, {8, 7, false}},
        // Eight colours: bright text as bold.
        {"TERM=xterm alone", {{"TERM", "xterm"}}, {7, 0, true}, {0, 7, true}},
        // Inside GNU screen the 8 colours, whatever TERM says and though the
        // environment is that of a 256-colour xterm outside.
        {"GNU screen, TERM=screen-256color", {{"TERM", "screen-256color"}, {"STY", "1.pts-0.host"},
                                               {"XTERM_VERSION", "XTerm(379)"}},
         {7, 0, true}, {0, 7, true}},
        {"GNU screen, TERM=screen", {{"TERM", "screen"}, {"STY", "1.pts-0.host"}, {"XTERM_VERSION", "XTerm(379)"}},
         {7, 0, true}, {0, 7, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startPlaying({"-p1Zo\xC3\xAB", "-p2Bob", "-p3Cid"}, c.env);
        ASSERT_TRUE(passDescriptionBox());
        // The UTF-8 name of the command line, in its own letters; the table
        // is drawn to its last line.
        ASSERT_TRUE(waitForText("* Zo\u00EB                      0"));
        ASSERT_TRUE(waitForText("  Cid                      0       0         0        0     ---    0       0"));
        EXPECT_EQ(term().text(3, 23, 5), "  Bob");
        for (int column : {3, 5, 7}) {
            SCOPED_TRACE(column);
            TermCell current = cell(column, 22);
            EXPECT_EQ(current.fg.index, c.current.fg);
            EXPECT_EQ(current.bg.index, c.current.bg);
            EXPECT_EQ(current.bold, c.current.bold);
        }
        for (int row : {23, 24}) {
            SCOPED_TRACE(row);
            TermCell other = cell(5, row);
            EXPECT_EQ(other.fg.index, c.other.fg);
            EXPECT_EQ(other.bg.index, c.other.bg);
            EXPECT_EQ(other.bold, c.other.bold);
        }
    }
}

TEST_F(Terminals, XtermIsAskedToSendEscapeBeforeAnAltKeyAndGetsItsSettingBack) {
    struct Case {
        const char* what;
        std::vector<EnvChange> env;
        std::string atStart, atEnd;  // empty: no Alt mode at all
    };
    const Case cases[] = {
        {"xterm itself saves and restores its setting", {{"XTERM_VERSION", "XTerm(379)"}},
         "\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h", "\x1b[?1036r\x1b[?1039r"},
        {"another terminal that calls itself xterm", {{"TERM", "xterm"}}, "\x1b[?1036h\x1b[?1039h",
         "\x1b[?1036l\x1b[?1039l"},
        {"tmux", {{"TERM", "tmux-256color"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launch launch;
        launch.env = c.env;
        start(launch, sampleFiles());
        ASSERT_TRUE(waitForText("Enter 1st character to change, ENTER to continue"));
        key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(waitForExit().has_value());
        const std::string& out = term().output();
        size_t screenShown = out.find("Enter 1st character");
        size_t left = out.rfind("\x1b[?1049l");
        ASSERT_NE(left, std::string::npos);
        if (c.atStart.empty()) {
            EXPECT_EQ(out.find("\x1b[?1036"), std::string::npos) << printable(out);
            EXPECT_EQ(out.find("\x1b[?1039"), std::string::npos) << printable(out);
            continue;
        }
        // Set, and sent at once, before the first screen.
        EXPECT_LT(out.find(c.atStart), screenShown) << printable(out.substr(0, 400));
        EXPECT_NE(out.find(c.atEnd, left), std::string::npos) << printable(out.substr(left));
    }
}

TEST_F(Terminals, OnContinuingAfterCtrlZEveryModeIsSetAgainAndTheScreenRepainted) {
    startPlaying({"-p1Ann"}, {{"XTERM_VERSION", "XTerm(379)"}});
    ASSERT_TRUE(passDescriptionBox());
    ASSERT_TRUE(waitForGameScreen());
    const std::vector<Seen> before = screenAt(term());
    const size_t sent = term().bytesReceived();

    // Here the game's process group has no shell to stop it for, so the
    // kernel lets it go on at once: the terminal is given back and taken
    // again, as on fg.
    ctrl('z');
    ASSERT_TRUE(term().waitFor(
        [&] {
            size_t left = term().output().find("\x1b[?1049l", sent);
            return left != std::string::npos && term().output().find("\x1b[?1039h", left) != std::string::npos;
        },
        "the terminal given back and taken again"));
    const std::string out = term().output().substr(sent);
    size_t back = out.find("\x1b[?1049h", out.find("\x1b[?1049l"));
    ASSERT_NE(back, std::string::npos) << printable(out);
    std::string given = out.substr(0, back), taken = out.substr(back);
    for (const char* mode : {"\x1b[?1l", "\x1b[?1000l", "\x1b[?1006l", "\x1b[?1036r", "\x1b[?1039r", "\x1b[?25h"}) {
        SCOPED_TRACE(printable(mode));
        EXPECT_NE(given.find(mode), std::string::npos) << printable(given);
    }
    // The keypad's application mode too, which nothing else would set again.
    for (const char* mode :
         {"\x1b[?1049h", "\x1b[?1h", "\x1b[?1000h", "\x1b[?1006h", "\x1b[?1036h", "\x1b[?1039h", "\x1b[?25l"}) {
        SCOPED_TRACE(printable(mode));
        EXPECT_NE(taken.find(mode), std::string::npos) << printable(taken);
    }
    ASSERT_TRUE(term().waitFor([&] { return screenAt(term()) == before; }, "the screen painted again"))
        << firstDifference(screenAt(term()), before);
    EXPECT_TRUE(term().altScreen());
    EXPECT_NE(term().mouseMode(), VTERM_PROP_MOUSE_NONE);
    EXPECT_FALSE(term().cursorVisible());
    type("a");
    EXPECT_TRUE(waitForCells({{10, 5, ">A_", 0x0E}}));
}

// Raw keys: flow control is off, or the terminal driver would take Ctrl+S
// (and freeze the output) and Ctrl+Q for itself.
TEST_F(Terminals, CtrlSAndCtrlQReachTheGame) {
    startPlaying({"-p1Ann"});
    ASSERT_TRUE(passDescriptionBox());
    ASSERT_TRUE(waitForGameScreen());
    ctrl('s');
    ASSERT_TRUE(waitForText("Enter Character for Suffix"));
    key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForTextGone("Enter Character for Suffix"));
    ctrl('q');
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value()) << term().dump();
    EXPECT_EQ(status->describe(), "exit status 0");
}

// -b sends a changed row whole, for terminals that garble a row written in
// parts; without it only the changed cells go out. A miss changes a letter
// of the letters row and the misses in the players' table.
TEST_F(Terminals, DashBSendsEachChangedRowWhole) {
    struct Case {
        std::vector<std::string> args;
        bool wholeRows;
    };
    const Case cases[] = {{{"-p1Ann", "-b"}, true}, {{"-p1Ann"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wholeRows ? "-b" : "without -b");
        startPlaying(c.args);
        ASSERT_TRUE(passDescriptionBox());
        ASSERT_TRUE(waitForGameScreen());
        const size_t sent = term().bytesReceived();
        type("z");
        ASSERT_TRUE(waitForText("* Ann                      0       0         0        1     ---    1       0"));
        ASSERT_TRUE(term().waitFor([&] { return gameColourOfIndex(cell(65, 3).fg.index) == 8; }, "Z dark grey"));
        const std::string out = term().output().substr(sent);
        // The unchanged words of both rows, sent again or not.
        for (const char* unchanged : {"Letters:", "Ann"}) {
            SCOPED_TRACE(unchanged);
            EXPECT_EQ(out.find(unchanged) != std::string::npos, c.wholeRows) << printable(out);
        }
    }
}

TEST_F(Terminals, ALargerTerminalShowsTheScreenInItsMiddleAndMapsClicksToIt) {
    startPlaying({"-p1Ann"}, {}, 120, 40);
    const int left = 20, top = 7;  // (120 - 80) / 2 and (40 - 25) / 2
    ASSERT_TRUE(waitForText(" DESCRIPTION "));
    type("x");
    ASSERT_TRUE(waitForGameScreen(left, top));
    EXPECT_EQ(term().text(2 + left, 3 + top, 8), "Letters:");
    // Around the screen: blanks in the terminal's own colours.
    for (auto [column, row] : {std::pair{1, 1}, {left, 10}, {left + 81, 10}, {120, 40}, {60, top}, {60, top + 26}}) {
        SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
        TermCell c = cell(column, row);
        EXPECT_EQ(c.text, " ");
        EXPECT_TRUE(c.bg.isDefault);
    }
    EXPECT_EQ(cell(1 + left, 1 + top).bg.index, 19);  // the title bar's first cell, blue
    EXPECT_EQ(cell(80 + left, 25 + top).bg.index, 248);  // the table's last cell, light grey

    // Where A stands on the screen, but not in this terminal: no letter.
    click(15, 3);
    // The terminal's cell of Z on the letters row: Z, a miss.
    click(65 + left, 3 + top);
    ASSERT_TRUE(term().waitFor([&] { return term().text(3 + left, 22 + top, 77).find("1     ---    1") !=
                                            std::string::npos; },
                               "the miss counted"));
    EXPECT_EQ(gameColourOfIndex(cell(65 + left, 3 + top).fg.index), 8);   // Z dark grey
    EXPECT_EQ(gameColourOfIndex(cell(15 + left, 3 + top).fg.index), 15);  // A still white
    // A click beside the screen, on the row of the menu bar's Quit: nothing.
    click(5, 2 + top);
    click(8 + left, 2 + top);  // Quit
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->describe(), "exit status 0");
}

TEST_F(Terminals, ASmallerTerminalHoldsTheGameStillAndResizingBackLeavesTheScreenAsItWas) {
    startPlaying({"-p1Ann"});
    ASSERT_TRUE(passDescriptionBox());
    ASSERT_TRUE(waitForGameScreen());
    const std::vector<Seen> drawn = screenAt(term());

    term().resize(70, 20);
    ASSERT_TRUE(waitForText(Notice));
    EXPECT_EQ(term().row(1).find("Tavrinel needs a terminal of 80x25; this one is 70x20."), 0u);
    // Behind the notice nothing is taken: a hit typed, a letter clicked.
    type("ab");
    click(15, 3);
    term().resize(80, 25);
    ASSERT_TRUE(term().waitFor([&] { return screenAt(term()) == drawn; }, "the screen as it was"))
        << firstDifference(screenAt(term()), drawn);

    term().resize(120, 40);
    ASSERT_TRUE(term().waitFor([&] { return screenAt(term(), 20, 7) == drawn; }, "the screen in the middle"))
        << firstDifference(screenAt(term(), 20, 7), drawn);
    term().resize(80, 25);
    ASSERT_TRUE(term().waitFor([&] { return screenAt(term()) == drawn; }, "the screen as it was"))
        << firstDifference(screenAt(term()), drawn);
    // And the game goes on where it was: A had not been guessed.
    type("a");
    EXPECT_TRUE(waitForCells({{10, 5, ">A_", 0x0E}}));
}

// The window made small and, a moment later, large again, many times: the
// second change may come at any point of the game's way from reading the
// size to its wait, and the game must leave the notice by itself every time
// and show the whole screen. The game reads the new size a few tens of
// microseconds after the signal: most tries fall there, the others anywhere
// in 4 ms. Bounded by a count and a time.
TEST_F(Terminals, EveryQuickResizeBackIsSeenAndLeavesTheNotice) {
    startPlaying({"-p1Ann"});
    ASSERT_TRUE(passDescriptionBox());
    ASSERT_TRUE(waitForGameScreen());
    const std::vector<Seen> drawn = screenAt(term());
    constexpr int Tries = 600;
    const Clock::time_point budget = deadlineIn(15000);
    std::mt19937 random(20);
    int tries = 0, onNotice = 0, notWhole = 0;
    for (; tries < Tries && msUntil(budget) > 0; ++tries) {
        term().resize(70, 20);
        const int spreadUs = tries % 4 == 3 ? 4000 : tries % 4 == 2 ? 1000 : 150;
        const int waitUs = std::uniform_int_distribution<int>(0, spreadUs)(random);
        if (waitUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
        // Back to 80x25 or to 81x26, where the screen stands at the same place.
        const bool wider = (tries / 2) % 2 == 1;
        term().resize(wider ? 81 : 80, wider ? 26 : 25);
        if (term().waitFor([&] { return !term().screenContains(Notice) && screenAt(term()) == drawn; },
                           "the game screen", 2000))
            continue;
        ++(term().screenContains(Notice) ? onNotice : notWhole);
        // Another size wakes the game for the next try.
        term().resize(83, 27);
        ASSERT_TRUE(term().waitFor([&] { return screenAt(term(), 1, 1) == drawn; }, "the screen in the middle"))
            << firstDifference(screenAt(term(), 1, 1), drawn);
    }
    EXPECT_EQ(onNotice, 0) << "of " << tries << " tries, the game stayed on the notice";
    EXPECT_EQ(notWhole, 0) << "of " << tries << " tries, the screen was not shown whole";
    EXPECT_GE(tries, 100) << "too few tries in the time given";
    // And the game goes on where it was: A had not been guessed.
    type("a");
    EXPECT_TRUE(waitForCells({{10, 5, ">A_", 0x0E}}));
}

TEST_F(Terminals, TheMoneyWheelStaysWholeThroughResizes) {
    startPlaying({"-p1Ann", "-d"});
    ASSERT_TRUE(passDescriptionBox());
    // The wheel over clue 1: rows 8 to 16, columns 15 to 55; the rest of the
    // game screen is drawn (its last row too) before the wheel first turns.
    ASSERT_TRUE(waitForText("Consonants worth"));
    ASSERT_TRUE(waitForGameScreen(0, 0, true));
    auto outsideTheWheel = [&](int left, int top) {
        std::vector<Seen> all = screenAt(term(), left, top);
        for (size_t i = 0; i < all.size(); ++i) {
            int column = static_cast<int>(i % 80) + 1, row = static_cast<int>(i / 80) + 1;
            // The menu bar's spin amount and the elapsed seconds may change.
            bool changing = row == 1 || row == 2;
            bool wheel = row >= 8 && row <= 16 && column >= 15 && column <= 55;
            if (changing || wheel) all[i] = Seen{};
        }
        return all;
    };
    auto frame = [&](int left, int top) { return term().text(16 + left, 8 + top, 39) + term().text(16 + left, 16 + top, 39); };
    const std::vector<Seen> around = outsideTheWheel(0, 0);
    const std::string edges = frame(0, 0);
    ASSERT_NE(edges.find("\u2550\u2550"), std::string::npos) << term().dump();

    struct Size {
        int columns, rows, left, top;  // the terminal's size and where the screen stands in it
    };
    for (const Size size : {Size{70, 20, 0, 0}, Size{80, 25, 0, 0}, Size{120, 40, 20, 7}, Size{80, 25, 0, 0}}) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        const int left = size.left, top = size.top;
        term().resize(size.columns, size.rows);
        if (size.columns < 80) {
            ASSERT_TRUE(waitForText(Notice));
            continue;
        }
        ASSERT_TRUE(term().waitFor(
            [&] { return outsideTheWheel(left, top) == around && frame(left, top) == edges &&
                         term().text(24 + left, 12 + top, 18) == "Consonants worth \u25BA"; },
            "the wheel whole over the game screen"))
            << firstDifference(outsideTheWheel(left, top), around);
    }
    // And it still takes keys: Solve.
    type("s");
    EXPECT_TRUE(waitForCells({{74, 2, "SOLVE"}}));
    EXPECT_TRUE(waitForTextGone("Consonants worth"));
}

TEST_F(Terminals, BlackAndWhiteLeavesNoPatchWhereABoxWas) {
    // Every blank of the puzzle area below clue 1 is cyan: reversed, and not
    // bold as the white on brown of the description box was.
    auto patches = [&] {
        std::string found;
        for (int row = 8; row <= 20; ++row)
            for (int column = 1; column <= 80; ++column) {
                TermCell c = cell(column, row);
                if (c.text == " " && (!c.reverse || c.bold))
                    found += " (" + std::to_string(column) + "," + std::to_string(row) + ")";
            }
        return found;
    };
    startPlaying({"-p1Ann", "-c"});
    ASSERT_TRUE(passDescriptionBox());
    ASSERT_TRUE(waitForGameScreen());
    EXPECT_EQ(patches(), "") << "where the box opened by the puzzle file was";
    // A miss, so that the letters row shows all three looks.
    type("z");
    ASSERT_TRUE(waitForText("* Ann                      0       0         0        1     ---    1       0"));
    EXPECT_TRUE(cell(15, 3).bold);                          // A, not yet guessed
    EXPECT_FALSE(cell(65, 3).bold || cell(65, 3).reverse);  // Z, missed (dim, which libvterm does not show)
    EXPECT_TRUE(cell(10, 8).reverse && !cell(10, 8).bold);  // the masked clues
    const std::vector<Seen> drawn = screenAt(term());

    term().functionKey(6);
    ASSERT_TRUE(waitForText(" DESCRIPTION "));
    type("x");
    ASSERT_TRUE(waitForTextGone(" DESCRIPTION "));
    ASSERT_TRUE(term().waitFor([&] { return screenAt(term()) == drawn; }, "the screen as it was"))
        << firstDifference(screenAt(term()), drawn);
    EXPECT_EQ(patches(), "") << "where the box of Describe was";
}

// Without colour, each distinction the colour screen makes stays: the
// expert level's locked vowels (black on black) are blanks, not found
// letters; the menu bar's red hot letters stand in the other video from
// their black tails, underlined; the options screen's choice in force (red
// on cyan) is neither the bold white of the others nor reversed.
TEST_F(Terminals, BlackAndWhiteKeepsEveryDistinctionOfTheColourScreen) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<EnvChange> env;
    };
    const Case cases[] = {
        {"-c", {"-c"}, {}},
        {"NO_COLOR", {}, {{"NO_COLOR", "1"}}},
        {"TERM=vt100", {}, {{"TERM", "vt100"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-p1Ann", "-e"});
        startPlaying(args, c.env);
        ASSERT_TRUE(passDescriptionBox());
        ASSERT_TRUE(waitForGameScreen());
        // A and E are locked while clue 1 (AB) has a consonant left.
        EXPECT_EQ(cell(15, 3).text, " ") << row(3);
        EXPECT_EQ(cell(23, 3).text, " ") << row(3);
        EXPECT_EQ(cell(17, 3).text, "B");
        EXPECT_EQ(row(3).substr(0, 40), " Letters:       B C D   F G H   J K L M ");
        // Q of Quit and its tail.
        TermCell hot = cell(8, 2), tail = cell(9, 2), between = cell(12, 2);
        EXPECT_EQ(hot.text, "Q");
        EXPECT_TRUE(hot.underline && !hot.reverse);
        EXPECT_TRUE(tail.reverse && !tail.underline);
        EXPECT_TRUE(between.reverse);  // the blank before Next stays in the bar's video
        EXPECT_TRUE(cell(67, 2).underline && !cell(67, 2).reverse);  // H of Help

        term().functionKey(4);
        ASSERT_TRUE(waitForText("Enter 1st character to change, ENTER to continue"));
        TermCell inForce = cell(15, 10), other = cell(30, 10);  // 1-player, and 2
        EXPECT_EQ(inForce.text, "1");
        EXPECT_TRUE(inForce.underline && !inForce.reverse);
        EXPECT_TRUE(other.reverse && other.bold && !other.underline);
        key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(waitForTextGone("Enter 1st character to change, ENTER to continue"));
        ctrl('q');
        ASSERT_TRUE(waitForExit().has_value());
    }
}

TEST_F(Terminals, ASaveBeyondTheFileSizeLimitFailsAndTheGameGoesOn) {
    Launch launch;
    launch.args = {"-n", "-p1Ann"};
    launch.fileSizeLimit = 100;  // a saved game of three puzzles takes 168 bytes
    start(launch, {{SmallFile, smallPuzzleFile(3)}, {"small.SVD", "old"}});
    ASSERT_TRUE(passDescriptionBox());
    term().functionKey(7);
    ASSERT_TRUE(waitForText("Enter Character for Suffix"));
    key(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForTextGone("Enter Character for Suffix"));
    // Still there to take the signal in order: no file size signal ended it.
    ctrl('c');
    std::optional<ExitStatus> status = waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->describe(), "exit status 130");
    EXPECT_FALSE(term().altScreen());
    EXPECT_EQ(dir.read("small.SVD"), "old");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".tavrinel-save-", 0), std::string::npos)
            << entry.path() << " left behind";
}
