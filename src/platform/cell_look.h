#pragma once
// How one text-screen cell is shown on a terminal: its colour pair and
// attributes in each video mode, whether it is blank, and when two cells
// look alike. Pure and free of curses, so that every backend that shows the
// screen on a terminal asks the same rules, and the terminal backend only
// translates these answers into curses calls.

#include <cstdint>

#include "platform/palette.h"
#include "platform/screen.h"

// What the terminal offers for colour, and which palette is drawn.
enum class ColourScheme : uint8_t {
    None,     // no colour (or NO_COLOR): attributes only
    Eight,    // 8 colours, 64 pairs: a bright text colour is sent as bold
    Sixteen,  // the terminal's own 16 colours, 128 pairs: every text colour as itself
    Pc        // 256 colours, 128 pairs: the PC palette through entries 16..255
};

struct CellLook {
    int pair = 0;  // curses colour pair; 0 is light grey on black
    bool bold = false;
    bool reverse = false;
    bool blink = false;
    bool dim = false;
    bool underline = false;
    bool operator==(const CellLook&) const = default;
};

// The terminal colour (0..15) of a text-mode colour: text mode counts blue
// as 1 and red as 4, the terminal the other way round.
constexpr int terminalColour(int textColour) {
    int c = textColour & 15;
    return (c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

constexpr int pairsNeeded(ColourScheme scheme) {
    switch (scheme) {
    case ColourScheme::Sixteen:
    case ColourScheme::Pc: return 128;
    case ColourScheme::Eight: return 64;
    case ColourScheme::None: break;
    }
    return 0;
}

// The scheme to draw in, given TAVRINEL_COLORS, the colours and colour
// pairs of the description opened and whether the game runs inside GNU
// screen (STY set). Screen draws 256-colour codes as the nearest of the
// outer terminal's 8 colours whatever its own TERM says (the PC palette's
// brown comes out red): inside it the terminal's own 8 colours are drawn,
// unless the PC palette was asked for.
constexpr ColourScheme colourSchemeFor(ColourRequest request, int colours, int colourPairs, bool underScreen) {
    const bool pcAllowed = !underScreen || request == ColourRequest::Pc;
    if (pcAllowed && usePcPalette(request, colours) && colourPairs >= pairsNeeded(ColourScheme::Pc))
        return ColourScheme::Pc;
    if (!underScreen && colours >= 16 && colourPairs >= pairsNeeded(ColourScheme::Sixteen))
        return ColourScheme::Sixteen;
    if (colours >= 8 && colourPairs >= pairsNeeded(ColourScheme::Eight)) return ColourScheme::Eight;
    return ColourScheme::None;
}

// The pair number of text colour `text` on background 0..7. Pairs are
// text * 8 + background, except that light grey on black, the colour of
// pair 0, trades places with black on black.
constexpr int pairFor(int text, int background) {
    int pair = (text & 15) * 8 + (background & 7);
    if (pair == 7 * 8) return 0;
    if (pair == 0) return 7 * 8;
    return pair;
}

struct PairColours {
    int text = 7;        // terminal colour numbers, ready for init_pair
    int background = 0;
};

// The terminal colours to give pair 0..pairsNeeded(scheme)-1: the
// terminal's own colour numbers, or the PC palette's entries of 16..255.
constexpr PairColours pairColours(int pair, ColourScheme scheme) {
    int index = pair == 0 ? 7 * 8 : pair == 7 * 8 ? 0 : pair;
    if (scheme == ColourScheme::Pc) return {pcPaletteEntry(index / 8), pcPaletteEntry(index % 8)};
    return {terminalColour(index / 8), terminalColour(index % 8)};
}

// The background a cell shows in colour: its own, except that yellow and
// white text on light grey stand on black in the terminal's own colours.
// There the terminal's colour 7 may be as light as white (xterm's #E5E5E5),
// so that those two would vanish into it; on black they read, and unlike
// the dark text of the same bar. The PC palette's grey is dark enough.
constexpr int shownBackground(uint8_t attribute, ColourScheme scheme) {
    int text = attribute & 15;
    int background = (attribute >> 4) & 7;
    bool ownColours = scheme == ColourScheme::Eight || scheme == ColourScheme::Sixteen;
    if (ownColours && background == 7 && (text == 14 || text == 15)) return 0;
    return background;
}

// A cell whose text colour is its background shows no glyph in colour (the
// expert level's locked vowels, black on black): it is drawn as a blank in
// every mode, so that no mode shows what colour hides.
constexpr bool hiddenText(uint8_t attribute) { return (attribute & 15) == ((attribute >> 4) & 7); }

// Red text on a light background: on the menu bar a command's key, on the
// options screen the choice in force.
constexpr bool marksKey(uint8_t attribute) { return (attribute & 15) == 4 && (attribute & 0x20) != 0; }

// The look of a cell with text-mode attribute `attribute` (bits 0-3 text
// colour, 4-6 background, 7 blink).
//
// VideoColour on a colour terminal shows the colours (on the background
// shownBackground gives). The black-and-white and monochrome modes, and any
// mode without colour, show attributes only:
// - text colours 9..15 (the bright ones) are bold; dark grey 8 is dim where
//   the terminal has dim (hasDim) and underlined where it has not, so that
//   bright, ordinary and dark text (a letter not yet guessed, a hit and a
//   miss) are three looks;
// - the light backgrounds, those with a green component (green 2, cyan 3,
//   brown 6, light grey 7), are reverse video; black, blue, red and magenta
//   are not. So the grey bars, the cyan play area and the brown boxes stand
//   apart from the dark ones, as their colours do;
// - red text on a light background, the mark of a key on the menu bar and
//   of the choice in force on the options screen, stands in the other video
//   (not reversed) and is underlined (bold where the terminal has no
//   underline, hasUnderline), so that it is neither the black text beside
//   it nor the bold white.
// Blink is blink in every mode.
constexpr CellLook cellLook(uint8_t attribute, VideoMode videoMode, ColourScheme scheme, bool hasDim = true,
                            bool hasUnderline = true) {
    int text = attribute & 15;
    int background = (attribute >> 4) & 7;
    CellLook look;
    look.blink = (attribute & 0x80) != 0;
    if (videoMode == VideoBlackAndWhite || videoMode == VideoMonochrome || scheme == ColourScheme::None) {
        look.bold = text >= 9;
        look.dim = text == 8 && hasDim;
        look.underline = text == 8 && !hasDim;
        look.reverse = (background & 2) != 0;
        if (marksKey(attribute)) {
            look.reverse = false;
            look.underline = hasUnderline;
            look.bold = !hasUnderline;
        }
        return look;
    }
    background = shownBackground(attribute, scheme);
    if (scheme == ColourScheme::Eight) {
        look.pair = pairFor(text & 7, background);
        look.bold = (text & 8) != 0;
    } else {
        look.pair = pairFor(text, background);
    }
    return look;
}

// Bytes whose glyph is empty: they show only their background.
constexpr bool isBlankGlyph(uint8_t byte) { return byte == 0 || byte == ' ' || byte == 255; }

// True when the cell is drawn as a blank: its glyph is empty or its text
// hidden (hiddenText). An output writes a blank for it.
constexpr bool showsBlank(uint8_t ch, uint8_t attribute) { return isBlankGlyph(ch) || hiddenText(attribute); }

// The look of a whole cell: as cellLook, but a blank is never underlined (a
// run of blanks in dark grey would show as one line and join the words of a
// masked clue), and a red blank on a light background (between the words
// of the menu bar) is no mark: it stays in the video of its bar.
constexpr CellLook glyphLook(uint8_t ch, uint8_t attribute, VideoMode videoMode, ColourScheme scheme,
                             bool hasDim = true, bool hasUnderline = true) {
    CellLook look = cellLook(attribute, videoMode, scheme, hasDim, hasUnderline);
    if (!showsBlank(ch, attribute)) return look;
    look.underline = false;
    const bool colour = videoMode == VideoColour && scheme != ColourScheme::None;
    if (!colour && marksKey(attribute)) {
        look.reverse = true;
        look.bold = false;
    }
    return look;
}

// True when two cells look alike on the terminal, so that one need not be
// sent over the other: equal cells, or two blanks that show the same. In
// colour a blank shows only its background. Without colour a blank shows
// whether it is reversed, and a reversed one also shows its bold, dim and
// blink, which then fall on what stands as its background.
constexpr bool looksAlike(uint8_t charA, uint8_t attrA, uint8_t charB, uint8_t attrB, VideoMode videoMode,
                          ColourScheme scheme, bool hasDim = true, bool hasUnderline = true) {
    if (charA == charB && attrA == attrB) return true;
    if (!showsBlank(charA, attrA) || !showsBlank(charB, attrB)) return false;
    if (videoMode == VideoColour && scheme != ColourScheme::None)
        return shownBackground(attrA, scheme) == shownBackground(attrB, scheme);
    CellLook a = glyphLook(charA, attrA, videoMode, scheme, hasDim, hasUnderline);
    CellLook b = glyphLook(charB, attrB, videoMode, scheme, hasDim, hasUnderline);
    if (a.reverse != b.reverse) return false;
    return !a.reverse || (a.bold == b.bold && a.dim == b.dim && a.blink == b.blink);
}
