/*
 * Feeds raw terminal bytes to a KeyDecoder and compares the key and mouse events it yields,
 * written as short text, with expected strings. Most tests are tables run through runCases, where
 * a fresh decoder takes the bytes at time 0, is expired at 1000 ms and is drained. The later tests
 * set the time of feed and expire themselves, since an unfinished sequence is settled by elapsed
 * time. No real clock is read: times are plain millisecond arguments, so the results do not depend
 * on machine speed.
 */
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Inputs written compactly: "K13" a key code, "X59" an extended key (0 then
// scan code 59), "L10,5" / "R80,25" a left / right press at column,row.
std::string describe(const InputEvent& e) {
    if (e.kind == InputEvent::Key) {
        // Code 0 marks an extended key, so the scan code is what identifies it: F1 gives "X59".
        return e.code == 0 ? "X" + std::to_string(e.scan) : "K" + std::to_string(e.code);
    }
    if (e.kind == InputEvent::MousePress)
        return std::string(e.button == 0 ? "L" : "R") + std::to_string(e.column) + "," +
               std::to_string(e.row);
    // Any other kind still leaves a mark, so an unexpected event cannot pass for a dropped one.
    return "?";
}

// Takes the waiting events in order until next() reports none, which leaves the decoder's queue
// empty. An empty result means the bytes produced no event, which is what the "" rows of the
// tables check.
std::string drain(KeyDecoder& decoder) {
    std::string text;
    InputEvent e;
    while (decoder.next(e)) {
        if (!text.empty()) text += ' ';
        text += describe(e);
    }
    return text;
}

void feed(KeyDecoder& decoder, const std::string& bytes, int64_t nowMs) {
    // The length comes from the string, so zero bytes and bytes above 127 reach the decoder
    // unchanged.
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nowMs);
}

// All bytes in one read, then long enough for every decision to be made.
std::string decodeAll(const std::string& bytes, bool utf8 = true) {
    KeyDecoder decoder(utf8);
    feed(decoder, bytes, 0);
    // Without this a lone Escape would stay undecided, as it could still begin a sequence.
    decoder.expire(1000);
    return drain(decoder);
}

// Builds an X10 mouse report, in which button, column and row are one byte each with 32 added:
// button 0 at 10,5 gives bytes 32, 42, 37. From column 96 on the byte exceeds 127 and is not valid
// UTF-8 by itself, yet must be read as a coordinate.
std::string x10(int button, int column, int row) {
    std::string s = "\x1b[M";
    s += static_cast<char>(32 + button);
    s += static_cast<char>(32 + column);
    s += static_cast<char>(32 + row);
    return s;
}

struct Case {
    const char* name;
    // A std::string rather than a literal pointer, so that a row can carry a zero byte by giving
    // its length, as the Ctrl+Space row does.
    std::string bytes;
    const char* expected;
};

void runCases(const std::vector<Case>& cases, bool utf8 = true) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeAll(c.bytes, utf8), c.expected);
    }
}

TEST(KeyDecodeTest, OrdinaryAndControlKeys) {
    runCases({
        {"letters and digits", "aZ7 ", "K97 K90 K55 K32"},
        {"Enter", "\r", "K13"},
        {"Tab", "\t", "K9"},
        {"Ctrl+Q and Ctrl+S", "\x11\x13", "K17 K19"},
        {"Backspace as 127", "\x7f", "K8"},
        {"Backspace or Ctrl+H as 8", "\x08", "K8"},
        {"Ctrl+Space is dropped", std::string("a\0b", 3), "K97 K98"},
        {"Escape alone", "\x1b", "K27"},
        {"two Escapes", "\x1b\x1b", "K27 K27"},
    });
}

// Escape followed by a key is Alt, given as the key's scan code with case ignored. O and [ also
// begin longer sequences, so they are settled when the wait runs out. Literals such as "\x1b" "a"
// are split because a hex escape would otherwise take the following digit or a-f letter into
// itself.
TEST(KeyDecodeTest, AltKeys) {
    runCases({
        {"Alt+q", "\x1bq", "X16"},
        {"Alt+Q (shifted)", "\x1bQ", "X16"},
        {"Alt+p", "\x1bp", "X25"},
        {"Alt+a", "\x1b" "a", "X30"},
        {"Alt+l", "\x1bl", "X38"},
        {"Alt+z", "\x1bz", "X44"},
        {"Alt+m", "\x1bm", "X50"},
        {"Alt+1 and Alt+0", "\x1b" "1\x1b" "0", "X120 X129"},
        {"Alt+O alone is not a sequence", "\x1bO", "X24"},
        {"Alt+[ has no code", "\x1b[", ""},
        {"Alt+punctuation has no code", "\x1b;", ""},
        {"Alt+Enter has no code", "\x1b\r", ""},
        {"Alt+Backspace has no code", "\x1b\x7f", ""},
        {"Alt with a UTF-8 letter", "\x1b\xc3\xa9", ""},
    });
}

// The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so 8 means all three and Alt's code
// is expected. The tilde numbers have gaps: F5 is 15 but F6 is 17.
TEST(KeyDecodeTest, FunctionKeys) {
    runCases({
        {"F1-F4 in SS3 form", "\x1bOP\x1bOQ\x1bOR\x1bOS", "X59 X60 X61 X62"},
        {"F5-F10 in tilde form", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         "X63 X64 X65 X66 X67 X68"},
        {"F1-F4 in the older tilde form", "\x1b[11~\x1b[14~", "X59 X62"},
        {"Linux console F1-F5", "\x1b[[A\x1b[[E", "X59 X63"},
        {"F11 and F12", "\x1b[23~\x1b[24~", "X133 X134"},
        {"Shift+F1 and Shift+F10", "\x1b[1;2P\x1b[21;2~", "X84 X93"},
        {"Ctrl+F1 and Ctrl+F10", "\x1b[1;5P\x1b[21;5~", "X94 X103"},
        {"Alt+F1 and Alt+F10", "\x1b[1;3P\x1b[21;3~", "X104 X113"},
        {"Alt wins over Ctrl and Shift", "\x1b[1;8P", "X104"},
        {"Shift+F1 in the old SS3 form", "\x1bO2P", "X84"},
        {"Linux console Shift+F1 and Shift+F8", "\x1b[25~\x1b[34~", "X84 X91"},
        {"Ctrl and Shift finals", "\x1b[11^\x1b[12$", "X94 X85"},
        {"Alt as a leading Escape", "\x1b\x1bOP", "X104"},
    });
}

// The SS3 keypad finals lie 64 above the key they stand for: 'p' is 112 and gives 48, the digit 0.
TEST(KeyDecodeTest, CursorAndEditingKeys) {
    runCases({
        {"arrows, CSI form", "\x1b[A\x1b[B\x1b[D\x1b[C", "X72 X80 X75 X77"},
        {"arrows, SS3 form", "\x1bOA\x1bOB\x1bOD\x1bOC", "X72 X80 X75 X77"},
        {"Home and End", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         "X71 X79 X71 X79 X71 X79 X71 X79"},
        {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", "X73 X81 X82 X83"},
        {"Shift+arrow is the arrow", "\x1b[1;2A", "X72"},
        {"Ctrl+Left and Ctrl+Right", "\x1b[1;5D\x1b[1;5C", "X115 X116"},
        {"Alt+Up, modifier form", "\x1b[1;3A", "X152"},
        {"Alt+Up, leading Escape", "\x1b\x1b[A", "X152"},
        {"Shift+Tab", "\x1b[Z", "X15"},
        {"keypad Enter and digits", "\x1bOM\x1bOp\x1bOy\x1bOk", "K13 K48 K57 K43"},
    });
}

// Dropping a sequence whole keeps its tail from being typed as letters, which the game would take
// as guesses or commands. What follows the sequence must still arrive, as the keys after it show.
TEST(KeyDecodeTest, UnknownSequencesAreDroppedWhole) {
    runCases({
        {"bracketed paste marks", "\x1b[200~ab\x1b[201~", "K97 K98"},
        {"unknown tilde number", "\x1b[99~", ""},
        {"unknown final", "x\x1b[5ny", "K120 K121"},
        {"focus report", "\x1b[I\x1b[O", ""},
        {"private report", "\x1b[?1;2c", ""},
        {"intermediate byte", "\x1b[1 q", ""},
        {"unknown SS3 final", "\x1bOE", ""},
        {"sequence broken by a new Escape", "\x1b[1;\x1b[A", "X72"},
        {"unfinished at the end", "\x1b[1;5", ""},
        {"overlong sequence",
         "\x1b[" + std::string(200, '1') + "~" + "a", "K97"},
    });
}

// In the button number 16 is Ctrl, 32 motion and 64 the wheel. Ctrl is ignored, while motion and
// wheel reports give no event. SGR marks a release by a final 'm', X10 by button 3.
TEST(KeyDecodeTest, MouseReports) {
    runCases({
        {"SGR left press", "\x1b[<0;10;5M", "L10,5"},
        {"SGR right press", "\x1b[<2;80;25M", "R80,25"},
        {"SGR release", "\x1b[<0;10;5m", ""},
        {"SGR press and release", "\x1b[<0;3;4M\x1b[<0;3;4m", "L3,4"},
        {"SGR middle button", "\x1b[<1;3;3M", ""},
        {"SGR wheel up and down", "\x1b[<64;3;3M\x1b[<65;3;3M", ""},
        {"SGR motion with a button held", "\x1b[<32;3;3M", ""},
        {"SGR press with Ctrl held", "\x1b[<16;7;8M", "L7,8"},
        {"SGR beyond 80x25 is kept for the console", "\x1b[<0;120;40M", "L120,40"},
        {"SGR missing a coordinate", "\x1b[<0;3M", ""},
        {"X10 left press", x10(0, 10, 5), "L10,5"},
        {"X10 right press", x10(2, 80, 25), "R80,25"},
        {"X10 release", x10(3, 10, 5), ""},
        {"X10 wheel", x10(64, 10, 5), ""},
        {"X10 column past 95 is a raw byte", x10(0, 100, 2), "L100,2"},
        {"X10 then a key", x10(0, 1, 1) + "q", "L1,1 K113"},
    });
}

// Code page 437 has glyphs at control positions too: the note sits at 13 and the left arrow at 27,
// so converting them would press Enter or Escape. A broken character loses its lead byte but not
// the letter after it.
TEST(KeyDecodeTest, Utf8CharactersBecomeCodePage437) {
    runCases({
        {"e acute", "\xc3\xa9", "K130"},
        {"light shade", "\xe2\x96\x91", "K176"},
        {"pound sign", "\xc2\xa3", "K156"},
        {"no-break space", "\xc2\xa0", "K255"},
        {"no code page 437 glyph", "\xe2\x82\xac", ""},
        {"a glyph of a control code is not that key", "\xe2\x99\xaa\xe2\x86\x90", ""},
        {"the house glyph is not the key 127", "\xe2\x8c\x82", ""},
        {"C cedilla, the first of the upper half", "\xc3\x87", "K128"},
        {"stray continuation byte", "\x80" "a", "K97"},
        {"broken character", "\xc3" "a", "K97"},
        {"overlong encoding", "\xe0\x80\xa0", ""},
        {"truncated at the end", "\xc3", ""},
    });
}

TEST(KeyDecodeTest, BytesPassAsTheyAreOutsideUtf8) {
    runCases({
        {"upper-half byte", "\xe9", "K233"},
        {"two upper-half bytes", "\xc3\xa9", "K195 K169"},
        {"Backspace still 8", "\x7f", "K8"},
    }, false);
}

// The time between bytes tells Escape from Alt and joins split sequences.
TEST(KeyDecodeTest, EscapeDelay) {
    struct Chunk {
        std::string bytes;
        // Absolute time of the read, not the gap since the previous chunk.
        int64_t atMs;
    };
    struct TimedCase {
        const char* name;
        std::vector<Chunk> chunks;
        const char* expected;
    };
    // With a delay of 25 ms, a byte at 24 still joins the Escape and one at 25 does not. When the
    // pause ends an unfinished sequence, its start is discarded and later bytes are ordinary keys.
    const TimedCase cases[] = {
        {"letter soon after Escape is Alt", {{"\x1b", 0}, {"a", 24}}, "X30"},
        {"letter after the delay is Escape then the letter", {{"\x1b", 0}, {"a", 25}}, "K27 K97"},
        {"sequence split across reads", {{"\x1b", 0}, {"[", 5}, {"A", 10}}, "X72"},
        {"mouse report split across reads", {{"\x1b[<0;1", 0}, {"2;3M", 3}}, "L12,3"},
        {"late end of a sequence is typed anew", {{"\x1b[", 0}, {"A", 40}}, "K65"},
        {"UTF-8 character split across reads", {{"\xc3", 0}, {"\xa9", 2}}, "K130"},
        {"overlong sequence going on in the next read", {{"\x1b[" + std::string(100, '1'), 0}, {"12~a", 10}},
         "K97"},
        {"keys after a pause that ended an overlong sequence", {{"\x1b[" + std::string(100, '1'), 0}, {"12", 40}},
         "K49 K50"},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder(true, 25);
        // No expire() comes between chunks, so feed() itself must notice that the delay has passed
        // before it takes the new bytes.
        for (const Chunk& chunk : c.chunks) feed(decoder, chunk.bytes, chunk.atMs);
        decoder.expire(c.chunks.back().atMs + 1000);
        EXPECT_EQ(drain(decoder), c.expected);
    }
}

TEST(KeyDecodeTest, EscapeIsDecidedWhenTheDelayRunsOut) {
    KeyDecoder decoder(true, 25);
    // -1 means nothing is waiting for a decision.
    EXPECT_EQ(decoder.msUntilDecision(0), -1);
    feed(decoder, "\x1b", 100);
    // Fed at 100 with a delay of 25, the Escape is due at 125, 15 ms after 110.
    EXPECT_EQ(decoder.msUntilDecision(110), 15);
    decoder.expire(124);
    EXPECT_FALSE(decoder.hasInput());
    // Past the due time the answer stays at 0 and does not go negative, which would read as
    // nothing waiting. Asking does not decide the Escape; expire() does.
    EXPECT_EQ(decoder.msUntilDecision(130), 0);
    decoder.expire(125);
    EXPECT_EQ(drain(decoder), "K27");
    EXPECT_EQ(decoder.msUntilDecision(130), -1);
}

// 60 ms is within this decoder's 100, so the pair is Alt+X; at a delay of 25 it would be Escape
// and then x.
TEST(KeyDecodeTest, EscapeDelayComesFromTheCaller) {
    KeyDecoder decoder(true, 100);
    feed(decoder, "\x1b", 0);
    feed(decoder, "x", 60);
    EXPECT_EQ(drain(decoder), "X45");
}

// No expire() is called here: finished keys, sequences and mouse reports must be ready as soon as
// they are fed.
TEST(KeyDecodeTest, CompleteInputsNeedNoWait) {
    KeyDecoder decoder;
    feed(decoder, "a\x1b[A\x1b[<0;2;2M", 0);
    EXPECT_EQ(decoder.msUntilDecision(0), -1);
    EXPECT_EQ(drain(decoder), "K97 X72 L2,2");
}

}  // namespace
