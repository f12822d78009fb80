#pragma once
// The two ciphers of puzzle files. A capital at an even position of a stored
// line is deciphered with evenAlphabet, one at an odd position with
// oddAlphabet: the plain letter is the entry at (stored letter - 'A'). The
// game and the puzzle tool share these tables, so they must never change.

#include <cstdint>

extern const char evenAlphabet[26];
extern const char oddAlphabet[26];

// The plain capital for a stored capital at position p of its line.
char decipherLetter(char stored, int position);
// The stored capital for a plain capital at position p of its line.
char encipherLetter(char plain, int position);
