#include "platform/keydecode.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/scancodes.h"
#include "platform/utf8.h"

namespace {

constexpr uint8_t Esc = 0x1B;

// Modifier bits as xterm numbers them (its parameter is 1 + these bits).
constexpr int ModShift = 1;
constexpr int ModAlt = 2;
constexpr int ModCtrl = 4;
constexpr int ModMeta = 8;  // counted as Alt

enum class Named : uint8_t {
    None, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, BackTab
};

// PC scan codes of a named key: plain, with Shift, with Ctrl, with Alt.
struct ScanRow {
    int plain, shift, ctrl, alt;
};

ScanRow scanRow(Named key) {
    switch (key) {
    case Named::F11: return {ScanF11, ScanShiftF11, ScanCtrlF11, ScanAltF11};
    case Named::F12: return {ScanF12, ScanShiftF12, ScanCtrlF12, ScanAltF12};
    case Named::Up: return {ScanUp, ScanUp, ScanCtrlUp, ScanAltUp};
    case Named::Down: return {ScanDown, ScanDown, ScanCtrlDown, ScanAltDown};
    case Named::Left: return {ScanLeft, ScanLeft, ScanCtrlLeft, ScanAltLeft};
    case Named::Right: return {ScanRight, ScanRight, ScanCtrlRight, ScanAltRight};
    case Named::Home: return {ScanHome, ScanHome, ScanCtrlHome, ScanAltHome};
    case Named::End: return {ScanEnd, ScanEnd, ScanCtrlEnd, ScanAltEnd};
    case Named::PageUp: return {ScanPageUp, ScanPageUp, ScanCtrlPageUp, ScanAltPageUp};
    case Named::PageDown: return {ScanPageDown, ScanPageDown, ScanCtrlPageDown, ScanAltPageDown};
    case Named::Insert: return {ScanInsert, ScanInsert, ScanCtrlInsert, ScanAltInsert};
    case Named::Delete: return {ScanDelete, ScanDelete, ScanCtrlDelete, ScanAltDelete};
    case Named::BackTab: return {ScanShiftTab, ScanShiftTab, ScanShiftTab, ScanShiftTab};
    case Named::None: return {0, 0, 0, 0};
    default: {  // F1..F10
        int n = static_cast<int>(key) - static_cast<int>(Named::F1);
        return {ScanF1 + n, ScanShiftF1 + n, ScanCtrlF1 + n, ScanAltF1 + n};
    }
    }
}

// Alt wins over Ctrl, Ctrl over Shift: the PC has one code per key and
// modifier, none for combinations.
int scanFor(Named key, int mods) {
    ScanRow row = scanRow(key);
    if (mods & (ModAlt | ModMeta)) return row.alt;
    if (mods & ModCtrl) return row.ctrl;
    if (mods & ModShift) return row.shift;
    return row.plain;
}

// One decoded unit at the front of the held bytes.
struct Token {
    size_t used = 0;  // bytes taken; 0: what is there may still continue
    enum Kind : uint8_t { Drop, Event, Key, Char } kind = Drop;
    InputEvent event;         // Event
    Named key = Named::None;  // Key
    int mods = 0;             // Key
    int ch = 0;               // Char: 1..255 in the PC code space
};

Token dropped(size_t used) {
    Token t;
    t.used = used;
    return t;
}

Token character(size_t used, int ch) {
    Token t;
    t.used = used;
    t.kind = Token::Char;
    t.ch = ch;
    return t;
}

Token named(size_t used, Named key, int mods) {
    Token t;
    t.used = used;
    t.kind = Token::Key;
    t.key = key;
    t.mods = mods;
    return t;
}

// A press of mouse button code `b` (xterm's button byte less 32) at the
// 1-based cell; releases, motion, the wheel and the middle button drop.
Token mousePress(size_t used, int b, int column, int row) {
    if (b < 0 || (b & (32 | 64 | 128))) return dropped(used);
    int button = b & 3;
    if (button != 0 && button != 2) return dropped(used);
    if (column < 1 || row < 1) return dropped(used);
    Token t;
    t.used = used;
    t.kind = Token::Event;
    t.event.kind = InputEvent::MousePress;
    t.event.button = static_cast<int16_t>(button == 0 ? 0 : 1);
    t.event.column = static_cast<int16_t>(column > 32767 ? 32767 : column);
    t.event.row = static_cast<int16_t>(row > 32767 ? 32767 : row);
    return t;
}

// Modifier bits from an xterm modifier parameter (absent or 1: none).
int modsFrom(int parameter) { return parameter > 1 ? (parameter - 1) & 15 : 0; }

Named tildeKey(int number) {
    switch (number) {
    case 1: case 7: return Named::Home;
    case 2: return Named::Insert;
    case 3: return Named::Delete;
    case 4: case 8: return Named::End;
    case 5: return Named::PageUp;
    case 6: return Named::PageDown;
    case 11: case 12: case 13: case 14: case 15:
        return static_cast<Named>(static_cast<int>(Named::F1) + number - 11);
    case 17: case 18: case 19: case 20: case 21:
        return static_cast<Named>(static_cast<int>(Named::F6) + number - 17);
    case 23: return Named::F11;
    case 24: return Named::F12;
    default: return Named::None;
    }
}

// The Linux console sends Shift+F1..F8 as these numbers.
Named linuxShiftedKey(int number) {
    static const int numbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (numbers[i] == number) return static_cast<Named>(static_cast<int>(Named::F1) + i);
    return Named::None;
}

Named letterKey(uint8_t final) {
    switch (final) {
    case 'A': return Named::Up;
    case 'B': return Named::Down;
    case 'C': return Named::Right;
    case 'D': return Named::Left;
    case 'H': return Named::Home;
    case 'F': return Named::End;
    case 'P': return Named::F1;
    case 'Q': return Named::F2;
    case 'R': return Named::F3;
    case 'S': return Named::F4;
    case 'Z': return Named::BackTab;
    default: return Named::None;
    }
}

constexpr int MaxParameters = 4;

// A finished CSI sequence: parameter bytes b[2..paramEnd), final byte at
// b[paramEnd] (intermediate bytes already refused).
Token decodeCsiFinal(const uint8_t* b, size_t paramEnd, size_t used) {
    size_t i = 2;
    uint8_t marker = 0;
    if (i < paramEnd && (b[i] == '<' || b[i] == '=' || b[i] == '>' || b[i] == '?')) marker = b[i++];
    int values[MaxParameters] = {-1, -1, -1, -1};
    int count = 0;
    bool inSub = false;  // after ':' until the next ';'
    for (; i < paramEnd; ++i) {
        uint8_t c = b[i];
        if (c == ';') {
            if (++count >= MaxParameters) return dropped(used);
            inSub = false;
        } else if (c == ':') {
            inSub = true;
        } else if (c >= '0' && c <= '9') {
            if (inSub) continue;
            int& v = values[count];
            if (v < 0) v = 0;
            if (v < 100000) v = v * 10 + (c - '0');
        } else {
            return dropped(used);
        }
    }
    uint8_t final = b[paramEnd];

    if (marker == '<') {
        // A release ('m') is never a press.
        if (final != 'M' || count != 2 || values[0] < 0) return dropped(used);
        return mousePress(used, values[0], values[1], values[2]);
    }
    if (marker) return dropped(used);

    if (final == '~' || final == '^' || final == '$' || final == '@') {
        int mods = modsFrom(values[1]);
        if (final == '^') mods |= ModCtrl;
        if (final == '$') mods |= ModShift;
        if (final == '@') mods |= ModCtrl | ModShift;
        Named key = tildeKey(values[0]);
        if (key == Named::None) {
            key = linuxShiftedKey(values[0]);
            if (key != Named::None) mods |= ModShift;
        }
        if (key == Named::None) return dropped(used);
        return named(used, key, mods);
    }
    Named key = letterKey(final);
    if (key == Named::None) return dropped(used);
    return named(used, key, modsFrom(values[1]));
}

// ESC [ at b[0..1].
Token decodeCsi(const uint8_t* b, size_t n, bool final) {
    if (n < 3) return final ? dropped(n) : Token{};
    if (b[2] == 'M') {  // X10 mouse report: three raw bytes follow
        if (n < 6) return final ? dropped(n) : Token{};
        return mousePress(6, b[3] - 32, b[4] - 32, b[5] - 32);
    }
    if (b[2] == '[') {  // Linux console F1..F5
        if (n < 4) return final ? dropped(n) : Token{};
        if (b[3] >= 'A' && b[3] <= 'E')
            return named(4, static_cast<Named>(static_cast<int>(Named::F1) + b[3] - 'A'), 0);
        return dropped(b[3] >= 0x40 && b[3] <= 0x7E ? 4 : 3);
    }
    size_t i = 2;
    while (i < n && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    size_t paramEnd = i;
    // Shifted keys of rxvt end in '$', which the grammar counts as an
    // intermediate byte; no other input uses one.
    if (i < n && b[i] == '$') return decodeCsiFinal(b, paramEnd, i + 1);
    while (i < n && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
    if (i == n) return final ? dropped(n) : Token{};
    if (b[i] < 0x40 || b[i] > 0x7E) return dropped(i);  // broken off: the byte starts anew
    if (i != paramEnd) return dropped(i + 1);           // intermediates: no key has them
    return decodeCsiFinal(b, paramEnd, i + 1);
}

// ESC O at b[0..1]: cursor keys, F1..F4 and the keypad in application mode.
// ESC O with nothing after it is Alt+O.
Token decodeSs3(const uint8_t* b, size_t n, bool final) {
    size_t i = 2;
    int modifier = 0;
    while (i < n && b[i] >= '0' && b[i] <= '9' && i < 4) modifier = modifier * 10 + (b[i++] - '0');
    if (i == n) {
        if (!final) return Token{};
        if (i == 2) {
            Token t = character(2, 'O');
            t.mods = ModAlt;
            return t;
        }
        return dropped(n);
    }
    uint8_t c = b[i];
    if (c < 0x40 || c > 0x7E) {
        if (i > 2) return dropped(i);
        Token t = character(2, 'O');
        t.mods = ModAlt;
        return t;
    }
    size_t used = i + 1;
    if (c == 'M') return character(used, 13);
    if (c == 'X') return character(used, '=');
    if (c >= 'j' && c <= 'y') return character(used, "*+,-./0123456789"[c - 'j']);
    Named key = letterKey(c);
    if (key == Named::None || key == Named::BackTab) return dropped(used);
    return named(used, key, modsFrom(modifier));
}

// A character of a UTF-8 locale at b[0] (a byte of 128 or more); held back
// while the bytes so far may still become one, unless they are final.
Token decodeUtf8Character(const uint8_t* b, size_t n, bool final) {
    const Utf8Step step = stepUtf8(std::string_view(reinterpret_cast<const char*>(b), n), 0);
    if (step.kind == Utf8Step::Incomplete) return final ? dropped(n) : Token{};
    if (step.kind == Utf8Step::Invalid) return dropped(step.length);
    // Only the upper half: a glyph of 1..31 or 127 would pose as a control
    // key (the musical note is 13, Enter; the left arrow 27, Escape).
    int byte = unicodeToCp437(step.character);
    if (byte < 128) return dropped(step.length);
    return character(step.length, byte);
}

Token decodeToken(const uint8_t* b, size_t n, bool final, bool utf8);

Token withAlt(Token t) {
    if (t.kind == Token::Key || t.kind == Token::Char) t.mods |= ModAlt;
    return t;
}

Token decodeEscape(const uint8_t* b, size_t n, bool final, bool utf8) {
    if (n == 1) return final ? character(1, 27) : Token{};
    if (b[1] == '[') return decodeCsi(b, n, final);
    if (b[1] == 'O') return decodeSs3(b, n, final);
    if (b[1] == Esc) {
        // ESC ESC [ ... is Alt with a cursor or function key; any other
        // second ESC is an Escape of its own.
        if (n == 2 && !final) return Token{};
        if (n > 2 && (b[2] == '[' || b[2] == 'O')) {
            Token inner = decodeEscape(b + 1, n - 1, final, utf8);
            if (inner.used == 0) return inner;
            inner.used += 1;
            return withAlt(inner);
        }
        return character(1, 27);
    }
    Token inner = decodeToken(b + 1, n - 1, final, utf8);
    if (inner.used == 0) return inner;
    inner.used += 1;
    return withAlt(inner);
}

Token decodeToken(const uint8_t* b, size_t n, bool final, bool utf8) {
    uint8_t c = b[0];
    if (c == Esc) return decodeEscape(b, n, final, utf8);
    if (c == 0) return dropped(1);
    if (c == 0x7F || c == 0x08) return character(1, 8);
    if (c < 0x80 || !utf8) return character(1, c);
    return decodeUtf8Character(b, n, final);
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8, int escapeDelayMs)
    : utf8_(utf8), escapeDelayMs_(escapeDelayMs < 0 ? 0 : escapeDelayMs) {}

void KeyDecoder::push(const InputEvent& event) {
    if (count_ == QueueLimit) return;  // far ahead of the game: dropped
    queue_[(head_ + count_) % QueueLimit] = event;
    ++count_;
}

void KeyDecoder::decodeHeld(bool final) {
    size_t pos = 0;
    while (pos < heldLength_) {
        Token t = decodeToken(held_ + pos, heldLength_ - pos, final, utf8_);
        if (t.used == 0) break;
        pos += t.used;
        InputEvent event;
        switch (t.kind) {
        case Token::Drop: break;
        case Token::Event: push(t.event); break;
        case Token::Key: {
            int scan = scanFor(t.key, t.mods);
            if (scan <= 0) break;
            event.kind = InputEvent::Key;
            event.code = 0;
            event.scan = static_cast<int16_t>(scan);
            push(event);
            break;
        }
        case Token::Char: {
            event.kind = InputEvent::Key;
            if (t.mods & ModAlt) {
                int scan = altScanCode(t.ch);
                if (scan == 0) break;
                event.code = 0;
                event.scan = static_cast<int16_t>(scan);
            } else {
                event.code = static_cast<int16_t>(t.ch);
            }
            push(event);
            break;
        }
        }
    }
    std::memmove(held_, held_ + pos, heldLength_ - pos);
    heldLength_ -= pos;
}

void KeyDecoder::feed(const uint8_t* bytes, size_t length, int64_t nowMs) {
    expire(nowMs);
    for (size_t k = 0; k < length; ++k) {
        uint8_t c = bytes[k];
        if (heldLength_ == HeldLimit) {
            decodeHeld(false);
            if (heldLength_ == HeldLimit) {  // a sequence without end
                heldLength_ = 0;
                skipping_ = true;
            }
        }
        if (skipping_) {  // the rest of that sequence, up to its final byte
            if (c >= 0x20 && c <= 0x3F) continue;
            skipping_ = false;
            if (c >= 0x40 && c <= 0x7E) continue;
        }
        held_[heldLength_++] = c;
    }
    lastByteMs_ = nowMs;
    decodeHeld(false);
}

void KeyDecoder::expire(int64_t nowMs) {
    if (nowMs - lastByteMs_ < escapeDelayMs_) return;
    if (heldLength_ > 0) decodeHeld(true);
    skipping_ = false;  // a pause ends an overlong sequence too: what comes next is typed anew
}

int KeyDecoder::msUntilDecision(int64_t nowMs) const {
    if (heldLength_ == 0) return -1;
    int64_t left = lastByteMs_ + escapeDelayMs_ - nowMs;
    return left > 0 ? static_cast<int>(left) : 0;
}

bool KeyDecoder::next(InputEvent& event) {
    if (count_ == 0) return false;
    event = queue_[head_];
    head_ = (head_ + 1) % QueueLimit;
    --count_;
    return true;
}

void KeyDecoder::clear() {
    heldLength_ = 0;
    skipping_ = false;
    head_ = 0;
    count_ = 0;
}
