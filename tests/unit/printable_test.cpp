// Names printed on the terminal outside the game's screen: every control
// byte escaped, of both ranges, while a valid UTF-8 name stays readable.

#include <gtest/gtest.h>

#include <string>

#include "environment.h"
#include "platform/printable.h"

namespace {

TEST(PrintableName, EscapesEveryControlAndNothingElse) {
    struct Case {
        const char* what;
        // A std::string, because one name contains a zero byte, which would end a plain C string.
        std::string name;
        std::string utf8;   // shown where the terminal reads UTF-8
        // Here each byte is judged alone: 0x80 to 0x9F are escaped even inside a valid character.
        // So U+201B, bytes E2 80 9B, keeps only its first byte, while in UTF-8 it stays whole.
        // U+009B is a control in both readings, but UTF-8 escapes both of its bytes and this form
        // only the second.
        std::string bytes;  // shown where it reads one byte a character
    };
    const Case cases[] = {
        {"plain", "house.pzl", "house.pzl", "house.pzl"},
        {"the 8-bit CSI", "\x9b?1049h.pzl", "\\x9b?1049h.pzl", "\\x9b?1049h.pzl"},
        {"CSI as a UTF-8 character, U+009B", "\xc2\x9b?1049h.pzl", "\\xc2\\x9b?1049h.pzl", "\xc2\\x9b?1049h.pzl"},
        {"the first and last C1", "\xc2\x80\xc2\x9f\x80\x9f", "\\xc2\\x80\\xc2\\x9f\\x80\\x9f",
         "\xc2\\x80\xc2\\x9f\\x80\\x9f"},
        {"U+00A0, past C1", "\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},
        {"Escape", "\x1b[2J.pzl", "\\x1b[2J.pzl", "\\x1b[2J.pzl"},
        {"the first and last C0, and DEL", std::string("a\x01") + "\x1f\x7f", "a\\x01\\x1f\\x7f", "a\\x01\\x1f\\x7f"},
        {"a zero byte", std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd", "a\\x09b\\x0ac\\x0dd"},
        {"a space and a tilde stay", " ~", " ~", " ~"},
        {"a backslash, never read as an escape", "a\\x9b", "a\\\\x9b", "a\\\\x9b"},
        {"Zo\xc3\xab in UTF-8", "Zo\xc3\xab.pzl", "Zo\xc3\xab.pzl", "Zo\xc3\xab.pzl"},
        // U+201B: its continuation bytes 0x80 and 0x9B are part of the
        // character in UTF-8, but C1 controls to a terminal of bytes.
        {"U+201B, continuation bytes in the C1 range", "\xe2\x80\x9b", "\xe2\x80\x9b", "\xe2\\x80\\x9b"},
        {"Cyrillic with a continuation byte 0x94", "\xd0\x94\xd0\xbe\xd0\xbc", "\xd0\x94\xd0\xbe\xd0\xbc",
         "\xd0\\x94\xd0\xbe\xd0\xbc"},
        {"a four-byte character", "\xf0\x9f\x8e\xb2", "\xf0\x9f\x8e\xb2", "\xf0\\x9f\\x8e\xb2"},
        {"Latin-1 e with diaeresis, not UTF-8", "Zo\xeb", "Zo\xeb", "Zo\xeb"},
        {"a cut sequence before a C1 byte", "\xe2\x80", "\xe2\\x80", "\xe2\\x80"},
        {"an overlong form of Escape", "\xc0\x9b", "\xc0\\x9b", "\xc0\\x9b"},
        {"a surrogate", "\xed\xa0\x80", "\xed\xa0\\x80", "\xed\xa0\\x80"},
        {"empty", "", "", ""},
    };
    // Bytes that are not valid UTF-8 are treated one at a time even in UTF-8 mode: the cut
    // sequence E2 80 keeps E2 and escapes 80. A backslash is doubled, so that text in a name
    // cannot pass for an escape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is passed in, so the result does not depend on the locale of the machine.
        EXPECT_EQ(printableName(c.name, true), c.utf8);
        EXPECT_EQ(printableName(c.name, false), c.bytes);
    }
}

TEST(PrintableName, TheTerminalReadsUtf8WhereTheEnvironmentsLocaleDoes) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        bool utf8;
    };
    // LC_ALL wins over LC_CTYPE, and LC_CTYPE over LANG. The last case shows that UTF-8 in the
    // name is not enough: the locale must be installed.
    const Case cases[] = {
        {"C.UTF-8", nullptr, nullptr, true},
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, "C.UTF-8", "C", true},
        {"C", "C.UTF-8", "C.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "xx_XX.UTF-8-not-installed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") + " LC_CTYPE=" +
                     (c.lcCtype ? c.lcCtype : "(unset)") + " LANG=" + (c.lang ? c.lang : "(unset)"));
        ScopedEnvironment environment;
        // A null pointer becomes no value, which stands for an unset variable, not an empty one.
        auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        environment.set("LC_ALL", value(c.lcAll)).set("LC_CTYPE", value(c.lcCtype)).set("LANG", value(c.lang));
        EXPECT_EQ(environmentTextIsUtf8(), c.utf8);
        // Without a second argument the mode comes from the environment, so this must run while
        // the case's variables are in place.
        EXPECT_EQ(printableName("\xe2\x80\x9b"), c.utf8 ? "\xe2\x80\x9b" : "\xe2\\x80\\x9b");
    }
}

}  // namespace
