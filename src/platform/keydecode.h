#pragma once
// Turns the bytes a terminal sends into the game's inputs: keys in the PC key
// model (an ordinary key 1..255; an extended key 0 plus its scan code) and
// mouse presses. Pure: the caller passes the bytes and the time they arrived,
// so every rule, the Escape delay included, is decided on the arguments alone.
//
// What is understood, whatever TERM says:
// - printable bytes and control codes as typed; 127 and 8 both give
//   Backspace 8; a 0 byte (Ctrl+Space) is dropped;
// - ESC alone (nothing follows within the Escape delay) gives Escape 27;
//   ESC followed at once by a key gives Alt+that key (letters, digits, '-'
//   and '='; Alt with anything else is dropped);
// - the cursor, editing and function keys in their CSI and SS3 forms, with
//   xterm's modifier parameter (Shift, Alt, Ctrl), the Linux console's F1-F5
//   and Shift+F1-F8, the older "~ ^ $ @" finals, and the application keypad;
// - mouse reports in the SGR form (ESC [ < b ; x ; y M, release m) and the
//   X10 form (ESC [ M and three bytes of 32 + value); only presses of the
//   left and right button become inputs;
// - in a UTF-8 locale a multibyte character becomes its code page 437 byte
//   (128..255) or is dropped; otherwise bytes 128..255 pass as they are.
// An escape sequence that is not understood is dropped whole.

#include <cstddef>
#include <cstdint>

#include "platform/backend.h"

class KeyDecoder {
public:
    static constexpr int DefaultEscapeDelayMs = 25;

    explicit KeyDecoder(bool utf8 = true, int escapeDelayMs = DefaultEscapeDelayMs);

    // Takes the bytes that arrived together at nowMs (one read). Bytes held
    // from earlier are decided first when the Escape delay has run out since
    // they came, so that a late byte never joins them.
    void feed(const uint8_t* bytes, size_t length, int64_t nowMs);

    // Decides the held bytes once the Escape delay has passed since the last
    // byte: a lone ESC becomes Escape, an unfinished sequence is dropped.
    void expire(int64_t nowMs);

    // Milliseconds from nowMs until expire would decide the held bytes (0
    // when it would now), or -1 when nothing is held.
    int msUntilDecision(int64_t nowMs) const;

    // Takes the oldest decoded input. False when there is none.
    bool next(InputEvent& event);
    bool hasInput() const { return count_ > 0; }

    // Forgets held bytes and decoded inputs.
    void clear();

private:
    static constexpr size_t HeldLimit = 64;
    static constexpr size_t QueueLimit = 256;

    void decodeHeld(bool final);
    void push(const InputEvent& event);

    bool utf8_;
    int escapeDelayMs_;
    uint8_t held_[HeldLimit] = {};
    size_t heldLength_ = 0;
    bool skipping_ = false;  // dropping the rest of an overlong sequence
    int64_t lastByteMs_ = 0;
    InputEvent queue_[QueueLimit] = {};
    size_t head_ = 0;
    size_t count_ = 0;
};
