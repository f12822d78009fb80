// The one UTF-8 decoder of the game, the key decoder and the puzzle tool:
// each step says what the bytes at its place are, and how many to take.

#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

TEST(Utf8, EachStepIsACharacterAnUnfinishedSequenceOrBytesToSkip) {
    struct Case {
        const char* name;
        std::string bytes;
        Utf8Step::Kind kind;
        size_t length;
        char32_t character;  // for a character
    } cases[] = {
        {"ASCII", "a", Utf8Step::Character, 1, U'a'},
        {"two bytes", "\xc3\xa9", Utf8Step::Character, 2, U'\u00e9'},
        {"three bytes", "\xe2\x96\x91", Utf8Step::Character, 3, U'\u2591'},
        {"four bytes", "\xf0\x9f\x98\x80", Utf8Step::Character, 4, U'\U0001F600'},
        {"only the first character", "\xc3\xa9z", Utf8Step::Character, 2, U'\u00e9'},
        {"the last character there is", "\xf4\x8f\xbf\xbf", Utf8Step::Character, 4, U'\U0010FFFF'},
        {"cut short by the end", "\xe2\x96", Utf8Step::Incomplete, 2, 0},
        {"a lead alone at the end", "\xf0", Utf8Step::Incomplete, 1, 0},
        {"a stray continuation byte", "\x80z", Utf8Step::Invalid, 1, 0},
        {"a lead that begins nothing", "\xc1\xa0", Utf8Step::Invalid, 1, 0},
        {"a lead past U+10FFFF", "\xf5\x80\x80\x80", Utf8Step::Invalid, 1, 0},
        {"broken by a byte that does not continue it", "\xe2\x96z", Utf8Step::Invalid, 2, 0},
        {"broken at once", "\xc3z", Utf8Step::Invalid, 1, 0},
        {"overlong", "\xe0\x80\xa0", Utf8Step::Invalid, 3, 0},
        {"a surrogate", "\xed\xa0\x80", Utf8Step::Invalid, 3, 0},
        {"past U+10FFFF", "\xf4\x90\x80\x80", Utf8Step::Invalid, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Step step = stepUtf8(c.bytes, 0);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.length, c.length);
        // The plain decoder takes characters only.
        char32_t character = 0;
        EXPECT_EQ(decodeUtf8(c.bytes, 0, character), c.kind == Utf8Step::Character ? c.length : 0);
        if (c.kind == Utf8Step::Character) {
            EXPECT_EQ(step.character, c.character);
            EXPECT_EQ(character, c.character);
            // Encoding the character gives its bytes back.
            std::string encoded;
            appendUtf8(encoded, c.character);
            EXPECT_EQ(encoded, c.bytes.substr(0, c.length));
        }
    }
}

}  // namespace
