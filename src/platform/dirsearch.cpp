#include "platform/dirsearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool matchFrom(const char* p, const char* n) {
    for (;;) {
        if (*p == '\0') return *n == '\0';
        if (*p == '/') return false;
        if (*p == '*') {
            while (*p == '*') ++p;
            if (*p == '\0') return true;
            for (const char* s = n; *s; ++s)
                if (matchFrom(p, s)) return true;
            return matchFrom(p, n + std::strlen(n));
        }
        if (*n == '\0') return false;
        if (*p != '?' && upper(*p) != upper(*n)) return false;
        ++p;
        ++n;
    }
}

bool acceptableName(const char* name) {
    size_t length = std::strlen(name);
    if (length == 0 || length > 12 || name[0] == ' ') return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == 127) return false;
    }
    return true;
}

void setName(FileSearch& search) {
    std::memset(search.name, 0, sizeof search.name);
    if (search.position < search.matches.size())
        std::memcpy(search.name, search.matches[search.position].c_str(),
                    search.matches[search.position].size());
}

}  // namespace

bool patternMatches(const char* pattern, const char* name) {
    if (std::strchr(pattern, '/') != nullptr || std::strchr(name, '/') != nullptr) return false;
    return matchFrom(pattern, name);
}

bool findFirst(const char* pattern, FileSearch& search) {
    search.matches.clear();
    search.position = 0;
    std::memset(search.name, 0, sizeof search.name);
    DIR* dir = opendir(".");
    if (dir == nullptr) return false;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!acceptableName(name) || !patternMatches(pattern, name)) continue;
        struct stat info;
        if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) continue;
        search.matches.emplace_back(name);
    }
    closedir(dir);
    std::sort(search.matches.begin(), search.matches.end());
    setName(search);
    return !search.matches.empty();
}

bool findNext(FileSearch& search) {
    if (search.position + 1 >= search.matches.size()) {
        search.position = search.matches.size();
        std::memset(search.name, 0, sizeof search.name);
        return false;
    }
    ++search.position;
    setName(search);
    return true;
}
