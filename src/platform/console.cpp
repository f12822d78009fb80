#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int KeyQueueSize = 64;

struct ButtonState {
    int16_t count = 0;
    int16_t column = 0;
    int16_t row = 0;
    int8_t player = HostPlayer;  // who made the last press counted
};

// A code of the key queue and who typed it. Both codes of an extended key
// (0, then the scan code) are marked, so that the gate keeps or drops them
// together.
struct QueuedKey {
    int code = 0;
    int8_t player = HostPlayer;
    bool extended = false;
};

// The stretch of showForAWhile.
struct TimedCells {
    bool set = false;
    int row = 1;
    int column = 1;
    int count = 0;
    Cell shown[ScreenColumns];
    Cell after[ScreenColumns];
    int64_t untilMs = 0;
};

struct ConsoleState {
    Backend* backend = nullptr;
    Screen screen;
    TextInfo info;
    CursorShape cursorShape = CursorHidden;
    bool direct = true;
    QueuedKey keys[KeyQueueSize] = {};
    int keyHead = 0;
    int keyCount = 0;
    ButtonState buttons[2];
    int pointerLevel = -1;
    bool hasMouse = false;
    uint64_t randomState = 0;
    bool pendingExtended = false;  // readKeyEcho: the next code is a scan code
    bool clippedFull = false;      // a clipped print filled the window's last column
    int64_t hiddenMs = 0;          // time spent behind the backend's too-small notice
    int toneHz = 0;                // the tone sounding now, 0 for none
    ToneKind toneKind = ToneKind::Signal;
    InputGate gate = HostOnly;  // whose keys and clicks count now
    PlayersShown players;       // as last passed to the backend
    TimedCells timed;
    InputKind expected = InputKind::Keys;  // what the backend was last told the game reads
};

ConsoleState console;

enum class Output { Obey, Data, Clip };

void pushKey(int code, int8_t player, bool extended) {
    if (console.keyCount == KeyQueueSize) return;  // typed far ahead: dropped
    console.keys[(console.keyHead + console.keyCount) % KeyQueueSize] = QueuedKey{code, player, extended};
    ++console.keyCount;
}

// The key a queued code stands for, as the gate sees it.
InputEvent queuedEvent(const QueuedKey& key) {
    InputEvent event;
    event.kind = InputEvent::Key;
    event.code = static_cast<int16_t>(key.extended ? 0 : key.code);
    event.player = key.player;
    return event;
}

// Drops from the key queue and the press counts what the gate refuses now:
// typed ahead by a device whose player no longer may, it is no one's input.
void dropRefusedInput() {
    int kept = 0;
    for (int i = 0; i < console.keyCount; ++i) {
        const QueuedKey& key = console.keys[(console.keyHead + i) % KeyQueueSize];
        if (inputAllowed(console.gate, queuedEvent(key)))
            console.keys[(console.keyHead + kept++) % KeyQueueSize] = key;
    }
    console.keyCount = kept;
    for (int button = 0; button < 2; ++button) {
        ButtonState& b = console.buttons[button];
        if (b.count == 0) continue;
        InputEvent press;
        press.kind = InputEvent::MousePress;
        press.button = static_cast<int16_t>(button);
        press.column = b.column;
        press.row = b.row;
        press.player = b.player;
        if (!inputAllowed(console.gate, press)) b.count = 0;
    }
}

// Moves every input that has arrived into the key queue and press counts,
// after dropping what the gate refuses.
void pump() {
    dropRefusedInput();
    for (;;) {
        InputEvent event = console.backend->pollInput();
        if (event.kind == InputEvent::None) return;
        if (!inputAllowed(console.gate, event)) continue;
        if (event.kind == InputEvent::Key) {
            if (event.code == 0) {
                if (console.keyCount + 2 > KeyQueueSize) continue;  // never half a key
                pushKey(0, event.player, true);
                pushKey(event.scan, event.player, true);
            } else {
                pushKey(event.code & 0xFF, event.player, false);
            }
        } else if (event.kind == InputEvent::MousePress) {
            // Without a mouse nobody reads the counts: a stray report left
            // counted would end every wait at once.
            if (!console.hasMouse || event.button < 0 || event.button > 1) continue;
            if (event.column < 1 || event.column > ScreenColumns || event.row < 1 ||
                event.row > ScreenRows)
                continue;  // outside the 80x25 screen
            ButtonState& b = console.buttons[event.button];
            if (b.count < INT16_MAX) ++b.count;
            b.column = event.column;
            b.row = event.row;
            b.player = event.player;
        }
    }
}

int windowWidth() { return console.info.winRight - console.info.winLeft + 1; }
int windowHeight() { return console.info.winBottom - console.info.winTop + 1; }

void scrollWindow() {
    TextInfo& w = console.info;
    for (int row = w.winTop; row < w.winBottom; ++row)
        for (int col = w.winLeft; col <= w.winRight; ++col)
            console.screen.at(col, row) = console.screen.at(col, row + 1);
    for (int col = w.winLeft; col <= w.winRight; ++col)
        console.screen.at(col, w.winBottom) = Cell{' ', w.attribute};
}

void nextLine() {
    TextInfo& w = console.info;
    w.cursorX = 1;
    if (w.cursorY < windowHeight()) {
        ++w.cursorY;
    } else {
        scrollWindow();
    }
}

// Writes one byte at the cursor. Returns false when a clipped output has
// filled the window's last column (the cursor then stays on that column).
bool putByte(uint8_t byte, Output mode) {
    TextInfo& w = console.info;
    if (mode == Output::Clip && console.clippedFull) return false;
    console.clippedFull = false;
    if (mode == Output::Obey) {
        switch (byte) {
        case '\r': w.cursorX = 1; return true;
        case '\n': {
            int x = w.cursorX;
            nextLine();
            w.cursorX = static_cast<int16_t>(x);
            return true;
        }
        case '\b': if (w.cursorX > 1) --w.cursorX; return true;
        case '\a': console.backend->bell(); return true;
        default: break;
        }
    }
    console.screen.at(w.winLeft + w.cursorX - 1, w.winTop + w.cursorY - 1) = Cell{byte, w.attribute};
    if (w.cursorX < windowWidth()) {
        ++w.cursorX;
    } else if (mode == Output::Clip) {
        console.clippedFull = true;  // later clipped output must not overwrite it
        return false;
    } else {
        nextLine();
    }
    return true;
}

int vprint(Output mode, const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return 0;
    const char* text = small;
    char* large = nullptr;
    if (length >= static_cast<int>(sizeof small)) {
        const size_t size = static_cast<size_t>(length) + 1;  // length is not negative here
        large = new char[size];
        vsnprintf(large, size, format, args);
        text = large;
    }
    for (int i = 0; i < length; ++i)
        if (!putByte(static_cast<uint8_t>(text[i]), mode)) break;
    delete[] large;
    return length;
}

bool validCell(int column, int row) {
    return column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows;
}

// The game's clocks count only the time the screen could be seen: the time
// behind the too-small notice and the time suspended are left out.
int64_t unseenMs() { return console.hiddenMs + console.backend->suspendedMs(); }
int64_t visibleMonotonicMs() { return console.backend->monotonicMs() - unseenMs(); }
int64_t visibleCalendarMs() { return console.backend->calendarMs() - unseenMs(); }

// Once the stretch shown for a while is due, it goes wherever it still
// shows as it was drawn. Due before every present.
void takeAwayTimedCellsWhenDue() {
    const TimedCells& t = console.timed;
    if (!t.set || visibleMonotonicMs() < t.untilMs) return;
    for (int i = 0; i < t.count; ++i)
        if (!(console.screen.at(t.column + i, t.row) == t.shown[i])) return;
    for (int i = 0; i < t.count; ++i) console.screen.at(t.column + i, t.row) = t.after[i];
}

// A wait's timeout (negative: none) cut short so that it ends when the
// stretch shown for a while is due to go, if it is not yet.
int untilTimedCellsDue(int timeoutMs) {
    const TimedCells& t = console.timed;
    if (!t.set) return timeoutMs;
    const int64_t left = t.untilMs - visibleMonotonicMs();
    if (left <= 0) return timeoutMs;
    if (timeoutMs >= 0 && timeoutMs <= left) return timeoutMs;
    return static_cast<int>(left);
}

// The output is too small for the screen: the game holds still until it has
// grown. What is typed or clicked meanwhile is dropped, since the player
// cannot see what it would act on; the time passes unseen. A suspend
// inside the hold is the backend's suspended time already: it is left out
// of the hidden time, so that each stopped millisecond is counted once.
void holdBehindNotice() {
    const int64_t from = console.backend->monotonicMs();
    const int64_t suspendedBefore = console.backend->suspendedMs();
    if (console.toneHz > 0) console.backend->toneOff();  // no tone sounds on behind the notice
    console.backend->waitInput(-1);
    while (console.backend->pollInput().kind != InputEvent::None) {
    }
    const int64_t suspended = console.backend->suspendedMs() - suspendedBefore;
    console.hiddenMs += console.backend->monotonicMs() - from - suspended;
    if (console.toneHz > 0) console.backend->toneOn(console.toneHz, console.toneKind);
}

}  // namespace

void useBackend(Backend* backend) {
    console = ConsoleState{};
    console.backend = backend;
    console.hasMouse = backend->hasMouse();
    console.info.videoMode = static_cast<int16_t>(backend->initialVideoMode());
    for (auto& row : console.screen.cells)
        for (auto& cell : row) cell = Cell{' ', 0x07};
}

Backend& activeBackend() { return *console.backend; }

void endProgram(int status) {
    console.backend->endProgram(status);
    std::abort();  // a backend's endProgram never returns
}

void consoleAttach() {
    console.hasMouse = console.backend->hasMouse();
    console.info.videoMode = static_cast<int16_t>(console.backend->initialVideoMode());
}

void setVideoMode(VideoMode mode) {
    if (mode != VideoBlackAndWhite && mode != VideoColour && mode != VideoMonochrome) return;
    console.info = TextInfo{};
    console.info.videoMode = static_cast<int16_t>(mode);
    for (auto& row : console.screen.cells)
        for (auto& cell : row) cell = Cell{' ', console.info.normalAttribute};
    console.cursorShape = CursorHidden;
    console.backend->setRendering(mode, console.direct);
}

void setDirectVideo(bool on) {
    console.direct = on;
    console.backend->setRendering(static_cast<VideoMode>(console.info.videoMode), on);
}

TextInfo getTextInfo() { return console.info; }

void setTextWindow(int left, int top, int right, int bottom) {
    if (!validCell(left, top) || !validCell(right, bottom) || left > right || top > bottom) return;
    console.info.winLeft = static_cast<int16_t>(left);
    console.info.winTop = static_cast<int16_t>(top);
    console.info.winRight = static_cast<int16_t>(right);
    console.info.winBottom = static_cast<int16_t>(bottom);
    console.info.cursorX = 1;
    console.info.cursorY = 1;
    console.clippedFull = false;
}

void moveCursor(int column, int row) {
    if (column < 1 || column > windowWidth() || row < 1 || row > windowHeight()) return;
    console.info.cursorX = static_cast<int16_t>(column);
    console.info.cursorY = static_cast<int16_t>(row);
    console.clippedFull = false;
}

void setTextColour(TextColour colour) {
    uint8_t& a = console.info.attribute;
    a = static_cast<uint8_t>((a & 0x70) | (colour & 0x8F));
}

void setTextBackground(TextColour colour) {
    uint8_t& a = console.info.attribute;
    a = static_cast<uint8_t>((a & 0x8F) | ((colour & 0x07) << 4));
}

void setTextAttribute(int attribute) { console.info.attribute = static_cast<uint8_t>(attribute); }

void clearWindow() {
    const TextInfo& w = console.info;
    for (int row = w.winTop; row <= w.winBottom; ++row)
        for (int col = w.winLeft; col <= w.winRight; ++col)
            console.screen.at(col, row) = Cell{' ', w.attribute};
    console.info.cursorX = 1;
    console.info.cursorY = 1;
    console.clippedFull = false;
}

int printFormatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprint(Output::Obey, format, args);
    va_end(args);
    return n;
}

int printData(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprint(Output::Data, format, args);
    va_end(args);
    return n;
}

int printClipped(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprint(Output::Clip, format, args);
    va_end(args);
    return n;
}

void writeData(const uint8_t* bytes, int length) {
    for (int i = 0; i < length; ++i) putByte(bytes[i], Output::Data);
}

void saveRectangle(int left, int top, int right, int bottom, uint8_t* buffer) {
    if (!validCell(left, top) || !validCell(right, bottom) || left > right || top > bottom) return;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            const Cell& c = console.screen.at(col, row);
            *buffer++ = c.ch;
            *buffer++ = c.attr;
        }
}

void restoreRectangle(int left, int top, int right, int bottom, const uint8_t* buffer) {
    if (!validCell(left, top) || !validCell(right, bottom) || left > right || top > bottom) return;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            Cell& c = console.screen.at(col, row);
            c.ch = *buffer++;
            c.attr = *buffer++;
        }
}

void setCursorShape(CursorShape shape) {
    if (shape >= CursorHidden && shape <= CursorUnderline) console.cursorShape = shape;
}

const Screen& consoleScreen() { return console.screen; }

void showForAWhile(int row, int column, int count, const Cell* shown, const Cell* after, int64_t untilMs) {
    if (row < 1 || row > ScreenRows || column < 1 || count < 1 || column + count - 1 > ScreenColumns) return;
    TimedCells& t = console.timed;
    t.set = true;
    t.row = row;
    t.column = column;
    t.count = count;
    for (int i = 0; i < count; ++i) {
        t.shown[i] = shown[i];
        t.after[i] = after[i];
        console.screen.at(column + i, row) = shown[i];
    }
    t.untilMs = untilMs;
}

void presentScreen() {
    takeAwayTimedCellsWhenDue();
    const TextInfo& w = console.info;
    int column = w.winLeft + w.cursorX - 1;
    int row = w.winTop + w.cursorY - 1;
    while (!console.backend->present(console.screen, column, row, console.cursorShape))
        holdBehindNotice();
}

void waitForInput(int timeoutMs, bool presses) {
    pump();
    bool pressed = console.buttons[0].count > 0 || console.buttons[1].count > 0;
    if (console.keyCount > 0 || (presses && pressed)) return;
    presentScreen();
    console.backend->waitInput(untilTimedCellsDue(timeoutMs));
    pump();
}

void expectInput(InputKind kind) {
    if (kind == console.expected) return;
    console.expected = kind;
    console.backend->inputExpected(kind);
}

int readKey() {
    for (;;) {
        pump();
        if (console.keyCount > 0) {
            int code = console.keys[console.keyHead].code;
            console.keyHead = (console.keyHead + 1) % KeyQueueSize;
            --console.keyCount;
            return code;
        }
        presentScreen();
        console.backend->waitInput(untilTimedCellsDue(-1));
    }
}

int readKeyEcho() {
    int code = readKey();
    if (console.pendingExtended) {  // the scan code of an extended key is not printed
        console.pendingExtended = false;
        return code;
    }
    if (code == 0) {
        console.pendingExtended = true;
    } else if (code == Enter) {
        putByte('\r', Output::Obey);
    } else if (code == Backspace) {
        putByte('\b', Output::Obey);
    } else if (code != Escape) {
        putByte(static_cast<uint8_t>(code), Output::Data);
    }
    return code;
}

void acceptInputFrom(const InputGate& gate) {
    if (gate == console.gate) return;
    console.gate = gate;
    console.backend->acceptInputFrom(gate);
}

const InputGate& acceptedInput() { return console.gate; }

void showPlayers(const PlayersShown& players) {
    if (players == console.players) return;
    console.players = players;
    console.backend->playersChanged(players);
}

int keyWaiting() {
    pump();
    return console.keyCount > 0 ? 1 : 0;
}

int msUntilNextSecond() {
    int64_t ms = visibleCalendarMs();
    int64_t rest = 1000 - ms % 1000;
    return static_cast<int>(rest);
}

int mouseReset() {
    console.buttons[0] = ButtonState{};
    console.buttons[1] = ButtonState{};
    console.pointerLevel = -1;
    console.hasMouse = console.backend->hasMouse();
    return console.hasMouse ? -1 : 0;
}

void mouseShow() {
    if (console.hasMouse) ++console.pointerLevel;
}

void mouseHide() {
    if (console.hasMouse) --console.pointerLevel;
}

PressRecord mousePressInfo(int button) {
    PressRecord record;
    if (!console.hasMouse || button < 0 || button > 1) return record;
    pump();
    ButtonState& b = console.buttons[button];
    record.count = b.count;
    record.column = b.column;
    record.row = b.row;
    b.count = 0;
    return record;
}

int mousePointerLevel() { return console.pointerLevel; }

void speakerOn(int frequencyHz, ToneKind kind) {
    if (frequencyHz <= 18) return;
    console.toneHz = frequencyHz;
    console.toneKind = kind;
    console.backend->toneOn(frequencyHz, kind);
}

void speakerOff() {
    console.toneHz = 0;
    console.backend->toneOff();
}

void delayMs(int ms) {
    if (ms <= 0) return;
    // A pause counts visible time too: a resize that hides the screen
    // holds it, and it goes on when the screen is back.
    const int64_t end = visibleMonotonicMs() + ms;
    for (;;) {
        presentScreen();
        int64_t left = end - visibleMonotonicMs();
        if (left <= 0) return;
        console.backend->sleepMs(untilTimedCellsDue(static_cast<int>(left)));
        if (visibleMonotonicMs() >= end) return;
    }
}

int64_t gameClockMs() { return visibleMonotonicMs(); }

int64_t currentTime() { return visibleCalendarMs() / 1000; }

double secondsBetween(int64_t later, int64_t earlier) {
    return static_cast<double>(later - earlier);
}

void seedRandom(uint32_t seed) { console.randomState = seed; }

// A 64-bit counter stepped by an odd constant, each step mixed until every
// bit of the result depends on every bit of the counter; the top 15 bits are
// the result. So seeds one apart (the clock's seconds) give unrelated
// sequences from their first draw on.
int randomNumber() {
    uint64_t z = (console.randomState += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return static_cast<int>(z >> 49);
}

int randomBelow(int n) { return static_cast<int>(static_cast<int32_t>(randomNumber()) * n / 32768); }
