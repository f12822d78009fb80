#pragma once
// Whether a puzzle file the player adds in the browser would be listed by
// the chooser, under the same rules as any puzzle folder's files.

#include <string>

// Empty when a file of this name is listed; else the player's message that
// says why it is not added.
std::string puzzleNameProblem(const std::string& name);
