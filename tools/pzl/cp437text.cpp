/*
 * Converts text between UTF-8 and code page 437 and words the messages about characters and bytes
 * that do not convert. Going to code page 437 can fail, and convertUtf8 then stops at the first
 * bad character and fills in `problem`. Going back cannot fail, since each byte has an entry in
 * cp437ToUnicode.
 */
#include "pzl/cp437text.h"

#include <array>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

std::string codePoint(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// The tab is tested first because it also lies below 0x20. Control characters are given by number
// only, as printing them could disturb the message.
std::string describeCharacter(char32_t c) {
    if (c == U'\t') return "a tab (U+0009)";
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return "control character " + codePoint(c);
    std::string text = "character '";
    appendUtf8(text, c);
    return text + "' (" + codePoint(c) + ")";
}

// Appends the bytes of `utf8` to `bytes`; false, with the problem, at the
// first character that cannot be converted.
bool convertUtf8(std::string_view utf8, std::string& bytes, std::string& problem) {
    size_t at = 0;
    while (at < utf8.size()) {
        char32_t character = 0;
        const size_t length = decodeUtf8(utf8, at, character);
        if (length == 0) {
            // `at` counts from 0 and the message from 1.
            problem = "invalid UTF-8 at byte " + std::to_string(at + 1) + " of the text";
            return false;
        }
        const int byte = unicodeToCp437(character);
        if (byte < 0) {
            problem = describeCharacter(character) + " has no code page 437 byte";
            return false;
        }
        // This byte has a glyph of its own, so an ordinary printable character can lead here.
        if (byte == '\n') {
            problem = describeCharacter(character) +
                      " is byte 10, the line feed, which would end the stored line";
            return false;
        }
        bytes += static_cast<char>(byte);
        at += length;
    }
    return true;
}

}  // namespace

bool utf8ToCp437(std::string_view utf8, std::string& bytes, std::string& problem) {
    bytes.clear();
    if (convertUtf8(utf8, bytes, problem)) return true;
    // Removes the part converted before the failure.
    bytes.clear();
    return false;
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) appendUtf8(text, cp437ToUnicode[static_cast<unsigned char>(byte)]);
    return text;
}

bool byteHasSourceCharacter(uint8_t byte) {
    // Built once, on the first call, by converting each byte to its character and back.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> writable{};
        for (size_t b = 0; b < writable.size(); ++b)
            writable[b] = b != '\n' && unicodeToCp437(cp437ToUnicode[b]) == static_cast<int>(b);
        return writable;
    }();
    return table[byte];
}

std::string describeByte(uint8_t byte) {
    char number[8];
    std::snprintf(number, sizeof number, "0x%02X", static_cast<unsigned>(byte));
    std::string glyph;
    appendUtf8(glyph, cp437ToUnicode[byte]);
    return "'" + glyph + "' (byte " + number + ")";
}
