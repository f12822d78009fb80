/*
 * Logs the value a variable had before each change and replays the log when the object goes out of
 * scope.
 */
#pragma once
// Environment variables set for one test and put back afterwards.

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        // Newest first, so that a variable set twice ends with its original value: changed from a
        // to b to c, it goes back to b, then a.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }
    // Sets `name` to `value`, or unsets it for std::nullopt.
    ScopedEnvironment& set(const std::string& name, std::optional<std::string> value) {
        const char* old = getenv(name.c_str());
        // Copied now, since the change may invalidate getenv's pointer.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
        return *this;
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
