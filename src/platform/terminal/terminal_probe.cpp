/*
 * Loads one terminfo entry, reads cursor addressing and the colour count from it, then frees it,
 * leaving no current terminal behind.
 */
#include "platform/terminal/terminal_probe.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

TerminalProbe probeTerminal(const char* term) {
    TerminalProbe probe;
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) return probe;
    const char* cup = tigetstr("cup");
    bool canAddress = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    int colours = tigetnum("colors");
    // tigetnum gives a negative number for a missing capability, stored here as 0.
    probe.colours = colours > 0 ? colours : 0;
    probe.fitness = canAddress ? TerminalFitness::Usable : TerminalFitness::NoCursorAddressing;
    TERMINAL* probed = cur_term;
    set_curterm(nullptr);
    del_curterm(probed);
    return probe;
}
