/*
 * Separates the host mode's switches from the rest of the command line and checks their values.
 * takeHostOptions walks the arguments once, passes a --host value through readPlace, and gathers
 * what it does not recognise, in its old order, for the game to read. On failure the caller's
 * argument list is unchanged, but `options` may already be partly filled.
 */
#include "platform/host/host_options.h"

#include <arpa/inet.h>

namespace {

// PORT or ADDRESS:PORT into `options`.
bool readPlace(const std::string& text, HostOptions& options, std::string& problem) {
    const size_t colon = text.rfind(':');
    const std::string address = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    // The limit of five digits comes before std::stoi so that it cannot overflow and throw; 70000
    // gets that far and fails the range test.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) > 65535) {
        problem = "--host " + text + ": the port must be a number from 0 to 65535";
        return false;
    }
    in_addr parsed{};
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        problem = "--host " + text + ": the address must be an IPv4 address such as 127.0.0.1";
        return false;
    }
    options.address = address;
    options.port = std::stoi(port);
    return true;
}

}  // namespace

bool everyInterface(const std::string& address) { return address.empty() || address == "0.0.0.0"; }

bool takeHostOptions(std::vector<std::string>& arguments, HostOptions& options, std::string& problem) {
    options = HostOptions{};
    std::vector<std::string> kept;
    if (!arguments.empty()) kept.push_back(arguments[0]);
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A switch with its value after "=" or as the next argument.
        auto value = [&](const std::string& name, std::string& out) -> int {
            // Returns 1 when the value was taken, 0 for another argument, -1 when the value is
            // missing. Taking the next argument advances the loop's `i`, so it is not read again
            // as a switch.
            if (a == name) {
                if (i + 1 >= arguments.size()) {
                    problem = name + " needs a value";
                    return -1;
                }
                out = arguments[++i];
                return 1;
            }
            if (a.rfind(name + "=", 0) == 0) {
                out = a.substr(name.size() + 1);
                return 1;
            }
            return 0;
        };
        std::string text;
        int found = value("--host", text);
        if (found < 0) return false;
        if (found > 0) {
            if (!readPlace(text, options, problem)) return false;
            options.host = true;
            continue;
        }
        found = value("--public-url", text);
        if (found < 0) return false;
        if (found > 0) {
            if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0) {
                problem = "--public-url " + text + ": the link must begin with http:// or https://";
                return false;
            }
            options.publicUrl = text;
            continue;
        }
        if (a == "--no-terminal") {
            options.noTerminal = true;
            continue;
        }
        kept.push_back(a);
    }
    // Tested after the loop, so --no-terminal may come before --host. An accepted --public-url is
    // never empty, hence an empty one means the switch was absent.
    if (!options.host && (options.noTerminal || !options.publicUrl.empty())) {
        problem = options.noTerminal ? "--no-terminal needs --host" : "--public-url needs --host";
        return false;
    }
    arguments = std::move(kept);
    return true;
}
