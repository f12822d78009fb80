#pragma once
// Names from outside the game (file and folder names, TERM) as it prints
// them on the terminal outside its screen, in its messages at the end: a
// control byte there would be obeyed by the terminal.

#include <string>
#include <string_view>

// `name` with every control character escaped, each of its bytes as \xNN
// (lower-case hex), and a backslash as \\ so that an escape is never
// mistaken for the name's own text. Controls are C0 (bytes 0 to 31), DEL
// (127) and C1. Where the terminal reads UTF-8 (`utf8`), C1 is the
// characters U+0080 to U+009F and any byte 0x80 to 0x9F that is part of no
// valid character, and every other valid character stays as it is ("Zoë").
// Elsewhere each byte is a character of its own, and 0x80 to 0x9F are all C1.
std::string printableName(std::string_view name, bool utf8);

// Whether the terminal reads text as UTF-8: the character type of the locale
// the environment names (LC_ALL, LC_CTYPE, LANG), which the terminal backend
// takes as its own, whether or not the program has set its locale yet.
bool environmentTextIsUtf8();

// printableName for the terminal the environment describes.
std::string printableName(std::string_view name);
