#pragma once
// Code page 437: the glyph of every byte of the text screen, and the way
// back from a Unicode character to its byte.

#include <cstdint>

// The Unicode character shown for each byte. Byte 0 shows as a blank and
// byte 255 as the no-break space, both one empty column; bytes 1..31 and 127
// have their picture glyphs (16 is U+25BA).
extern const char32_t cp437ToUnicode[256];

// The byte whose glyph is `character`, or -1 when code page 437 has none.
// ASCII 32..126 map to themselves; U+0020 gives 32, never 0; U+00A0 gives 255.
int unicodeToCp437(char32_t character);

// Text from outside the game (the command line, file names) as code page
// 437 bytes. When `text` is valid UTF-8, each character of two bytes or more
// becomes its code page 437 byte, or '?' where code page 437 has none; ASCII
// stays as it is. Text that is not UTF-8 is taken byte for byte. At most
// outSize - 1 bytes are written, then a zero.
void cp437FromUtf8(const char* text, char* out, int outSize);
