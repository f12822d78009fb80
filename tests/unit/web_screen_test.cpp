// The browser page's screen writer, read back by a small model of the page's
// terminal, and the rule for the name of a puzzle file the player adds.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/cell_look.h"
#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/web/puzzle_name.h"
#include "platform/web/screen_writer.h"

namespace {

// What the page's terminal shows after the writer's text: each cell's
// character and look, the cursor and its visibility. Understands only what
// the writer may send; anything else, and a cell written past the last
// column, fails the test.
struct TerminalModel {
    struct Shown {
        char32_t ch = U' ';
        WebCellLook look;
    };
    Shown cells[ScreenRows][ScreenColumns];
    // Counted from 1, as in the escape sequences, so indexing cells takes one off both.
    int row = 1, column = 1;

    // Member initialisers run before this body even for the members declared further down, so the
    // opening text acts on a fully set up model.
    TerminalModel() { feed(WebTerminalOpening); }

    bool cursorVisible = true;
    int cursorStyle = 0;
    // The look set by the last 'm' sequences. It is copied into each cell written and carries over
    // between feeds, so the writer may leave out a look that has not changed.
    WebCellLook pen;
    int cellsWritten = 0;

    // Reads decimal digits from i and leaves i on the first character that is not one. With no
    // digit there the value is 0.
    static int number(const std::string& text, size_t& i) {
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
        return value;
    }

    void feed(const std::string& text) {
        size_t i = 0;
        while (i < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == 0x1b) {
                ASSERT_LT(i + 1, text.size());
                ASSERT_EQ(text[i + 1], '[');
                i += 2;
                sequence(text, i);
                // An ASSERT inside sequence leaves that function alone. Without this check the
                // loop would go on reading from the middle of a sequence that failed.
                if (::testing::Test::HasFatalFailure()) return;
                continue;
            }
            char32_t glyph = c;
            // The first byte of a UTF-8 character tells how many more follow. For C3 A9 extra is
            // 1, the mask 0x3F >> 1 keeps 3 of the first byte, and 3 << 6 | 0x29 gives 0xE9.
            size_t extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            if (extra > 0) glyph = c & (0x3Fu >> extra);
            for (size_t k = 0; k < extra; ++k) glyph = glyph << 6 | (static_cast<unsigned char>(text[i + 1 + k]) & 0x3F);
            i += 1 + extra;
            ASSERT_GE(glyph, 0x20u) << "a control character was written";
            // Writing the last column leaves column one past it, which is allowed. The model does
            // not wrap, so another cell fails unless the cursor is moved first.
            ASSERT_LE(column, ScreenColumns) << "a cell past the last column at row " << row;
            cells[row - 1][column - 1] = {glyph, pen};
            ++column;
            ++cellsWritten;
        }
    }

    void sequence(const std::string& text, size_t& i) {
        bool privateMode = text[i] == '?';
        if (privateMode) ++i;
        int params[12] = {};
        int count = 0;
        while (true) {
            params[count++] = number(text, i);
            ASSERT_LT(i, text.size());
            if (text[i] != ';') break;
            ++i;
            ASSERT_LT(count, 12);
        }
        char final = text[i++];
        if (privateMode) {
            ASSERT_TRUE(final == 'h' || final == 'l');
            if (params[0] == 25) cursorVisible = final == 'h';
            return;
        }
        switch (final) {
        case 'H':
            ASSERT_EQ(count, 2);
            ASSERT_TRUE(params[0] >= 1 && params[0] <= ScreenRows && params[1] >= 1 && params[1] <= ScreenColumns);
            row = params[0];
            column = params[1];
            return;
        case ' ':
            ASSERT_EQ(text[i++], 'q');
            cursorStyle = params[0];
            return;
        case 'm':
            for (int k = 0; k < count; ++k) {
                if (params[k] == 5) {
                    pen.blink = true;
                } else if (params[k] == 25) {
                    pen.blink = false;
                } else if (params[k] == 4) {
                    pen.underline = true;
                } else if (params[k] == 24) {
                    pen.underline = false;
                } else if ((params[k] == 38 || params[k] == 48) && k + 4 < count && params[k + 1] == 2) {
                    uint32_t rgb = static_cast<uint32_t>(params[k + 2] << 16 | params[k + 3] << 8 | params[k + 4]);
                    (params[k] == 38 ? pen.text : pen.background) = rgb;
                    k += 4;
                } else {
                    FAIL() << "unknown SGR " << params[k];
                }
            }
            return;
        default:
            FAIL() << "unknown sequence ending in " << final;
        }
    }

    // Whether the model shows `screen` as the page should in `mode`.
    void expectShows(const Screen& screen, VideoMode mode) const {
        for (int r = 0; r < ScreenRows; ++r)
            for (int c = 0; c < ScreenColumns; ++c) {
                const Cell& cell = screen.cells[r][c];
                const Shown& shown = cells[r][c];
                WebCellLook want = webCellLook(cell.ch, cell.attr, mode);
                // A cell whose text is its background is written as a blank.
                bool blank = showsBlank(cell.ch, cell.attr);
                if (blank) {
                    ASSERT_TRUE(shown.ch == U' ' || shown.ch == U'\u00A0') << "row " << r + 1 << " column " << c + 1;
                } else {
                    ASSERT_EQ(shown.ch, cp437ToUnicode[cell.ch]) << "row " << r + 1 << " column " << c + 1;
                }
                ASSERT_EQ(shown.look.background, want.background) << "row " << r + 1 << " column " << c + 1;
                // A blank shows only its background.
                if (!blank) {
                    ASSERT_EQ(shown.look, want) << "row " << r + 1 << " column " << c + 1;
                }
            }
    }
};

// Packs a palette colour as 0xRRGGBB, the layout the model builds from the terminal's numbers, so
// the two can be compared directly.
uint32_t rgb(int textColour) {
    Rgb c = PcPalette[textColour];
    return static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue);
}

TEST(WebScreenWriter, AnUnchangedScreenSendsNothingAndOneChangedCellSendsOneCell) {
    WebScreenWriter writer;
    Screen screen;
    TerminalModel model;
    model.feed(writer.update(screen, 1, 1, CursorHidden));
    // A new writer has sent nothing yet, so its first update draws the whole screen, blanks
    // included.
    EXPECT_EQ(model.cellsWritten, ScreenRows * ScreenColumns);
    EXPECT_EQ(writer.update(screen, 1, 1, CursorHidden), "");

    // Attribute 0x1E is text colour 14 on background 1. The column comes first in at(5, 3),
    // whereas the sequence below gives the row first, as 3;5.
    screen.at(5, 3) = {'A', 0x1E};
    EXPECT_EQ(writer.update(screen, 1, 1, CursorHidden), "\x1b[3;5H\x1b[25;38;2;255;255;85;48;2;0;0;170mA");

    // In colour a blank shows only its background: a new text colour on it
    // sends nothing.
    screen.at(6, 3) = {' ', 0x0A};
    EXPECT_EQ(writer.update(screen, 1, 1, CursorHidden), "");
}

// The expert level's locked vowels, black on black, are written as blanks
// in every mode: without colour they would show as found letters.
TEST(WebScreenWriter, ALockedVowelIsWrittenAsABlankInEveryMode) {
    for (VideoMode mode : {VideoColour, VideoBlackAndWhite, VideoMonochrome}) {
        SCOPED_TRACE(mode);
        WebScreenWriter writer;
        writer.setVideoMode(mode);
        TerminalModel model;
        Screen screen;
        for (int column = 1; column <= 80; ++column) screen.at(column, 3) = {' ', 0x00};
        screen.at(15, 3) = {'A', 0x00};  // locked
        screen.at(17, 3) = {'B', 0x02};  // found
        model.feed(writer.update(screen, 1, 1, CursorHidden));
        EXPECT_EQ(model.cells[2][14].ch, U' ');
        EXPECT_EQ(model.cells[2][16].ch, U'B');
    }
}

TEST(WebScreenWriter, ChangesInAnyOrderAndModeLeaveThePageShowingTheScreen) {
    // A fixed seed repeats the same changes on each run, so a failing frame number can be found
    // again.
    std::mt19937 random(7);
    for (VideoMode mode : {VideoColour, VideoBlackAndWhite, VideoMonochrome}) {
        SCOPED_TRACE(mode);
        WebScreenWriter writer;
        writer.setVideoMode(mode);
        TerminalModel model;
        Screen screen;
        for (int frame = 0; frame < 40; ++frame) {
            // Every fifth frame changes many cells at once. The others change 0 to 11, so updates
            // with few or no changes are covered too.
            int changes = frame % 5 == 0 ? 300 : static_cast<int>(random() % 12);
            for (int k = 0; k < changes; ++k) {
                Cell& cell = screen.cells[random() % ScreenRows][random() % ScreenColumns];
                // Both bytes take any value from 0 to 255. This includes character codes below 32,
                // which must reach the page as printable characters because the model rejects
                // control characters.
                cell = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
            }
            // Frames 3, 10, 17 and so on ask for whole rows. That may change what is sent, but the
            // page must end up the same.
            bool wholeRows = frame % 7 == 3;
            model.feed(writer.update(screen, 1 + frame % 80, 1 + frame % 25, CursorUnderline, wholeRows));
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            model.expectShows(screen, mode);
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "frame " << frame;
            // The cursor must finish where it was asked for, wherever the last cell was written.
            // Frame 30 asks for row 6 and column 31.
            EXPECT_EQ(model.row, 1 + frame % 25);
            EXPECT_EQ(model.column, 1 + frame % 80);
        }
    }
}

TEST(WebScreenWriter, TheCursorIsShownWhereAndAsTheConsoleAsks) {
    WebScreenWriter writer;
    Screen screen;
    TerminalModel model;
    // Feeding the model with the same text that is returned keeps it in step with the writer, so a
    // test can check the exact bytes, their effect, or both.
    auto update = [&](int column, int row, CursorShape shape) {
        std::string text = writer.update(screen, column, row, shape);
        model.feed(text);
        return text;
    };
    update(1, 1, CursorHidden);
    EXPECT_FALSE(model.cursorVisible);

    EXPECT_EQ(update(10, 4, CursorBlock), "\x1b[4;10H\x1b[2 q\x1b[?25h");
    EXPECT_TRUE(model.cursorVisible);
    EXPECT_EQ(update(10, 4, CursorBlock), "");
    // The cursor is already visible, so the place and the new shape are sent without the sequence
    // that shows it.
    EXPECT_EQ(update(11, 4, CursorUnderline), "\x1b[4;11H\x1b[4 q");

    // Cells written elsewhere move the terminal's cursor: it is put back.
    screen.at(70, 20).ch = 'x';
    update(11, 4, CursorUnderline);
    EXPECT_EQ(model.row, 4);
    EXPECT_EQ(model.column, 11);
    EXPECT_EQ(model.cursorStyle, 4);

    EXPECT_EQ(update(11, 4, CursorHidden), "\x1b[?25l");
    EXPECT_FALSE(model.cursorVisible);
    // Shown again in the same shape: the terminal is told to show it.
    update(11, 4, CursorUnderline);
    EXPECT_TRUE(model.cursorVisible);
}

TEST(WebScreenWriter, CellsLookAsThePcShowsThemInColourAndAsGreysWithout) {
    struct Case {
        uint8_t ch, attribute;
        VideoMode mode;
        WebCellLook look;
    } cases[] = {
        {'A', 0x1E, VideoColour, {rgb(14), rgb(1), false}},
        {'A', 0xF8, VideoColour, {rgb(8), rgb(7), true}},     // blink, dark grey on light grey
        {'A', 0x0F, VideoMonochrome, {rgb(15), 0x000000, false}},  // bright text is white
        {'A', 0x07, VideoMonochrome, {rgb(7), 0x000000, false}},
        {'A', 0x08, VideoBlackAndWhite, {rgb(8), 0x000000, false}},  // dark grey stays dark
        {'A', 0x70, VideoBlackAndWhite, {0x000000, rgb(7), false}},  // a light background is reversed
        {'A', 0x3F, VideoBlackAndWhite, {0x000000, rgb(15), false}},
        {'A', 0x1F, VideoMonochrome, {rgb(15), 0x000000, false}},   // blue is a dark background
        // A key's red mark on the grey menu bar or on the cyan options
        // screen: in the other video from its background, underlined.
        {'Q', 0x74, VideoBlackAndWhite, {rgb(7), 0x000000, false, true}},
        {'u', 0x70, VideoBlackAndWhite, {0x000000, rgb(7), false, false}},
        {'1', 0x34, VideoMonochrome, {rgb(7), 0x000000, false, true}},
        {' ', 0x74, VideoBlackAndWhite, {0x000000, rgb(7), false, false}},  // the blanks between menu words
        {'Q', 0x74, VideoColour, {rgb(4), rgb(7), false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attribute " << int{c.attribute} << " mode " << c.mode);
        EXPECT_EQ(webCellLook(c.ch, c.attribute, c.mode), c.look);
    }
}

TEST(WebPuzzleName, AnAddedFileIsTakenOnlyWhenTheChooserWouldListIt) {
    struct Case {
        std::string name;
        std::string problem;  // empty: taken
    } cases[] = {
        {"words.pzl", ""},
        {"WORDS.PZL", ""},
        {"caf\xC3\xA9.pzl", ""},
        {"12345678.pzl", ""},
        {"123456789.pzl", "123456789.pzl is not added: a puzzle file's name has at most 8 characters before .pzl"},
        {"words.txt", "words.txt is not added: a puzzle file's name ends in .pzl"},
        {"words.pzl.txt", "words.pzl.txt is not added: a puzzle file's name ends in .pzl"},
        {" words.pzl", " words.pzl is not added: a puzzle file's name neither begins with a blank nor holds control "
                       "characters"},
        {"wo\trds.pzl", "wo\trds.pzl is not added: a puzzle file's name neither begins with a blank nor holds control "
                        "characters"},
        {"a/b.pzl", "That file has no name the game can use."},
        {std::string("ok.pzl\0.pzl", 11), "That file has no name the game can use."},
        {"", "That file has no name the game can use."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(puzzleNameProblem(c.name), c.problem);
    }
}

}  // namespace
