// Fuzzes the name pattern match against a table of which pattern prefixes
// match which name prefixes: any bytes up to a zero byte are the pattern,
// the bytes up to the next zero byte the name (each at most 255 bytes, what
// a folder entry can hold). The two must agree on every pair: '*' for any
// run, '?' for one byte, ASCII letters without regard to case, and never a
// match when either holds a '/'.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dirsearch.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// fits[i][j]: the first i bytes of the pattern match the first j of the name.
bool tableMatch(const std::string& pattern, const std::string& name) {
    if (pattern.find('/') != std::string::npos || name.find('/') != std::string::npos) return false;
    const size_t p = pattern.size(), n = name.size();
    std::vector<std::vector<bool>> fits(p + 1, std::vector<bool>(n + 1, false));
    fits[0][0] = true;
    for (size_t i = 1; i <= p; ++i) {
        const char c = pattern[i - 1];
        for (size_t j = 0; j <= n; ++j) {
            if (c == '*')
                fits[i][j] = fits[i - 1][j] || (j > 0 && fits[i][j - 1]);
            else
                fits[i][j] = j > 0 && fits[i - 1][j - 1] && (c == '?' || upper(c) == upper(name[j - 1]));
        }
    }
    return fits[p][n];
}

constexpr size_t MaxBytes = 255;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t patternEnd = std::min(input.find('\0'), input.size());
    const std::string pattern = input.substr(0, std::min(patternEnd, MaxBytes));
    std::string name;
    if (patternEnd < input.size()) {
        name = input.substr(patternEnd + 1);
        name = name.substr(0, std::min({name.find('\0'), name.size(), MaxBytes}));
    }
    check(patternMatches(pattern.c_str(), name.c_str()) == tableMatch(pattern, name));
    return 0;
}
