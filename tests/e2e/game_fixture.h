#pragma once
// The fixture of the end-to-end tests of the game: a scratch directory with
// the given files, the real binary started in it on a pseudo-terminal, and
// short helpers for keys, clicks, waits and cells.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sample_puzzles.h"
#include "pty_terminal.h"
#include "scratch_dir.h"

// The game's colour number (0..15) of a terminal palette index, or -1: one of
// the sixteen the terminal's theme gives (it counts red as 1 and blue as 4,
// the game the other way round), or one of the fixed entries 16..255 that
// show the PC palette.
int gameColourOfIndex(int index);

// One valid puzzle file, sample.pzl.
inline FileList sampleFiles() { return {{"sample.pzl", samplePuzzleFile()}}; }

// A bundled puzzle file of the build (puzzles/NAME.txt built as NAME.pzl),
// under its own name.
FileList bundledPuzzle(const std::string& name);

// What one place of the screen should show: the text from (column, row)
// on, and the game attribute of its first cell (-1: any).
struct CellExpectation {
    int column;
    int row;
    std::string text;
    int attr = -1;
};

// The game screen's header from " - (" on: the count of puzzles left in the
// file. The puzzle's own number before it is drawn at random.
CellExpectation puzzlesRemaining(int count);

class GameTest : public ::testing::Test {
protected:
    // Writes `files` into the scratch directory and starts the game there.
    void start(const std::vector<std::string>& args = {}, const FileList& files = sampleFiles(),
               const std::vector<EnvChange>& env = {});
    // The same, with every detail of the launch given (cwd is filled in).
    void start(Launch launch, const FileList& files);

    PtyTerminal& term() { return *term_; }

    void key(VTermKey k, VTermModifier mod = VTERM_MOD_NONE) { term_->key(k, mod); }
    void type(const std::string& text) { term_->type(text); }
    void alt(char c) { term_->unichar(static_cast<unsigned char>(c), VTERM_MOD_ALT); }
    void ctrl(char c) { term_->unichar(static_cast<unsigned char>(c), VTERM_MOD_CTRL); }
    void click(int column, int row, int button = 1) { term_->click(column, row, button); }

    ::testing::AssertionResult waitForText(const std::string& text, int deadlineMs = DefaultDeadlineMs) {
        return term_->waitForText(text, deadlineMs);
    }
    std::optional<ExitStatus> waitForExit(int deadlineMs = DefaultDeadlineMs) {
        return term_->waitForExit(deadlineMs);
    }
    // Takes in output until no row of the screen shows `text`.
    ::testing::AssertionResult waitForTextGone(const std::string& text, int deadlineMs = DefaultDeadlineMs);
    // Waits for the description box that opening a file shows, dismisses it
    // with a key and waits for the game screen's letters row.
    ::testing::AssertionResult passDescriptionBox();

    std::string row(int n) const { return term_->row(n); }
    TermCell cell(int column, int row) const { return term_->cell(column, row); }
    // The cell's colours as the game's attribute byte (text colour, background
    // << 4, blink << 7); a default colour counts as light grey on black.
    // -1 when a colour is not one of the sixteen.
    int attrAt(int column, int row) const;

    // Whether the screen shows all of `expected` now; the failure names
    // every place that differs.
    ::testing::AssertionResult showsCells(const std::vector<CellExpectation>& expected) const;
    // Takes in output until the screen shows all of `expected`.
    ::testing::AssertionResult waitForCells(const std::vector<CellExpectation>& expected,
                                            int deadlineMs = DefaultDeadlineMs);

    ScratchDir dir;
    std::unique_ptr<PtyTerminal> term_;
};
