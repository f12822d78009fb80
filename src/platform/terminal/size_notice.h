#pragma once
// The notice shown instead of the screen while the terminal is smaller than
// 80x25: the size needed and the size it has, then what to do here, worked
// out from the size and the environment (how much wider and taller, tmux's
// status line, GNU screen's caption, xterm's own geometry). Pure, so that
// every text is tested as it stands.

#include <string>
#include <vector>

#include "platform/terminal/terminal_modes.h"

// The notice's lines for a terminal of `size`, each at most size.columns
// wide (words wrapped, a word longer than a line cut) and at most size.rows
// of them: nothing is ever drawn outside the terminal.
std::vector<std::string> sizeNoticeLines(WindowSize size, const TerminalEnvironment& env);
