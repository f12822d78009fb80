#include "game/shutdown.h"

#include "game/state/standings.h"
#include "game/state/state.h"
#include "platform/console.h"
#include "platform/printable.h"
#include "puzzlefile/reader.h"

namespace {
TextInfo savedConsoleState;
}  // namespace

TextInfo rememberConsoleState() {
    savedConsoleState = getTextInfo();
    return savedConsoleState;
}

void shutDown() {
    setTextWindow(savedConsoleState.winLeft, savedConsoleState.winTop, savedConsoleState.winRight,
                  savedConsoleState.winBottom);
    setTextAttribute(savedConsoleState.attribute);
    setVideoMode(static_cast<VideoMode>(savedConsoleState.videoMode));
    setCursorShape(CursorUnderline);
    clearWindow();
    closePuzzleStream();
    presentScreen();
    // Who won, once the terminal is given back (printStdout gives it back
    // first), so that it stays in the scrollback.
    const std::string standings = standingsText(game, environmentTextIsUtf8());
    if (!standings.empty()) activeBackend().printStdout(standings.c_str());
    endProgram(0);
}
