/*
 * Works in three steps: whole sentences are composed without regard to width, each is broken into
 * lines appended to one shared list, and that list is then cut to the window's height. Nothing is
 * kept between calls, so the result depends on the arguments alone.
 */
#include "platform/terminal/size_notice.h"

#include <cstddef>

namespace {

std::string count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The paragraphs of the notice, before they are wrapped to the terminal.
std::vector<std::string> paragraphs(WindowSize size, const TerminalEnvironment& env) {
    // Zero or negative where the window is already large enough, which drops that half of the
    // advice: 70x24 gives 10 and 1, "10 columns wider and 1 row taller".
    const int wider = ScreenColumns - size.columns;
    const int taller = ScreenRows - size.rows;
    std::vector<std::string> out;
    out.push_back("Tavrinel needs a terminal of " + std::to_string(ScreenColumns) + "x" + std::to_string(ScreenRows) +
                  "; this one is " + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".");
    std::string what = "Make the window ";
    if (wider > 0) what += count(wider, "column", "columns") + " wider";
    if (wider > 0 && taller > 0) what += " and ";
    if (taller > 0) what += count(taller, "row", "rows") + " taller";
    out.push_back(what + " to go on.");
    if (env.tmux && taller == 1)
        out.push_back("The tmux status line takes that row: tmux set status off gives it back.");
    if (env.screen && (taller == 1 || taller == 2))
        out.push_back("Inside GNU screen its caption or hardstatus line may take a row: a taller outer window "
                      "makes room.");
    // rfind from position 0 is a prefix test, so xterm-256color passes too.
    const bool xterm = env.term.rfind("xterm", 0) == 0 && env.xtermVersion && !env.tmux && !env.screen;
    if (xterm) out.push_back("An xterm of that size: xterm -geometry 80x25");
    out.push_back("Ctrl+C quits.");
    return out;
}

// `text` in lines of at most `width` bytes, broken at blanks.
void wrap(const std::string& text, size_t width, std::vector<std::string>& lines) {
    // The width must be at least 1; with 0 the cut would stay at start and the loop never end.
    size_t start = 0;
    while (start < text.size()) {
        if (text.size() - start <= width) {
            lines.push_back(text.substr(start));
            return;
        }
        size_t cut = text.rfind(' ', start + width);
        // The search may find a blank before start, on a line already taken.
        if (cut == std::string::npos || cut <= start) cut = start + width;  // a word longer than a line
        lines.push_back(text.substr(start, cut - start));
        start = cut;
        while (start < text.size() && text[start] == ' ') ++start;
    }
}

}  // namespace

std::vector<std::string> sizeNoticeLines(WindowSize size, const TerminalEnvironment& env) {
    std::vector<std::string> lines;
    if (size.none()) return lines;
    for (const std::string& paragraph : paragraphs(size, env)) wrap(paragraph, static_cast<size_t>(size.columns), lines);
    // The last lines go first, the Ctrl+C hint among them.
    if (lines.size() > static_cast<size_t>(size.rows)) lines.resize(static_cast<size_t>(size.rows));
    return lines;
}
