#pragma once
// The narrow interface between the in-memory console and whatever shows it.
// Three implementations exist: the ncurses terminal backend (terminal.h),
// the browser page's (web/web_backend.h) and the headless backend used by the
// tests and the benchmarks (headless.h).

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen.h"

// One decoded input from the backend. Keys arrive already in the game's key
// model: an ordinary key has code 1..255; an extended key has code 0 and its
// PC scan code in `scan` (the console hands them out as two codes). A mouse
// press carries the button (0 left, 1 right) and the 1-based text cell.
// `player` says who pressed it: the host (the terminal, or the device that
// holds the host's role), or the device seated as player 0..3 where several
// devices play one game (input_gate.h).
constexpr int8_t HostPlayer = -1;

struct InputEvent {
    enum Kind : uint8_t { None, Key, MousePress } kind = None;
    int16_t code = 0;        // Key: 1..255, or 0 for an extended key
    int16_t scan = 0;        // Key with code 0: the scan code
    int16_t button = 0;      // MousePress: 0 left, 1 right
    int16_t column = 0;      // MousePress: 1..80
    int16_t row = 0;         // MousePress: 1..25
    int8_t player = HostPlayer;
};

struct InputGate;  // input_gate.h

// The players as the game's table shows them, for an output that seats
// players on devices of their own.
struct PlayersShown {
    int count = 0;    // the players of the game, 1..4
    int current = 0;  // whose turn it is, 0..3
    std::array<std::string, 4> names;  // code page 437 bytes; empty when not set yet
    bool operator==(const PlayersShown&) const = default;
};

// What the game reads next, for an output that offers keys of its own (the
// browser page's key pad on a phone, and the phone's keyboard for text).
enum class InputKind : uint8_t {
    Keys,       // the screen's keys and clicks: letters, commands, Enter, Escape
    Text,       // a name: typed characters, Backspace, Enter
    Character,  // one character (a save's suffix): Enter for the default, Escape to cancel
    YesNo,      // Y for yes, any other key for no
    Number,     // a number of one or two digits and Enter (the chooser), Escape to cancel
};

enum class ToneKind : uint8_t {
    Signal,  // an ordinary game tone; may fall back to the terminal bell
    Tick     // a wheel tick; never rings the bell
};

// Whether the game's tones reach the player as real tones, each of its own
// pitch and length, so that the players can tell the events apart by ear.
// The values are fixed: the browser page answers with them.
enum class RealTones : uint8_t {
    NotKnownYet = 0,  // the output is still choosing how it sounds
    Yes = 1,          // the PC speaker, the console's tone, a sound card, Web Audio
    No = 2,           // the terminal bell, silence, no sound at all
};

class Backend {
public:
    virtual ~Backend() = default;

    // Takes over the output and input. Returns false, with a one-line reason
    // for the user, when that cannot be done (for the terminal: standard
    // input or output is not a terminal, or TERM is unset, unknown or has no
    // cursor addressing); nothing has been changed then.
    virtual bool open(std::string& reason) = 0;

    // Gives the output back exactly as it was found. Safe to call twice.
    virtual void close() = 0;

    // Writes a message for the user to standard output or standard error,
    // after giving the terminal back (headless: kept for the tests).
    virtual void printStdout(const char* text) = 0;
    virtual void printStderr(const char* text) = 0;

    // Shows `screen` on the output. Sends only the cells that differ from the
    // last frame this backend presented, as its ScreenDiff (screen_diff.h)
    // finds them; presenting an unchanged screen sends nothing. The cursor is
    // shown at (cursorColumn, cursorRow), 1-based screen cells, unless it is
    // CursorHidden. Returns false, and shows a notice instead, when the output
    // is too small for the screen; the next present after it has grown shows
    // the whole screen again.
    virtual bool present(const Screen& screen, int cursorColumn, int cursorRow,
                         CursorShape cursorShape) = 0;

    // Returns the next input that has already arrived, without blocking.
    // Returns an event of kind None when nothing is there.
    virtual InputEvent pollInput() = 0;

    // Blocks until an input may be there or until timeoutMs milliseconds have
    // passed (timeoutMs < 0: no limit). Returns at once when input is already
    // waiting. Spurious returns are allowed; callers poll afterwards.
    virtual void waitInput(int timeoutMs) = 0;

    // Monotonic clock in milliseconds, for delays and tone lengths.
    virtual int64_t monotonicMs() = 0;

    // Calendar clock in milliseconds since the epoch, for the elapsed seconds.
    virtual int64_t calendarMs() = 0;

    // Milliseconds in all that the program has spent suspended (Ctrl+Z until
    // it was continued), measured on the monotonic clock; 0 when it never was.
    virtual int64_t suspendedMs() = 0;

    // Sleeps for ms milliseconds on the monotonic clock (input is not read).
    // Returns early when the size of the output changed meanwhile.
    virtual void sleepMs(int ms) = 0;

    // Starts a tone of frequencyHz; the caller stops it with toneOff. Never
    // blocks: the length of a tone is the caller's delay.
    virtual void toneOn(int frequencyHz, ToneKind kind) = 0;
    virtual void toneOff() = 0;

    // Rings the terminal bell once (the bell character of printed text).
    virtual void bell() = 0;

    // Whether toneOn sounds real tones here, as far as the backend knows
    // now. Never blocks: while the way tones go is still being chosen (the
    // terminal's sound devices open in the background, a browser sounds
    // only after the player's first key or click) it answers NotKnownYet,
    // and later calls may answer otherwise. The game's noise setting is not
    // the backend's: the caller weighs it itself.
    virtual RealTones realTones() = 0;

    // True when the backend can report mouse presses.
    virtual bool hasMouse() = 0;

    // The video mode the output starts in: colour or monochrome.
    virtual VideoMode initialVideoMode() = 0;

    // The video mode to render in and whether changed rows are sent whole
    // (directVideo off) or cell by cell.
    virtual void setRendering(VideoMode videoMode, bool direct) = 0;

    // Called after the game has written a file whole (a saved game), so that
    // an output that keeps files somewhere else (the browser page's storage)
    // keeps it there too before the game goes on. Returns an empty text when
    // the file is kept, else the reason for the player. Files on a real file
    // system need nothing more.
    virtual std::string keepWrittenFiles() { return {}; }

    // Called before the game lists the puzzle folders (the chooser) or looks
    // for a saved game (Restore), so that an output that keeps files
    // somewhere else (the browser page's storage) brings in what another
    // instance of the game kept there meanwhile. Blocks until that is done,
    // for a bounded time; a store that cannot be read leaves the files as
    // they are. Files on a real file system need nothing.
    virtual void refreshStoredFiles() {}

    // Called before each read with whose keys and clicks may count for it
    // (input_gate.h); the host's alone until told otherwise. An output that
    // reads other devices than the host's drops, when it hands inputs out,
    // those the gate then refuses, and never returns from waitInput at once
    // for them. A backend with the host's input alone needs nothing.
    virtual void acceptInputFrom(const InputGate& gate) { (void)gate; }

    // Called when the players' table is drawn, with the players as it shows
    // them: an output that seats players on devices shows their names.
    virtual void playersChanged(const PlayersShown& players) { (void)players; }

    // Called when the game goes on to read another kind of input (Keys
    // again once a prompt has its answer), before it reads: an output with
    // keys of its own offers those that kind needs. A terminal needs nothing.
    virtual void inputExpected(InputKind kind) { (void)kind; }

    // Called with each event's caption (code page 437, the whole text),
    // whether or not the title bar shows it: an output that tells events
    // its own way (the host mode's devices) passes it on.
    virtual void captionTold(const std::string& text) { (void)text; }

    // Ends the program with `status`: gives the terminal back first (close).
    // The headless backend throws ProgramExit instead so that tests go on.
    [[noreturn]] virtual void endProgram(int status) = 0;

    // From now on endProgram, once the terminal is given back and the
    // program's last output written, asks "Press Enter to close this window"
    // on the terminal and waits for Enter before it ends: for a window that
    // closes with the program (a desktop menu's entry), so that what the
    // program printed last can be read. Not when a signal ends the program.
    // An output without such a window (the page) ignores it.
    virtual void pauseAtEnd() {}
};
