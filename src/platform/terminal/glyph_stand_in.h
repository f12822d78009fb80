#pragma once
// The stand-in for a glyph where the terminal's locale cannot show Unicode:
// a line-drawing character of the curses alternate character set, or an
// ASCII letter. Pure, so that the table is tested as it stands.

#include <cstdint>

// Where the locale is not UTF-8: the line-drawing character (the curses
// alternate character set letter, 0 for none) and the ASCII stand-in of a
// code page 437 byte. Double lines become single ones.
struct GlyphStandIn {
    char acs = 0;
    char ascii = ' ';
};

constexpr GlyphStandIn glyphStandIn(uint8_t byte) {
    // ASCII stand-ins for 0..31, then 127..255 (one character each).
    constexpr char low[] = " oov***.#o#oodd*><|!PS-|^v><L-^v";
    constexpr char high[] =
        "^"                                   // 127
        "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"    // 128..159
        "aiounNao?--24!<>"                    // 160..175
        "###|++++++|+++++++++-++++++++=++"    // 176..207
        "+++++++++++#####"                    // 208..223
        "aBGpSsutFOOd8fen=+><()/~o..vn2# ";   // 224..255
    // Line-drawing letters for 176..223, 0 where there is none.
    constexpr char boxes[] =
        "aaaxuuukkuxkjjjk"  // 176..191
        "mvwtqnttmlvwtqnv"  // 192..207
        "vwwmmllnnjl00000"; // 208..223
    static_assert(sizeof(low) == 32 + 1 && sizeof(high) == 129 + 1 && sizeof(boxes) == 48 + 1);
    GlyphStandIn g;
    if (byte >= 32 && byte < 127) {
        g.ascii = static_cast<char>(byte);
        return g;
    }
    if (byte < 32) {
        g.ascii = low[byte];
        switch (byte) {
        case 4: g.acs = '`'; break;   // diamond
        case 7: g.acs = '~'; break;   // bullet
        case 16: case 26: g.acs = '+'; break;  // right arrow
        case 17: case 27: g.acs = ','; break;  // left arrow
        case 24: case 30: g.acs = '-'; break;  // up arrow
        case 25: case 31: g.acs = '.'; break;  // down arrow
        default: break;
        }
        return g;
    }
    g.ascii = high[byte - 127];
    if (byte >= 176 && byte <= 223) g.acs = boxes[byte - 176];
    switch (byte) {
    case 156: g.acs = '}'; break;  // pound sign
    case 227: g.acs = '{'; break;  // pi
    case 241: g.acs = 'g'; break;  // plus-minus
    case 242: g.acs = 'z'; break;  // greater or equal
    case 243: g.acs = 'y'; break;  // less or equal
    case 248: g.acs = 'f'; break;  // degree
    case 249: case 250: g.acs = '~'; break;  // bullets
    case 254: g.acs = '0'; break;  // square
    default: break;
    }
    return g;
}
