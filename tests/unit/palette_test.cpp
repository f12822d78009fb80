// The choice between the PC palette and the terminal's own colours, and of
// the description the screen is opened with, by what TERM's description
// says, what the environment shows and what TAVRINEL_COLORS asks for.

#include <gtest/gtest.h>

#include <string>

#include "platform/palette.h"

namespace {

TEST(PaletteChoice, ThePcPaletteWhereTheTerminalTakes256Colours) {
    struct Case {
        const char* what;
        const char* request;  // TAVRINEL_COLORS, nullptr when unset
        int colours;          // of TERM's description
        bool provenWide;      // XTERM_VERSION, COLORTERM or VTE_VERSION set
        bool wideInstalled;   // TERM's 256-colour description is there
        bool opensWide;
        bool pcPalette;
        bool underScreen = false;  // STY set: the environment is the outer terminal's
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, 256, false, false, false, true},
        {"xterm-256color, asked for the PC palette", "pc", 256, false, false, false, true},
        {"xterm-256color, asked for its own colours", "terminal", 256, true, false, false, false},
        {"xterm-256color, an unknown request", "rainbow", 256, false, false, false, true},
        {"stock xterm: TERM=xterm and XTERM_VERSION", nullptr, 8, true, true, true, true},
        {"TERM=xterm, nothing proves more", nullptr, 8, false, true, false, false},
        {"TERM=xterm, asked for the PC palette", "PC", 8, false, true, true, true},
        {"TERM=xterm and XTERM_VERSION, asked for its own colours", "Terminal", 8, true, true, false, false},
        {"TERM=xterm and XTERM_VERSION, no 256-colour description", nullptr, 8, true, false, false, false},
        {"asked for the PC palette, no 256-colour description", "pc", 8, false, false, false, false},
        {"16 colours, proven wide", "", 16, true, true, true, true},
        {"16 colours", nullptr, 16, false, true, false, false},
        {"88 colours stay the terminal's", nullptr, 88, false, false, false, false},
        {"vt100: no colour", nullptr, 0, false, false, false, false},
        {"TERM=screen inside GNU screen in xterm: XTERM_VERSION is the outer terminal's", nullptr, 8, true, true,
         false, false, true},
        {"TERM=screen inside GNU screen, asked for the PC palette", "pc", 8, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", TAVRINEL_COLORS=" + (c.request ? c.request : "(unset)"));
        ColourRequest request = parseColourRequest(c.request);
        TerminalColours terminal{c.colours, c.provenWide, c.wideInstalled, c.underScreen};
        bool wide = openWideVariant(request, terminal);
        EXPECT_EQ(wide, c.opensWide);
        EXPECT_EQ(usePcPalette(request, wide ? 256 : c.colours), c.pcPalette);
    }
}

TEST(PaletteChoice, TheWideDescriptionIsNamedAfterTerm) {
    char name[32];
    ASSERT_TRUE(wideVariantName("xterm", name, sizeof name));
    EXPECT_STREQ(name, "xterm-256color");
    ASSERT_TRUE(wideVariantName("screen", name, sizeof name));
    EXPECT_STREQ(name, "screen-256color");
    EXPECT_FALSE(wideVariantName("a-terminal-name-too-long-to-fit", name, sizeof name));
}

}  // namespace
