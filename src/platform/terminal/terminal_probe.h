#pragma once
// Whether the terminal named by TERM can run the full-screen game, and how
// many colours its description gives. Kept apart from the backend because
// the terminfo header defines macros (bell, lines, columns) that would
// clash with ordinary names there.

enum class TerminalFitness {
    Usable,
    Unknown,             // no terminfo entry for it
    NoCursorAddressing   // known, but it cannot place the cursor
};

struct TerminalProbe {
    TerminalFitness fitness = TerminalFitness::Unknown;
    int colours = 0;  // the description's "colors", 0 when it has none
};

// Reads the terminfo entry of `term` without writing anything to the
// terminal or changing its modes.
TerminalProbe probeTerminal(const char* term);
