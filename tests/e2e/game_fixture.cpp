/*
 * Turns what the emulated terminal holds into the game's own terms and compares it with what a
 * test expects. start writes the files and launches the program, so the other members that read
 * the screen or send keys need it first. showsCells judges the screen as it is at one moment, with
 * attrAt and gameColourOfIndex supplying the attributes, and waitForCells repeats that judgement
 * as output comes in.
 */
#include "game_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

int gameColourOfIndex(int index) {
    // Entries of the 256-colour palette that stand for the PC's colours,
    // by game colour: #000000, #0000AF, #00AF00, #00AFAF, #AF0000, #AF00AF,
    // #AF5F00, grey #A8A8A8, grey #585858, #5F5FFF, #5FFF5F, #5FFFFF,
    // #FF5F5F, #FF5FFF, #FFFF5F, #FFFFFF.
    constexpr int pcEntries[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 0; colour < 16; ++colour)
        if (index >= 16 && pcEntries[colour] == index) return colour;
    // Entries above 15 that the table lacks end here as -1, and so does a direct colour, whose
    // index is already -1. Below, index 1 becomes 4, and index 12 becomes 8 | 1 = 9.
    if (index < 0 || index > 15) return -1;
    // Swapping bits 0 and 2 maps either numbering onto the other.
    return (index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2);
}

FileList bundledPuzzle(const std::string& name) {
    std::string path = std::string(TAVRINEL_PUZZLE_DIR) + "/" + name + ".pzl";
    std::ifstream in(path, std::ios::binary);
    // Throwing stops the test here, before the game is started on a file that holds nothing.
    if (!in) throw std::runtime_error("no bundled puzzle file " + path);
    return {{name + ".pzl", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())}};
}

CellExpectation puzzlesRemaining(int count) {
    char text[32];
    std::snprintf(text, sizeof text, " - (%4d remaining)", count);
    return {57, 4, text};
}

void GameTest::start(const std::vector<std::string>& args, const FileList& files,
                     const std::vector<EnvChange>& env) {
    Launch launch;
    launch.args = args;
    launch.env = env;
    start(launch, files);
}

void GameTest::start(Launch launch, const FileList& files) {
    // The files must be on disk before the terminal below starts the program. A second start in
    // the same test keeps the earlier files, so it may pass an empty list.
    for (const auto& [name, bytes] : files) dir.write(name, bytes);
    launch.cwd = dir.path();
    term_ = std::make_unique<PtyTerminal>(launch);
}

int GameTest::attrAt(int column, int row) const {
    TermCell c = term_->cell(column, row);
    int fg = c.fg.isDefault ? 7 : gameColourOfIndex(c.fg.index);
    int bg = c.bg.isDefault ? 0 : gameColourOfIndex(c.bg.index);
    // The attribute byte has three bits for the background, so 8 to 15 cannot be expressed. White
    // (15) on cyan (3) gives 15 | 0x30 = 0x3F.
    if (fg < 0 || bg < 0 || bg > 7) return -1;
    return fg | (bg << 4) | (c.blink ? 0x80 : 0);
}

::testing::AssertionResult GameTest::showsCells(const std::vector<CellExpectation>& expected) const {
    std::string differences;
    for (const CellExpectation& e : expected) {
        int length = 0;
        // A blank followed by two box-drawing characters is 7 bytes but 3 columns.
        for (size_t i = 0; i < e.text.size(); ++i)
            if ((static_cast<unsigned char>(e.text[i]) & 0xC0) != 0x80) ++length;  // count UTF-8 characters
        std::string shown = term_->text(e.column, e.row, length);
        int attr = attrAt(e.column, e.row);
        // A blank shows only its background: the game need not send a blank
        // again for a text colour or blink nobody can see.
        int mask = !e.text.empty() && e.text[0] == ' ' ? 0x70 : 0xFF;
        if (shown != e.text || (e.attr >= 0 && (attr & mask) != (e.attr & mask))) {
            char line[160];
            std::snprintf(line, sizeof line, "  (%d,%d): \"%s\" attr 0x%02X, expected \"%s\" attr 0x%02X\n", e.column,
                          e.row, shown.c_str(), attr & 0xFF, e.text.c_str(), e.attr & 0xFF);
            differences += line;
        }
    }
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen differs:\n" << differences;
}

::testing::AssertionResult GameTest::waitForCells(const std::vector<CellExpectation>& expected, int deadlineMs) {
    ::testing::AssertionResult waited =
        term_->waitFor([&] { return static_cast<bool>(showsCells(expected)); }, "the expected cells", deadlineMs);
    if (waited) return waited;
    // Compares once more after the deadline, so that the message names the places still wrong as
    // well as the wait that ran out.
    return ::testing::AssertionFailure() << showsCells(expected).message() << waited.message();
}

::testing::AssertionResult GameTest::waitForTextGone(const std::string& text, int deadlineMs) {
    // Text that never appeared counts as gone too, so wait for it to show first where that
    // matters.
    return term_->waitFor([&] { return !term_->screenContains(text); }, "\"" + text + "\" to leave the screen",
                          deadlineMs);
}

::testing::AssertionResult GameTest::passDescriptionBox() {
    // The key may only be sent once the box is up, since it is meant to dismiss the box and
    // nothing else.
    if (::testing::AssertionResult shown = waitForText(" DESCRIPTION "); !shown) return shown;
    type("x");
    if (::testing::AssertionResult gone = waitForTextGone(" DESCRIPTION "); !gone) return gone;
    return waitForText("Letters:");
}
