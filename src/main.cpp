// The program: the game on the terminal backend, or, with --host, on the
// host backend, which shows it on the terminal and on the devices that join
// by its link. The host mode's switches are taken out of the command line
// first, so that the game never sees them.

#include <cstdio>
#include <string>
#include <vector>

#include "game/startup.h"
#include "platform/console.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_options.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    HostOptions host;
    std::string problem;
    if (!takeHostOptions(arguments, host, problem)) {
        std::fprintf(stderr, "tavrinel: %s\nTry tavrinel --help.\n", problem.c_str());
        return 2;
    }
    bool onlyText = false;  // --help and --version print and end: nothing to host
    for (const std::string& a : arguments) onlyText = onlyText || a == "--help" || a == "--version";
    useBackend(host.host && !onlyText ? &hostBackend(host, terminalBackend()) : &terminalBackend());
    std::vector<const char*> pointers;
    for (const std::string& a : arguments) pointers.push_back(a.c_str());
    pointers.push_back(nullptr);
    runProgram(static_cast<int>(arguments.size()), pointers.data());
}
