#pragma once
// The command line of tavrinel-pzl: build, dump and check.

#include <ostream>
#include <string>
#include <vector>

constexpr int ToolOk = 0;          // every file is well (warnings allowed)
constexpr int ToolFileErrors = 1;  // a file has errors or cannot be read or written
constexpr int ToolUsageError = 2;  // the command line is wrong

// Runs the tool on `args` (without the program name). The dumped source and
// help texts go to `out`, every message to `err`.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
