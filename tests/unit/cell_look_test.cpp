#include "platform/cell_look.h"
#include "platform/terminal/glyph_stand_in.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr VideoMode Colour = VideoColour, BlackAndWhite = VideoBlackAndWhite, Mono = VideoMonochrome;

TEST(TerminalRenderTest, TextModeColoursBecomeTerminalColours) {
    struct Case {
        int textColour;
        int terminal;
    };
    const Case cases[] = {
        {0, 0},  {1, 4},  {2, 2},  {3, 6},  {4, 1},  {5, 5},  {6, 3},   {7, 7},
        {8, 8},  {9, 12}, {10, 10}, {11, 14}, {12, 9}, {13, 13}, {14, 11}, {15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textColour);
        EXPECT_EQ(terminalColour(c.textColour), c.terminal);
    }
}

// Each PC colour to the entry of the fixed 256-colour palette that stands
// for it: the 6x6x6 cube for the colours, the grey ramp for the two greys
// (#A8A8A8 and #585858 are nearer than the cube's #AFAFAF and #5F5F5F).
TEST(TerminalRenderTest, PcColoursBecomeTheirNearestFixedPaletteEntries) {
    const int expected[16] = {
        16,   // black #000000
        19,   // blue #0000AA: #0000AF
        34,   // green #00AA00: #00AF00
        37,   // cyan #00AAAA: #00AFAF
        124,  // red #AA0000: #AF0000
        127,  // magenta #AA00AA: #AF00AF
        130,  // brown #AA5500: #AF5F00
        248,  // light grey #AAAAAA: grey #A8A8A8
        240,  // dark grey #555555: grey #585858
        63,   // light blue #5555FF: #5F5FFF
        83,   // light green #55FF55: #5FFF5F
        87,   // light cyan #55FFFF: #5FFFFF
        203,  // light red #FF5555: #FF5F5F
        207,  // light magenta #FF55FF: #FF5FFF
        227,  // yellow #FFFF55: #FFFF5F
        231,  // white #FFFFFF
    };
    for (int colour = 0; colour < 16; ++colour) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(pcPaletteEntry(colour), expected[colour]);
    }
    // The entries' own colours, where the cube and the ramp begin and end.
    EXPECT_EQ(fixedPaletteColour(16), (Rgb{0, 0, 0}));
    EXPECT_EQ(fixedPaletteColour(130), (Rgb{175, 95, 0}));
    EXPECT_EQ(fixedPaletteColour(231), (Rgb{255, 255, 255}));
    EXPECT_EQ(fixedPaletteColour(232), (Rgb{8, 8, 8}));
    EXPECT_EQ(fixedPaletteColour(255), (Rgb{238, 238, 238}));
}

// Every text colour on every background has a pair of its own, within the
// pairs set up, and the pair shows exactly those colours, in the terminal's
// own numbers or in the PC palette's entries; pair 0 needs no set-up because
// it is the default light grey on black.
TEST(TerminalRenderTest, EveryColourCombinationHasItsOwnPair) {
    std::set<int> used;
    for (int text = 0; text < 16; ++text) {
        for (int background = 0; background < 8; ++background) {
            SCOPED_TRACE(std::to_string(text) + " on " + std::to_string(background));
            int pair = pairFor(text, background);
            EXPECT_GE(pair, 0);
            EXPECT_LT(pair, pairsNeeded(ColourScheme::Sixteen));
            EXPECT_LT(pair, pairsNeeded(ColourScheme::Pc));
            if (text < 8) {
                EXPECT_LT(pair, pairsNeeded(ColourScheme::Eight));
            }
            EXPECT_TRUE(used.insert(pair).second) << "pair " << pair << " given twice";
            PairColours own = pairColours(pair, ColourScheme::Sixteen);
            EXPECT_EQ(own.text, terminalColour(text));
            EXPECT_EQ(own.background, terminalColour(background));
            PairColours pc = pairColours(pair, ColourScheme::Pc);
            EXPECT_EQ(pc.text, pcPaletteEntry(text));
            EXPECT_EQ(pc.background, pcPaletteEntry(background));
        }
    }
    EXPECT_EQ(pairFor(7, 0), 0);
}

TEST(TerminalRenderTest, CellLookPerVideoModeAndScheme) {
    struct Case {
        const char* name;
        uint8_t attribute;
        VideoMode videoMode;
        ColourScheme scheme;
        bool hasDim;
        CellLook expected;  // pair, bold, reverse, blink, dim, underline
        bool hasUnderline = true;
    };
    const ColourScheme S16 = ColourScheme::Sixteen, S8 = ColourScheme::Eight, Pc = ColourScheme::Pc,
                       None = ColourScheme::None;
    const Case cases[] = {
        {"normal grey on black", 0x07, Colour, S16, true, {0, false, false, false}},
        {"white on blue", 0x1F, Colour, S16, true, {pairFor(15, 1), false, false, false}},
        {"blinking light red", 0x8C, Colour, S16, true, {pairFor(12, 0), false, false, true}},
        {"background above 7 is not a thing", 0x70, Colour, S16, true, {pairFor(0, 7), false, false, false}},
        {"PC palette: white on grey in its pair, not bold", 0x7F, Colour, Pc, true, {pairFor(15, 7), false, false, false}},
        {"PC palette: dark grey is a colour, not dim", 0x78, Colour, Pc, false, {pairFor(8, 7), false, false, false}},
        {"8 colours: bright text as bold", 0x1F, Colour, S8, true, {pairFor(7, 1), true, false, false}},
        {"8 colours: yellow is bold brown", 0x0E, Colour, S8, true, {pairFor(6, 0), true, false, false}},
        {"8 colours: dark text stays plain", 0x34, Colour, S8, true, {pairFor(4, 3), false, false, false}},
        {"black and white: bright as bold", 0x0F, BlackAndWhite, S16, true, {0, true, false, false}},
        {"black and white: grey bar reversed", 0x70, BlackAndWhite, S16, true, {0, false, true, false}},
        {"black and white: green is plain", 0x02, BlackAndWhite, Pc, true, {0, false, false, false}},
        {"black and white: dark grey is dim", 0x08, BlackAndWhite, Pc, true, {0, false, false, false, true, false}},
        {"black and white without dim: dark grey underlined", 0x08, BlackAndWhite, S16, false,
         {0, false, false, false, false, true}},
        {"mono: cyan is light", 0x38, Mono, S16, true, {0, false, true, false, true, false}},
        {"mono: green is light", 0x2E, Mono, S16, true, {0, true, true, false}},
        {"mono: brown is light", 0x6F, Mono, S16, true, {0, true, true, false}},
        {"mono: blue is dark", 0x1E, Mono, S16, true, {0, true, false, false}},
        {"mono: red and magenta are dark", 0x4F, Mono, S16, true, {0, true, false, false}},
        {"mono: magenta is dark", 0x50, Mono, S16, true, {0, false, false, false}},
        {"mono: dark grey on grey is dim and reversed", 0x78, Mono, S16, true, {0, false, true, false, true, false}},
        {"mono: blink kept", 0x8C, Mono, S16, true, {0, true, false, true}},
        {"no colour on the terminal, mode 3", 0x70, Colour, None, true, {0, false, true, false}},
        {"no colour, no dim: dark grey underlined", 0x38, Colour, None, false, {0, false, true, false, false, true}},
        // The terminal's own light grey may be as light as white: yellow and
        // white text on it stand on black; dark grey text stays on grey.
        {"16 colours: white on light grey stands on black", 0x7F, Colour, S16, true, {pairFor(15, 0), false, false, false}},
        {"16 colours: yellow on light grey stands on black", 0x7E, Colour, S16, true, {pairFor(14, 0), false, false, false}},
        {"16 colours: dark grey on light grey stays", 0x78, Colour, S16, true, {pairFor(8, 7), false, false, false}},
        {"16 colours: black on light grey stays", 0x70, Colour, S16, true, {pairFor(0, 7), false, false, false}},
        {"16 colours: white on cyan stays", 0x3F, Colour, S16, true, {pairFor(15, 3), false, false, false}},
        {"8 colours: white on light grey is bold light grey on black", 0x7F, Colour, S8, true, {0, true, false, false}},
        {"8 colours: yellow on light grey is bold brown on black", 0x7E, Colour, S8, true, {pairFor(6, 0), true, false, false}},
        {"8 colours: blinking white on light grey", 0xFF, Colour, S8, true, {0, true, false, true}},
        {"8 colours: dark grey on light grey stays bold black on grey", 0x78, Colour, S8, true, {pairFor(0, 7), true, false, false}},
        {"PC palette: yellow on grey stays", 0x7E, Colour, Pc, true, {pairFor(14, 7), false, false, false}},
        // Red on a light background marks a key (the menu bar) or the
        // choice in force (the options screen).
        {"black and white: a hot letter is not reversed, underlined", 0x74, BlackAndWhite, S16, true,
         {0, false, false, false, false, true}},
        {"black and white without underline: a hot letter is bold", 0x74, BlackAndWhite, S16, true,
         {0, true, false, false, false, false}, false},
        {"mono: the choice in force on cyan", 0x34, Mono, S16, false, {0, false, false, false, false, true}},
        {"no colour: red on brown", 0x64, Colour, None, true, {0, false, false, false, false, true}},
        {"black and white: red on black stays plain", 0x04, BlackAndWhite, S16, true, {0, false, false, false}},
        {"black and white: red on magenta stays plain", 0x54, BlackAndWhite, S16, true, {0, false, false, false}},
        {"black and white: light red on grey is bold and reversed", 0x7C, BlackAndWhite, S16, true, {0, true, true, false}},
        {"8 colours: red on grey is red", 0x74, Colour, S8, true, {pairFor(4, 7), false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellLook look = cellLook(c.attribute, c.videoMode, c.scheme, c.hasDim, c.hasUnderline);
        EXPECT_EQ(look.pair, c.expected.pair);
        EXPECT_EQ(look.bold, c.expected.bold);
        EXPECT_EQ(look.reverse, c.expected.reverse);
        EXPECT_EQ(look.blink, c.expected.blink);
        EXPECT_EQ(look.dim, c.expected.dim);
        EXPECT_EQ(look.underline, c.expected.underline);
    }
}

// In black and white the letters row shows three looks: a letter not yet
// guessed (white) bold, a hit (green) plain, a miss (dark grey) dim, or
// underlined where the terminal has no dim. Blanks are never underlined, or
// the blanks between the masked words would join them into one line.
TEST(TerminalRenderTest, BlackAndWhiteTellsUnguessedHitAndMissedLettersApart) {
    for (bool hasDim : {true, false}) {
        SCOPED_TRACE(hasDim ? "with dim" : "without dim");
        CellLook unguessed = glyphLook('A', 0x0F, BlackAndWhite, ColourScheme::Pc, hasDim);
        CellLook hit = glyphLook('B', 0x02, BlackAndWhite, ColourScheme::Pc, hasDim);
        CellLook miss = glyphLook('C', 0x08, BlackAndWhite, ColourScheme::Pc, hasDim);
        EXPECT_NE(unguessed, hit);
        EXPECT_NE(hit, miss);
        EXPECT_NE(unguessed, miss);
        EXPECT_EQ(miss.dim, hasDim);
        EXPECT_EQ(miss.underline, !hasDim);
        EXPECT_FALSE(glyphLook(' ', 0x38, BlackAndWhite, ColourScheme::Pc, hasDim).underline);
        EXPECT_EQ(glyphLook('_', 0x38, BlackAndWhite, ColourScheme::Pc, hasDim).underline, !hasDim);
    }
}

// Without colour every distinction the colour screen makes is kept: a
// locked vowel (black on black) is no found letter, a hot letter of the menu
// bar (red on grey) is not its black tail, and the choice in force on the
// options screen (red on cyan) is neither bold white nor plain black.
TEST(TerminalRenderTest, BlackAndWhiteKeepsEveryDistinctionOfTheColourScreen) {
    struct Cells {
        const char* what;
        uint8_t chA, attrA, chB, attrB;
    };
    const Cells distinct[] = {
        {"a locked vowel and a found letter", 'E', 0x00, 'E', 0x02},
        {"a locked vowel and a missed letter", 'E', 0x00, 'E', 0x08},
        {"a locked vowel and a letter not yet guessed", 'E', 0x00, 'E', 0x0F},
        {"a hot letter and its black tail", 'Q', 0x74, 'u', 0x70},
        {"the hot letter of Help and its tail", 'H', 0x74, 'e', 0x70},
        {"the choice in force and another choice", '1', 0x34, '2', 0x3F},
        {"the choice in force and the label beside it", 'B', 0x34, 'e', 0x3F},
        {"the choice in force and black text on cyan", 'B', 0x34, 'B', 0x30},
    };
    const VideoMode modes[] = {BlackAndWhite, Mono, Colour};
    for (VideoMode mode : modes)
        for (bool hasDim : {true, false})
            for (bool hasUnderline : {true, false}) {
                // Colour mode on a terminal without colour: attributes only.
                const ColourScheme scheme = mode == Colour ? ColourScheme::None : ColourScheme::Pc;
                for (const Cells& c : distinct) {
                    SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode) +
                                 (hasDim ? "" : ", no dim") + (hasUnderline ? "" : ", no underline"));
                    CellLook a = glyphLook(c.chA, c.attrA, mode, scheme, hasDim, hasUnderline);
                    CellLook b = glyphLook(c.chB, c.attrB, mode, scheme, hasDim, hasUnderline);
                    bool blankA = showsBlank(c.chA, c.attrA), blankB = showsBlank(c.chB, c.attrB);
                    EXPECT_TRUE(a != b || blankA != blankB);
                }
            }
    // A locked vowel is a blank in every mode and scheme, colour too.
    for (VideoMode mode : modes) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(showsBlank('A', 0x00));
        EXPECT_TRUE(looksAlike('A', 0x00, ' ', 0x00, mode, ColourScheme::Sixteen));
        EXPECT_FALSE(showsBlank('A', 0x02));
    }
}

// The scheme drawn: the PC palette where 256 colours reach the game, else
// the terminal's own 16 or 8; inside GNU screen its 8, whatever TERM says,
// unless the PC palette was asked for.
TEST(TerminalRenderTest, TheColourSchemeByColoursPairsAndScreen) {
    struct Case {
        const char* what;
        ColourRequest request;
        int colours, pairs;
        bool underScreen;
        ColourScheme expected;
    };
    const ColourRequest Auto = ColourRequest::Auto, Own = ColourRequest::Terminal, AskedPc = ColourRequest::Pc;
    const Case cases[] = {
        {"xterm-256color", Auto, 256, 65536, false, ColourScheme::Pc},
        {"xterm-256color, the terminal's own colours", Own, 256, 65536, false, ColourScheme::Sixteen},
        {"16 colours", Auto, 16, 256, false, ColourScheme::Sixteen},
        {"TERM=linux", Auto, 8, 64, false, ColourScheme::Eight},
        {"too few pairs for 16", Auto, 256, 64, false, ColourScheme::Eight},
        {"vt100", Auto, 0, 0, false, ColourScheme::None},
        {"screen-256color inside screen", Auto, 256, 65536, true, ColourScheme::Eight},
        {"screen-256color inside screen, own colours", Own, 256, 65536, true, ColourScheme::Eight},
        {"screen-256color inside screen, asked for the PC palette", AskedPc, 256, 65536, true, ColourScheme::Pc},
        {"a 16-colour description inside screen", Auto, 16, 256, true, ColourScheme::Eight},
        {"TERM=screen inside screen", Auto, 8, 64, true, ColourScheme::Eight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<int>(colourSchemeFor(c.request, c.colours, c.pairs, c.underScreen)),
                  static_cast<int>(c.expected));
    }
}

// A cell need not be sent again when the terminal would show it the same.
TEST(TerminalRenderTest, BlanksLookAlikeWhenOnlyWhatTheyCannotShowDiffers) {
    const auto S16 = ColourScheme::Sixteen;
    const auto None = ColourScheme::None;
    struct Case {
        const char* what;
        uint8_t charA, attrA, charB, attrB;
        VideoMode videoMode;
        ColourScheme scheme;
        bool alike;
        bool hasDim = true;
    } cases[] = {
        {"equal cells", 'A', 0x1F, 'A', 0x1F, Colour, S16, true},
        {"a letter in another colour", 'A', 0x1F, 'A', 0x1E, Colour, S16, false},
        {"blanks, text colour differs", ' ', 0x0E, ' ', 0x07, Colour, S16, true},
        {"blanks, blink differs", ' ', 0x87, ' ', 0x07, Colour, S16, true},
        {"blanks, background differs", ' ', 0x07, ' ', 0x17, Colour, S16, false},
        {"zero byte and blank alike", 0, 0x30, ' ', 0x3F, Colour, S16, true},
        {"blank and a letter", ' ', 0x07, 'x', 0x07, Colour, S16, false},
        {"no colour: both not reversed", ' ', 0x17, ' ', 0x40, Colour, None, true},
        {"no colour: reversed or not", ' ', 0x07, ' ', 0x70, Colour, None, false},
        {"black and white: grey and cyan, both plain reversed", ' ', 0x70, ' ', 0x37, BlackAndWhite, S16, true},
        // A reversed blank shows its bold and dim on what stands as its background.
        {"black and white: a bold reversed blank over a plain one", ' ', 0x6F, ' ', 0x30, BlackAndWhite, S16, false},
        {"black and white: a dim reversed blank over a plain one", ' ', 0x38, ' ', 0x30, BlackAndWhite, S16, false},
        {"black and white: a blinking reversed blank", ' ', 0xB0, ' ', 0x30, BlackAndWhite, S16, false},
        {"black and white: bold on a plain blank shows nothing", ' ', 0x0F, ' ', 0x07, BlackAndWhite, S16, true},
        {"without dim dark grey is underlined, but never on a blank", ' ', 0x08, ' ', 0x07, Mono, S16, true, false},
        {"PC palette: blanks, text colour differs", ' ', 0x3E, ' ', 0x38, Colour, ColourScheme::Pc, true},
        {"own colours: a blank of the white line on grey stands on black", ' ', 0x7F, ' ', 0x78, Colour, S16, false},
        {"own colours: that blank and a black one", ' ', 0x7F, ' ', 0x07, Colour, S16, true},
        {"8 colours: a blank of the yellow title on grey", ' ', 0x7E, ' ', 0x70, Colour, ColourScheme::Eight, false},
        {"PC palette: white and dark grey blanks on grey", ' ', 0x7F, ' ', 0x78, Colour, ColourScheme::Pc, true},
        {"a hidden letter is a blank", 'E', 0x00, ' ', 0x00, Colour, S16, true},
        {"black and white: a hidden letter is a blank", 'E', 0x00, ' ', 0x07, BlackAndWhite, S16, true},
        {"black and white: a hidden letter is no letter", 'E', 0x00, 'E', 0x07, BlackAndWhite, S16, false},
        {"black and white: a red blank between menu words is its bar", ' ', 0x74, ' ', 0x70, BlackAndWhite, S16, true},
        {"black and white: a red letter on grey is no blank", 'Q', 0x74, ' ', 0x70, BlackAndWhite, S16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(looksAlike(c.charA, c.attrA, c.charB, c.attrB, c.videoMode, c.scheme, c.hasDim), c.alike);
    }
}

TEST(TerminalRenderTest, GlyphStandInsWithoutUtf8) {
    struct Case {
        int byte;
        char acs;
        char ascii;
    };
    const Case cases[] = {
        {'A', 0, 'A'},   {' ', 0, ' '},   {'~', 0, '~'},   {0, 0, ' '},     {255, 0, ' '},
        {201, 'l', '+'}, {187, 'k', '+'}, {200, 'm', '+'}, {188, 'j', '+'}, {205, 'q', '='},
        {186, 'x', '|'}, {196, 'q', '-'}, {179, 'x', '|'}, {206, 'n', '+'}, {204, 't', '+'},
        {185, 'u', '+'}, {202, 'v', '+'}, {203, 'w', '+'}, {218, 'l', '+'}, {217, 'j', '+'},
        {176, 'a', '#'}, {219, '0', '#'}, {130, 0, 'e'},   {154, 0, 'U'},   {165, 0, 'N'},
        {156, '}', 'L'}, {16, '+', '>'},  {17, ',', '<'},  {241, 'g', '+'}, {248, 'f', 'o'},
        {227, '{', 'p'}, {127, 0, '^'},   {225, 0, 'B'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        GlyphStandIn g = glyphStandIn(static_cast<uint8_t>(c.byte));
        EXPECT_EQ(g.acs, c.acs);
        EXPECT_EQ(g.ascii, c.ascii);
    }
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        char ascii = glyphStandIn(static_cast<uint8_t>(byte)).ascii;
        EXPECT_TRUE(ascii >= 32 && ascii <= 126);
    }
}

}  // namespace
