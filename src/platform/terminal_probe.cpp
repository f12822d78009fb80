/*
 * Loads a terminfo entry only long enough to learn whether it can place the cursor.
 */
#include "platform/terminal_probe.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

TerminalFitness probeTerminal(const char* term) {
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) return TerminalFitness::Unknown;
    const char* cup = tigetstr("cup");
    // tigetstr returns null for an absent string and -1 for a name that is no string capability.
    bool canAddress = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    TERMINAL* probed = cur_term;
    set_curterm(nullptr);
    del_curterm(probed);
    return canAddress ? TerminalFitness::Usable : TerminalFitness::NoCursorAddressing;
}
