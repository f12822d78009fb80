/*
 * Checks a file name rule by rule and returns the message for the first one it breaks.
 */
#include "platform/web/puzzle_name.h"

#include <cstring>

#include "platform/dirsearch.h"

std::string puzzleNameProblem(const std::string& name) {
    const std::string start = name + " is not added: ";
    // The strlen comparison catches an embedded NUL, which would hide the rest of the name from
    // the checks taking c_str().
    if (name.empty() || name.find('/') != std::string::npos || std::strlen(name.c_str()) != name.size())
        return "That file has no name the game can use.";
    if (!patternMatches("*.pzl", name.c_str())) return start + "a puzzle file's name ends in .pzl";
    if (name.size() > 12) return start + "a puzzle file's name has at most 8 characters before .pzl";
    if (!listableName(name.c_str()))
        return start + "a puzzle file's name neither begins with a blank nor holds control characters";
    return {};
}
