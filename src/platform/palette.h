#pragma once
// The colours of the text screen on a real terminal: the PC text palette,
// the entries of the fixed 256-colour palette that stand for it, and the
// choice between that palette and the terminal's own sixteen colours. Pure
// and free of curses, so that every rule is tested as it stands.

#include <cstdint>

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The sixteen text colours as the PC shows them, by text colour number.
constexpr Rgb PcPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The colour of entry 16..255 of the 256-colour palette: a 6x6x6 cube from
// 16 (index 16 + 36r + 6g + b, levels 0, 95, 135, 175, 215, 255), then a
// ramp of 24 greys from 232 (8 + 10k). Unlike entries 0..15, which follow
// the user's theme, these are the same in every common terminal.
constexpr Rgb fixedPaletteColour(int entry) {
    constexpr uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    if (entry >= 232) {
        uint8_t grey = static_cast<uint8_t>(8 + 10 * (entry - 232));
        return {grey, grey, grey};
    }
    int cube = entry - 16;
    return {levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]};
}

// The entry of 16..255 nearest to `colour` (squared distance; the first of
// equals).
constexpr int nearestFixedEntry(Rgb colour) {
    int best = 16;
    long bestDistance = -1;
    for (int entry = 16; entry < 256; ++entry) {
        Rgb c = fixedPaletteColour(entry);
        long dr = c.red - colour.red, dg = c.green - colour.green, db = c.blue - colour.blue;
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return best;
}

// The 256-colour entry that shows text colour 0..15.
constexpr int pcPaletteEntry(int textColour) { return nearestFixedEntry(PcPalette[textColour & 15]); }

// What TAVRINEL_COLORS asks for.
enum class ColourRequest : uint8_t {
    Auto,      // the PC palette where the terminal has 256 colours (unset, empty or unknown)
    Pc,        // the PC palette, through a 256-colour description if there is one
    Terminal   // the terminal's own colours, as its description says
};

// Case is ignored; nullptr (unset) and anything unknown mean Auto.
ColourRequest parseColourRequest(const char* value);

// What is known about the terminal before it is opened.
struct TerminalColours {
    int colours = 0;               // of TERM's own description
    bool provenWide = false;       // the environment shows a 256-colour terminal
                                   // (XTERM_VERSION, COLORTERM or VTE_VERSION set)
    bool wideVariantInstalled = false;  // TERM's 256-colour description exists
    bool underScreen = false;      // inside GNU screen (STY set), whose environment is the outer
                                   // terminal's and proves nothing
};

// Whether to open the screen with TERM's 256-colour description instead of
// its own: only over a description of fewer colours, when that description
// is installed, and when the environment proves the terminal takes 256
// colours (not inside GNU screen) or the PC palette was asked for.
bool openWideVariant(ColourRequest request, const TerminalColours& terminal);

// The name of TERM's 256-colour description ("xterm" gives
// "xterm-256color"), written into `out`; false when it does not fit.
bool wideVariantName(const char* term, char* out, int outSize);

// Whether the PC palette is drawn, given the colours of the description
// opened: where it has 256 colours, unless the terminal's own were asked for.
constexpr bool usePcPalette(ColourRequest request, int colours) {
    return colours >= 256 && request != ColourRequest::Terminal;
}
