#pragma once
// The backend that shows the console on a real terminal through ncurses.

#include <poll.h>

#include <span>
#include <vector>

#include "platform/backend.h"

// The one terminal backend of the program. Nothing is done to the terminal
// until open() is called.
Backend& terminalBackend();

// What a backend built on the terminal's adds to it (the host mode's
// network): descriptors watched in the terminal's waits beside standard
// input, with a deadline of their own, and word of a suspend and of the
// end. Its calls never block.
class TerminalCompanion {
public:
    virtual ~TerminalCompanion() = default;
    // Before each wait and sleep: appends the descriptors to watch; returns
    // the milliseconds until it must be served whatever comes (-1: none).
    virtual int addDescriptors(std::vector<pollfd>& descriptors) = 0;
    // After that wait, woken or timed out, with the descriptors it added as
    // the wait left them. The wait then returns (a spurious return).
    virtual void serve(std::span<const pollfd> descriptors) = 0;
    // The terminal is about to be given back for a suspend (Ctrl+Z), and
    // has been taken again after it.
    virtual void suspending() = 0;
    virtual void resumed() = 0;
    // The program ends with `status`, whichever way (endProgram, a signal),
    // before the terminal is given back. Called once.
    virtual void ending(int status) = 0;
};

// The terminal backend's companion from now on (nullptr: none).
void setTerminalCompanion(TerminalCompanion* companion);
