#pragma once
// UTF-8 encoding and decoding of one Unicode character, shared by the game,
// the puzzle tool and the programs that read the terminal back (tests,
// benchmark).

#include <cstddef>
#include <string>
#include <string_view>

inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One step of decoding UTF-8: a whole character, a sequence the text ends
// inside of (more bytes may finish it), or bytes that are no character.
struct Utf8Step {
    enum Kind : unsigned char { Character, Incomplete, Invalid } kind = Invalid;
    size_t length = 0;       // Character: its bytes; Invalid: the bytes to skip
    char32_t character = 0;  // Character
};

// Decodes the character at `at` (before the end of `text`). Ill-formed, with
// the bytes to skip: a byte that begins no sequence (alone), a sequence cut
// by a byte that does not continue it (the bytes before that one), an
// overlong form, a surrogate or a value past U+10FFFF (the whole sequence).
inline Utf8Step stepUtf8(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        return {Utf8Step::Character, 1, lead};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return {Utf8Step::Invalid, 1, 0};
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) return {Utf8Step::Incomplete, text.size() - at, 0};
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {Utf8Step::Invalid, i, 0};
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {Utf8Step::Invalid, length, 0};
    return {Utf8Step::Character, length, value};
}

// Decodes the character at `at`; returns its length in bytes, or 0 for an
// ill-formed sequence (overlong forms, surrogates and values past U+10FFFF
// included, and a sequence cut short by the end of `text`).
inline size_t decodeUtf8(std::string_view text, size_t at, char32_t& character) {
    const Utf8Step step = stepUtf8(text, at);
    if (step.kind != Utf8Step::Character) return 0;
    character = step.character;
    return step.length;
}
