#pragma once
// Small helpers for tests on the headless backend: reading the screen back
// as text and attributes, and a fixture that starts every test afresh.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "environment.h"
#include "game/state/state.h"
#include "platform/console.h"
#include "platform/headless.h"

// The characters of row `row` of `screen` from `column`, `length` cells
// long (1-based screen cells; the row's end cuts it short).
inline std::string screenText(const Screen& screen, int row, int column = 1, int length = ScreenColumns) {
    std::string text;
    for (int c = column; c < column + length && c <= ScreenColumns; ++c)
        text += static_cast<char>(screen.at(c, row).ch);
    return text;
}

// The same of the console's screen as it is now.
inline std::string rowText(int row, int column = 1, int length = ScreenColumns) {
    return screenText(consoleScreen(), row, column, length);
}

inline int attrAt(int column, int row) { return consoleScreen().at(column, row).attr; }
inline int charAt(int column, int row) { return consoleScreen().at(column, row).ch; }

// The current text window and attribute as one value: what a pop-up or a
// drawing that borrows the window must put back. Compare one taken before
// with one taken after.
struct WindowAndAttribute {
    int left = 0, top = 0, right = 0, bottom = 0;
    int attribute = 0;
    bool operator==(const WindowAndAttribute&) const = default;
};

inline WindowAndAttribute windowAndAttribute() {
    const TextInfo info = getTextInfo();
    return {info.winLeft, info.winTop, info.winRight, info.winBottom, info.attribute};
}

// Makes `saved` the current window and attribute again.
inline void putWindowAndAttribute(const WindowAndAttribute& saved) {
    setTextWindow(saved.left, saved.top, saved.right, saved.bottom);
    setTextAttribute(saved.attribute);
}

inline std::ostream& operator<<(std::ostream& out, const WindowAndAttribute& w) {
    return out << "window (" << w.left << ", " << w.top << ") to (" << w.right << ", " << w.bottom
               << "), attribute " << w.attribute;
}

// Every test starts with fresh records, a fresh console on a fresh headless
// backend, a fixed random seed and the noise off unless the test turns it on.
// No puzzle folder is searched unless a test names some, so that puzzles
// installed on the machine never change a result. Captions are off (the
// records start so, and a start-up reads TAVRINEL_CAPTIONS=off) unless a
// test turns them on.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("TAVRINEL_PUZZLES", "");
        environment.set("TAVRINEL_CAPTIONS", "off");
        resetGameState();
        useBackend(&backend);
        setVideoMode(VideoColour);
        seedRandom(12345);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
    }
    ScopedEnvironment environment;
    HeadlessBackend backend;
};
