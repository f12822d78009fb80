/*
 * Hands the command line arguments to runTool and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "pzl/tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return runTool(args, std::cout, std::cerr);
}
