#include "game/shutdown.h"

#include "platform/console.h"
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
    endProgram(0);
}
