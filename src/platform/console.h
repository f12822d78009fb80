#pragma once
// The text console the game draws on and reads from: an in-memory 80x25
// screen with text windows, a current attribute and a cursor; the keyboard in
// the PC key model; the speaker; the clocks; a pseudo-random generator.
//
// Nothing here touches a terminal. The console hands its screen to the active
// Backend only when the game waits for input or pauses, and the backend sends
// only what changed.

#include <cstdint>

#include "platform/backend.h"
#include "platform/input_gate.h"
#include "platform/screen.h"

// The sixteen text colours; a background takes 0..7 (a higher number shows
// as itself less 8).
enum TextColour : int {
    Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey,
    DarkGrey, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};

// Bit 7 of an attribute, and of a colour given to setTextColour: blink.
constexpr int Blink = 0x80;

// A text colour that blinks, for setTextColour.
constexpr TextColour blinking(TextColour colour) { return static_cast<TextColour>(colour | Blink); }

// The attribute of text colour `text` (Blink included) on `background`.
constexpr int textAttribute(int text, int background) { return ((background & 0x07) << 4) | (text & 0x8F); }

// The ordinary key codes the readers look for.
enum KeyCode : int { Backspace = 8, Enter = 13, Escape = 27 };

struct TextInfo {
    int16_t winLeft = 1;      // window, 1-based screen cells
    int16_t winTop = 1;
    int16_t winRight = ScreenColumns;
    int16_t winBottom = ScreenRows;
    uint8_t attribute = 0x07;        // current attribute
    uint8_t normalAttribute = 0x07;  // attribute of a freshly set video mode
    int16_t videoMode = VideoColour;
    int16_t screenHeight = ScreenRows;
    int16_t screenWidth = ScreenColumns;
    int16_t cursorX = 1;      // window-relative, 1-based
    int16_t cursorY = 1;
};

// --- Set-up --------------------------------------------------------------

// Makes `backend` the one the console presents to and reads from. The
// console does not own it. Also resets the screen, the window, the cursor,
// the key queue and the press counts (as at program start).
void useBackend(Backend* backend);
Backend& activeBackend();

// Ends the program with `status` through the backend, which gives the
// terminal back first.
[[noreturn]] void endProgram(int status);

// Takes the backend's video mode and mouse into the console state once the
// backend has been opened (a terminal knows them only then).
void consoleAttach();

// --- Screen and windows -------------------------------------------------

// Clears the screen, sets the window to the whole screen and the attribute
// to the normal one. Leaves the cursor hidden. A value that is no VideoMode
// is ignored.
void setVideoMode(VideoMode mode);

// On (the default): changed cells are sent one by one. Off: each changed row
// is sent whole. The picture is the same.
void setDirectVideo(bool on);

TextInfo getTextInfo();

// 1-based screen cells; corners off the screen or crossed make the call
// void. Puts the cursor at the window's top-left cell.
void setTextWindow(int left, int top, int right, int bottom);

// 1-based in the window; a position outside it makes the call void.
void moveCursor(int column, int row);

// Replaces bits 0-3 and bit 7 of the attribute (bit 7 from colour bit 7,
// so blinking(c) blinks).
void setTextColour(TextColour colour);
// Replaces bits 4-6 with the low three bits of `colour` (a colour above
// LightGrey shows as itself less 8).
void setTextBackground(TextColour colour);
void setTextAttribute(int attribute);

// Fills the window with blanks in the current attribute; cursor to (1, 1).
void clearWindow();

// printf-style output of the game's own format strings (c, s, d, i, ld, f
// with flags, width, precision). Each byte goes to the cursor in the current
// attribute; past the right edge to the next row, below the bottom the window
// scrolls up. Carriage return, line feed, backspace and bell are obeyed.
// Returns the number of bytes formatted.
int printFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same formatting, but every byte is shown as its glyph: text that comes
// from files or players is shown, never obeyed. Wraps and scrolls like
// printFormatted.
int printData(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Like printData, but output stops at the window's right edge: the text
// never wraps and never scrolls the window.
int printClipped(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes `length` bytes as glyphs at the cursor, like printData.
void writeData(const uint8_t* bytes, int length);

// Cells of the rectangle (1-based screen cells, inclusive), row by row, two
// bytes each: character, attribute. `buffer` must hold 2 x width x height.
void saveRectangle(int left, int top, int right, int bottom, uint8_t* buffer);
void restoreRectangle(int left, int top, int right, int bottom, const uint8_t* buffer);

// A value that is no CursorShape is ignored.
void setCursorShape(CursorShape shape);

// The screen as it is now (what the next present would show).
const Screen& consoleScreen();

// Sends the screen to the backend now (the readers and delays do this
// themselves; this is for the end of the program and for tests). While the
// output is too small for the screen, blocks until it has grown again,
// dropping keys and clicks meanwhile: the game holds still behind the
// backend's notice, and its clocks leave that time out.
void presentScreen();

// --- Cells shown for a while -----------------------------------------------

// Writes `count` cells of `shown` on screen row `row` from `column` (1-based
// screen cells; a stretch off the screen makes the call void), which stay
// until `untilMs` on the game clock. Every wait and pause wakes at that
// moment, and from then on writes `after` over the stretch whenever it
// shows exactly `shown`: a pop-up or another screen drawn over it keeps
// what it drew, and a copy of the screen put back later (restoreRectangle)
// loses the stretch at the next wait. One stretch at a time: a new one
// replaces the last (a caption on the title bar).
void showForAWhile(int row, int column, int count, const Cell* shown, const Cell* after, int64_t untilMs);

// --- Keyboard ----------------------------------------------------------

// Waits for a key, without echo. An ordinary key gives 1..255; an extended
// key gives 0 and then, at the next call, its scan code.
int readKey();
// As readKey, and the character is printed at the cursor (Enter and
// Backspace act as carriage return and backspace; nothing is printed for the
// 0 of an extended key or for Escape).
int readKeyEcho();
// Nonzero when readKey would not wait. Does not block.
int keyWaiting();

// Blocks until a key (or, with presses set, a mouse press) is waiting, or
// until timeoutMs have passed (negative: no limit), and returns early at the
// moment cells shown for a while are due to go (showForAWhile), which the
// next wait takes away. Presents the screen first. This is the one way the game's readers wait: they never spin. A
// reader that does not look at the mouse passes presses = false, so that a
// click it leaves for a later reader does not end its every wait.
void waitForInput(int timeoutMs, bool presses = true);

// Whose keys and clicks count from now on (input_gate.h): the readers a
// player may answer name that player and put HostOnly back when they
// return. Passed to the backend when it changes. At each take the key
// queue and the press counts lose what the gate then refuses, so that
// what a device typed ahead never answers a read its player may not.
void acceptInputFrom(const InputGate& gate);
const InputGate& acceptedInput();

// The players as the players' table shows them, passed to the backend when
// they changed (for an output that seats players on devices).
void showPlayers(const PlayersShown& players);

// Tells the backend what the game reads from now on, once for each change
// (Backend::inputExpected): InputKind::Keys, the kind at start, unless a
// prompt asks for another, which sets Keys again once it has its answer.
void expectInput(InputKind kind);

// Milliseconds until the calendar clock's next whole second (the clock of
// currentTime).
int msUntilNextSecond();

// --- Mouse -------------------------------------------------------------

struct PressRecord {
    int16_t status = 0;  // buttons held now: always 0, terminals report no holds
    int16_t count = 0;   // presses since the previous query of this button
    int16_t column = 0;  // 1-based screen cell of the last press
    int16_t row = 0;
};

// -1 when the backend reports a mouse, 0 when it cannot. Clears the counts.
int mouseReset();
// Nesting count only: the terminal draws its own pointer.
void mouseShow();
void mouseHide();
// The press count of `button` (0 left, 1 right) since its last query, and
// where its last press was; the count is reset.
PressRecord mousePressInfo(int button);
// Current nesting level of mouseShow/mouseHide (0 shown, negative hidden).
int mousePointerLevel();

// --- Speaker and time ----------------------------------------------------

// Frequencies of 18 Hz or less are ignored.
void speakerOn(int frequencyHz, ToneKind kind = ToneKind::Signal);
void speakerOff();
// Pauses on the monotonic clock; presents the screen first. Only time in
// which the screen could be seen counts (see presentScreen).
void delayMs(int ms);

// The game's clock: the monotonic clock in milliseconds, less the time in
// which the screen could not be seen (behind the too-small notice, or while
// suspended), as delayMs counts.
int64_t gameClockMs();

// Calendar time in whole seconds, less the time in which the screen could
// not be seen (behind the too-small notice, or while suspended): the
// elapsed seconds and the guess time limits count only what the players
// could see.
int64_t currentTime();
double secondsBetween(int64_t later, int64_t earlier);

void seedRandom(uint32_t seed);
// 0..32767.
int randomNumber();
// 0..n-1 for n from 1 to 65536: a fresh randomNumber() scaled as r * n / 32768,
// in 32 bits, where 16 would overflow.
int randomBelow(int n);
