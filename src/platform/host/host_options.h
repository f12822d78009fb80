#pragma once
// The host mode's switches, which the program takes out of its command line
// before the game reads it (so that they count as no option switch):
//   --host [ADDRESS:]PORT   serve the game on PORT (0: any free port), on
//                           every interface or on ADDRESS alone (IPv4)
//   --no-terminal           no screen of the game's own: the first device
//                           to join is the host
//   --public-url URL        the link shown, for a game behind a proxy or a
//                           tunnel
// Each value follows its switch as the next argument, or after "=".

#include <string>
#include <vector>

struct HostOptions {
    bool host = false;
    std::string address;  // empty: every interface
    int port = 0;
    bool noTerminal = false;
    std::string publicUrl;
};

// Takes the switches out of `arguments` (the first, the program's name,
// stays) into `options`. False, with the problem for the user, when a
// switch lacks its value, a value is wrong, or --no-terminal or
// --public-url come without --host.
bool takeHostOptions(std::vector<std::string>& arguments, HostOptions& options, std::string& problem);

// True when `address` is an IPv4 address that listens on every interface
// (empty, or 0.0.0.0).
bool everyInterface(const std::string& address);
