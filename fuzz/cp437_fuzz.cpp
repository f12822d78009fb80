// Fuzzes the conversion of text from outside (UTF-8, or not) to code page
// 437 with every size of the output: it writes no byte beyond the size it is
// given and always ends the text with a zero. Valid UTF-8, told apart here
// by the table of well-formed sequences, becomes one byte a character: ASCII
// as it is, any other character as the byte that shows it, or '?' where no
// byte does. Any other text stays byte for byte. And a text of code page 437
// bytes written in UTF-8 comes back to the same bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The characters of `text` when it is well-formed UTF-8 (the shortest form
// of each, no surrogates, none above U+10FFFF); false when it is not.
bool decodeUtf8(const std::string& text, std::vector<char32_t>& characters) {
    struct Form {
        uint8_t leadFrom, leadTo, secondFrom, secondTo;
        int length;
    };
    static const Form forms[] = {
        {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            characters.push_back(b[i++]);
            continue;
        }
        const Form* form = nullptr;
        for (const Form& f : forms)
            if (b[i] >= f.leadFrom && b[i] <= f.leadTo) form = &f;
        if (form == nullptr || i + static_cast<size_t>(form->length) > n) return false;
        if (b[i + 1] < form->secondFrom || b[i + 1] > form->secondTo) return false;
        char32_t c = b[i] & (0xFF >> (form->length + 1));
        for (int k = 1; k < form->length; ++k) {
            const uint8_t next = b[i + static_cast<size_t>(k)];
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        characters.push_back(c);
        i += static_cast<size_t>(form->length);
    }
    return true;
}

bool anyByteShows(char32_t c) {
    for (int byte = 1; byte < 256; ++byte)
        if (cp437ToUnicode[byte] == c) return true;
    return false;
}

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The conversion into an output of exactly `outSize` bytes, so that the
// address sanitizer sees any byte written past it.
std::string convert(const std::string& text, int outSize) {
    if (outSize <= 0) {
        char untouched = 'x';
        cp437FromUtf8(text.c_str(), &untouched, outSize);
        check(untouched == 'x');
        return {};
    }
    std::vector<char> out(static_cast<size_t>(outSize));
    cp437FromUtf8(text.c_str(), out.data(), outSize);
    const size_t length = strnlen(out.data(), out.size());
    check(length < out.size());
    return std::string(out.data(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int outSize = in.ConsumeIntegralInRange<int>(-1, 300);
    std::string text = in.ConsumeRemainingBytesAsString();
    text.resize(std::strlen(text.c_str()));  // the text ends at a zero byte, as a C string does

    const std::string out = convert(text, outSize);
    const size_t room = outSize > 0 ? static_cast<size_t>(outSize - 1) : 0;
    std::vector<char32_t> characters;
    if (decodeUtf8(text, characters)) {
        check(out.size() == std::min(characters.size(), room));
        for (size_t k = 0; k < out.size(); ++k) {
            const char32_t c = characters[k];
            const auto byte = static_cast<uint8_t>(out[k]);
            if (c < 0x80)
                check(byte == c);
            else if (byte == '?')
                check(!anyByteShows(c));
            else
                check(cp437ToUnicode[byte] == c);
        }
    } else {
        check(out == text.substr(0, room));
    }

    // The text's bytes as code page 437, written in UTF-8, and back.
    std::string written;
    for (char byte : text) {
        const auto b = static_cast<uint8_t>(byte);
        written += b < 0x80 ? std::string(1, byte) : utf8Of(cp437ToUnicode[b]);
    }
    check(convert(written, static_cast<int>(text.size()) + 1) == text);
    return 0;
}
