#include "platform/dirsearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/shortname.h"

namespace {

constexpr size_t NameFieldBytes = ShortNameBytes;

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

// A name the game can show: not beginning with a blank, without control
// bytes, and (when `limit` is set) short enough for the name field.
bool acceptableName(const char* name, bool limit) {
    size_t length = std::strlen(name);
    if (length == 0 || (limit && length > NameFieldBytes) || name[0] == ' ') return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == 127) return false;
    }
    return true;
}

// The ordinary files of one folder (empty: the current directory) whose
// names match, in byte order.
std::vector<std::string> folderMatches(const std::string& folder, const char* pattern, bool limit) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!acceptableName(name, limit) || !patternMatches(pattern, name)) continue;
        struct stat info;
        if (stat(foundPath({folder, name}).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void setName(FileSearch& search) {
    std::memset(search.name, 0, sizeof search.name);
    if (search.position < search.matches.size()) {
        const std::string& name = search.matches[search.position].name;
        std::memcpy(search.name, name.c_str(), std::min(name.size(), sizeof search.name - 1));
    }
}

void startSearch(FileSearch& search) {
    search.matches.clear();
    search.position = 0;
    std::memset(search.name, 0, sizeof search.name);
}

}  // namespace

std::string foundPath(const FoundFile& file) {
    if (file.folder.empty()) return file.name;
    if (file.folder.back() == '/') return file.folder + file.name;
    return file.folder + "/" + file.name;
}

bool listableName(const char* name) { return acceptableName(name, true); }

bool patternMatches(const char* pattern, const char* name) {
    if (std::strchr(pattern, '/') != nullptr || std::strchr(name, '/') != nullptr) return false;
    return matchFrom(pattern, name);
}

bool findFirst(const char* pattern, FileSearch& search) { return findInFolders(pattern, {}, search); }

bool findInFolders(const char* pattern, const std::vector<std::string>& folders, FileSearch& search) {
    startSearch(search);
    for (const std::string& name : folderMatches("", pattern, true)) search.matches.push_back({"", name});
    if (search.matches.empty()) {
        for (const std::string& folder : folders) {
            for (const std::string& name : folderMatches(folder, pattern, true)) {
                bool listed = std::any_of(search.matches.begin(), search.matches.end(),
                                          [&](const FoundFile& f) { return f.name == name; });
                if (!listed) search.matches.push_back({folder, name});
            }
        }
    }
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

void rewindSearch(FileSearch& search) {
    search.position = 0;
    setName(search);
}

FoundFile currentMatch(const FileSearch& search) {
    if (search.position >= search.matches.size()) return {};
    return search.matches[search.position];
}

std::string nameTooLong(const char* pattern, const std::vector<std::string>& folders) {
    std::vector<std::string> all = {""};
    all.insert(all.end(), folders.begin(), folders.end());
    for (const std::string& folder : all)
        for (const std::string& name : folderMatches(folder, pattern, false))
            if (name.size() > NameFieldBytes) return name;
    return {};
}
