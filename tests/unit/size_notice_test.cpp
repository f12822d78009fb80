// The notice shown while the terminal is smaller than the screen: what it
// says to do in each terminal, and that it never reaches outside the
// terminal.

#include "platform/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Compares the whole notice line by line: the size needed and had, how far to enlarge the window,
// a hint in some terminals, and how to quit. Lines that find no row are dropped from the end, so
// at two rows only the first two sentences remain.
TEST(SizeNotice, SaysWhatToDoThere) {
    struct Case {
        const char* what;
        // Rows come first here, while the notice writes columns first: {22, 71} reads 71x22 and
        // asks for 80 - 71 = 9 columns and 25 - 22 = 3 rows.
        WindowSize size;
        TerminalEnvironment env;
        // Words wrap at blanks, and a word longer than the line is cut. At 5 columns "window"
        // becomes "windo" and "w", and "w 75" still fits on one line; the full stop after "quits"
        // would be a 26th line and is left out.
        Lines lines;
    };
    // The second value is set for tmux alone and the third for GNU screen alone. The fourth is set
    // for xterm, tmux and screen, yet the last two are not expected to show the xterm hint.
    const TerminalEnvironment vte{"xterm-256color"}, xterm{"xterm", false, false, true},
        tmux{"tmux-256color", true, false, true}, screen{"screen", false, true, true}, linux{"linux"};
    // The hints depend on how many rows are missing: tmux gets its hint at 1 row short but not at
    // 5, GNU screen at 1 and 2 but not at 15.
    const Case cases[] = {
        {"a terminal of 71x22", {22, 71}, vte,
         {"Tavrinel needs a terminal of 80x25; this one is 71x22.",
          "Make the window 9 columns wider and 3 rows taller to go on.", "Ctrl+C quits."}},
        {"one row short", {24, 80}, vte,
         {"Tavrinel needs a terminal of 80x25; this one is 80x24.", "Make the window 1 row taller to go on.",
          "Ctrl+C quits."}},
        {"one column short, rows to spare", {60, 79}, linux,
         {"Tavrinel needs a terminal of 80x25; this one is 79x60.", "Make the window 1 column wider to go on.",
          "Ctrl+C quits."}},
        {"stock xterm", {24, 80}, xterm,
         {"Tavrinel needs a terminal of 80x25; this one is 80x24.", "Make the window 1 row taller to go on.",
          "An xterm of that size: xterm -geometry 80x25", "Ctrl+C quits."}},
        {"tmux in a window of 80x25: its status line", {24, 80}, tmux,
         {"Tavrinel needs a terminal of 80x25; this one is 80x24.", "Make the window 1 row taller to go on.",
          "The tmux status line takes that row: tmux set status off gives it back.", "Ctrl+C quits."}},
        {"tmux, more than a row short", {20, 80}, tmux,
         {"Tavrinel needs a terminal of 80x25; this one is 80x20.", "Make the window 5 rows taller to go on.",
          "Ctrl+C quits."}},
        {"GNU screen, a row short", {24, 80}, screen,
         {"Tavrinel needs a terminal of 80x25; this one is 80x24.", "Make the window 1 row taller to go on.",
          "Inside GNU screen its caption or hardstatus line may take a row: a taller outer",
          "window makes room.", "Ctrl+C quits."}},
        {"GNU screen, its caption and hardstatus lines", {23, 80}, screen,
         {"Tavrinel needs a terminal of 80x25; this one is 80x23.", "Make the window 2 rows taller to go on.",
          "Inside GNU screen its caption or hardstatus line may take a row: a taller outer",
          "window makes room.", "Ctrl+C quits."}},
        {"GNU screen, far too small", {10, 80}, screen,
         {"Tavrinel needs a terminal of 80x25; this one is 80x10.", "Make the window 15 rows taller to go on.",
          "Ctrl+C quits."}},
        {"narrow: words wrapped", {24, 30}, vte,
         {"Tavrinel needs a terminal of", "80x25; this one is 30x24.", "Make the window 50 columns", "wider and 1 row taller to go",
          "on.", "Ctrl+C quits."}},
        {"too few rows for all: the first ones", {2, 80}, vte,
         {"Tavrinel needs a terminal of 80x25; this one is 80x2.", "Make the window 23 rows taller to go on."}},
        {"a word longer than a line is cut", {25, 5}, vte,
         {"Tavri", "nel", "needs", "a", "termi", "nal", "of", "80x25", ";", "this", "one", "is", "5x25.", "Make",
          "the", "windo", "w 75", "colum", "ns", "wider", "to go", "on.", "Ctrl+", "C", "quits"}},
        {"no size", {0, 0}, vte, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines lines = sizeNoticeLines(c.size, c.env);
        EXPECT_EQ(lines, c.lines);
        EXPECT_LE(lines.size(), static_cast<size_t>(c.size.rows > 0 ? c.size.rows : 0));
        for (const std::string& line : lines) EXPECT_LE(line.size(), static_cast<size_t>(c.size.columns)) << line;
    }
}

// Whatever the size, no line is wider than the terminal and no more lines
// than it has rows; the first line is the size needed and had.
TEST(SizeNotice, NeverReachesOutsideTheTerminal) {
    const TerminalEnvironment envs[] = {{"xterm", false, false, true}, {"tmux", true}, {"screen", false, true}};
    for (const TerminalEnvironment& env : envs)
        for (int rows = 1; rows <= 25; ++rows)
            for (int columns = 1; columns <= 90; ++columns) {
                // From 80x25 up the screen fits and no notice is called for. That skips 11 of the
                // 2250 sizes tried for each terminal; 25 rows with 79 columns or fewer still count
                // as too small.
                if (rows >= 25 && columns >= 80) continue;
                const Lines lines = sizeNoticeLines({rows, columns}, env);
                ASSERT_LE(lines.size(), static_cast<size_t>(rows)) << columns << "x" << rows;
                ASSERT_FALSE(lines.empty());
                for (const std::string& line : lines) {
                    ASSERT_LE(line.size(), static_cast<size_t>(columns)) << columns << "x" << rows;
                    ASSERT_FALSE(line.empty()) << columns << "x" << rows;
                }
                if (columns >= 60) {
                    EXPECT_EQ(lines[0], "Tavrinel needs a terminal of 80x25; this one is " + std::to_string(columns) +
                                            "x" + std::to_string(rows) + ".");
                }
            }
}

}  // namespace
