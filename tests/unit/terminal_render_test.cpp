#include "platform/terminal_render.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The two numberings swap the lowest bit with the third and keep the bright bit. Colour 1 (001)
// becomes 4 (100), and 11 (1011) becomes 14 (1110), while 2, 5 and 7 stay as they are.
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

// Every text colour on every background has a pair of its own, within the
// pairs set up, and the pair shows exactly those colours; pair 0 needs no
// set-up because it is the default light grey on black.
TEST(TerminalRenderTest, EveryColourCombinationHasItsOwnPair) {
    std::set<int> used;
    for (int text = 0; text < 16; ++text) {
        for (int background = 0; background < 8; ++background) {
            SCOPED_TRACE(std::to_string(text) + " on " + std::to_string(background));
            int pair = pairFor(text, background);
            EXPECT_GE(pair, 0);
            EXPECT_LT(pair, pairsNeeded(ColourScheme::Sixteen));
            // Dark text must fit in the smaller set of pairs too, because an eight-colour terminal
            // uses the same numbering and has only those pairs.
            if (text < 8) {
                EXPECT_LT(pair, pairsNeeded(ColourScheme::Eight));
            }
            // insert reports false for a number already in the set, which is how a pair shared by
            // two combinations is noticed.
            EXPECT_TRUE(used.insert(pair).second) << "pair " << pair << " given twice";
            if (pair != 0) {
                PairColours colours = pairColours(pair);
                EXPECT_EQ(colours.text, terminalColour(text));
                EXPECT_EQ(colours.background, terminalColour(background));
            }
        }
    }
    EXPECT_EQ(pairFor(7, 0), 0);
}

// The low four bits of an attribute are the text colour, the next three the background, and the
// top bit is blink. So 0x8C is blinking text 12 on background 0. Where colours cannot be shown,
// the pair stays 0, a light background becomes reverse and bright text becomes bold.
TEST(TerminalRenderTest, CellLookPerVideoModeAndScheme) {
    struct Case {
        const char* name;
        uint8_t attribute;
        int videoMode;
        ColourScheme scheme;
        CellLook expected;  // pair, bold, reverse, blink
    };
    const ColourScheme S16 = ColourScheme::Sixteen, S8 = ColourScheme::Eight,
                       None = ColourScheme::None;
    // With eight colours, text 15 turns into text 7 with bold, so 0x1F uses the pair for 7 on 1.
    // In mode 7, backgrounds 2, 3 and 6 are reversed and 1, 4 and 5 are not. Text 8 stays plain
    // there although its bright bit is set.
    const Case cases[] = {
        {"normal grey on black", 0x07, 3, S16, {0, false, false, false}},
        {"white on blue", 0x1F, 3, S16, {pairFor(15, 1), false, false, false}},
        {"blinking light red", 0x8C, 3, S16, {pairFor(12, 0), false, false, true}},
        {"background above 7 is not a thing", 0x70, 3, S16, {pairFor(0, 7), false, false, false}},
        {"8 colours: bright text as bold", 0x1F, 3, S8, {pairFor(7, 1), true, false, false}},
        {"8 colours: yellow is bold brown", 0x0E, 3, S8, {pairFor(6, 0), true, false, false}},
        {"8 colours: dark text stays plain", 0x34, 3, S8, {pairFor(4, 3), false, false, false}},
        {"black and white: bright as bold", 0x0F, 2, S16, {0, true, false, false}},
        {"black and white: grey bar reversed", 0x70, 2, S16, {0, false, true, false}},
        {"mono: cyan is light", 0x38, 7, S16, {0, false, true, false}},
        {"mono: green is light", 0x2E, 7, S16, {0, true, true, false}},
        {"mono: brown is light", 0x6F, 7, S16, {0, true, true, false}},
        {"mono: blue is dark", 0x1E, 7, S16, {0, true, false, false}},
        {"mono: red and magenta are dark", 0x4F, 7, S16, {0, true, false, false}},
        {"mono: magenta is dark", 0x50, 7, S16, {0, false, false, false}},
        {"mono: dark grey is plain", 0x08, 7, S16, {0, false, false, false}},
        {"mono: blink kept", 0x8C, 7, S16, {0, true, false, true}},
        {"no colour on the terminal, mode 3", 0x70, 3, None, {0, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellLook look = cellLook(c.attribute, c.videoMode, c.scheme);
        EXPECT_EQ(look.pair, c.expected.pair);
        EXPECT_EQ(look.bold, c.expected.bold);
        EXPECT_EQ(look.reverse, c.expected.reverse);
        EXPECT_EQ(look.blink, c.expected.blink);
    }
}

// A cell need not be sent again when the terminal would show it the same.
TEST(TerminalRenderTest, BlanksLookAlikeWhenOnlyWhatTheyCannotShowDiffers) {
    const auto S16 = ColourScheme::Sixteen;
    const auto None = ColourScheme::None;
    struct Case {
        const char* what;
        uint8_t charA, attrA, charB, attrB;
        int videoMode;
        ColourScheme scheme;
        bool alike;
    } cases[] = {
        {"equal cells", 'A', 0x1F, 'A', 0x1F, 3, S16, true},
        {"a letter in another colour", 'A', 0x1F, 'A', 0x1E, 3, S16, false},
        {"blanks, text colour differs", ' ', 0x0E, ' ', 0x07, 3, S16, true},
        {"blanks, blink differs", ' ', 0x87, ' ', 0x07, 3, S16, true},
        {"blanks, background differs", ' ', 0x07, ' ', 0x17, 3, S16, false},
        {"zero byte and blank alike", 0, 0x30, ' ', 0x3F, 3, S16, true},
        {"blank and a letter", ' ', 0x07, 'x', 0x07, 3, S16, false},
        {"no colour: both not reversed", ' ', 0x17, ' ', 0x40, 3, None, true},
        {"no colour: reversed or not", ' ', 0x07, ' ', 0x70, 3, None, false},
        {"black and white: grey and cyan both reversed", ' ', 0x70, ' ', 0x3F, 2, S16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(looksAlike(c.charA, c.attrA, c.charB, c.attrB, c.videoMode, c.scheme), c.alike);
    }
}

// acs is the letter for the terminal's alternate character set, or 0 where there is none; ascii is
// the plain substitute. Different bytes may share one: 201 and 218 both give l and a plus sign.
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
    // Each byte needs a printable substitute, or a control character could reach the terminal. The
    // counter is an int because an eight-bit one would wrap from 255 to 0 and never end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        char ascii = glyphStandIn(static_cast<uint8_t>(byte)).ascii;
        EXPECT_TRUE(ascii >= 32 && ascii <= 126);
    }
}

}  // namespace
