#pragma once
// Text between UTF-8 (puzzle sources) and code page 437 (puzzle files).

#include <cstdint>
#include <string>
#include <string_view>

// Converts UTF-8 text to code page 437 bytes. Fails, with `problem` naming
// the first character at fault, on invalid UTF-8, on a character that code
// page 437 lacks (control characters and tabs among them) and on the one
// that maps to byte 10, the line feed that ends a stored line; `bytes`
// is left empty then.
bool utf8ToCp437(std::string_view utf8, std::string& bytes, std::string& problem);

// The UTF-8 text of code page 437 bytes, each shown as its screen glyph.
std::string cp437ToUtf8(std::string_view bytes);

// True when `byte` can stand in a source: its glyph converts back to the
// same byte, and it is not the line feed. Byte 0 shows as a blank and would
// come back as byte 32.
bool byteHasSourceCharacter(uint8_t byte);

// How a message names a byte of a puzzle file: "'é' (byte 0x82)".
std::string describeByte(uint8_t byte);
