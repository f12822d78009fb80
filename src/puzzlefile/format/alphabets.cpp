/*
 * Translates single capitals both ways, with the table chosen by the parity of the position; other
 * characters pass unchanged. Stored 'A' is 'Q' at position 0 but 'H' at position 1.
 */
#include "puzzlefile/format/alphabets.h"

const char evenAlphabet[26] = {'Q', 'M', 'Z', 'T', 'A', 'K', 'W', 'E', 'R', 'C', 'Y', 'L', 'B',
                               'U', 'X', 'G', 'O', 'J', 'V', 'N', 'H', 'S', 'I', 'F', 'P', 'D'};
const char oddAlphabet[26] = {'H', 'X', 'C', 'O', 'V', 'J', 'S', 'B', 'Y', 'N', 'E', 'U', 'Q',
                              'A', 'G', 'L', 'D', 'I', 'W', 'M', 'P', 'T', 'F', 'K', 'R', 'Z'};

char decipherLetter(char stored, int position) {
    if (stored < 'A' || stored > 'Z') return stored;
    return (position % 2 == 0 ? evenAlphabet : oddAlphabet)[stored - 'A'];
}

char encipherLetter(char plain, int position) {
    if (plain < 'A' || plain > 'Z') return plain;
    const char* table = position % 2 == 0 ? evenAlphabet : oddAlphabet;
    // Searching the table inverts it. Each table holds all 26 capitals once, so exactly one index
    // matches.
    for (int i = 0; i < 26; ++i)
        if (table[i] == plain) return static_cast<char>('A' + i);
    return plain;
}
