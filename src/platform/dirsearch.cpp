#include "platform/dirsearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/shortname.h"

namespace {

constexpr size_t NameFieldBytes = ShortNameBytes;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The wildcard match, with two pointers: on a mismatch the last '*' seen
// takes one more byte of the name and the match goes on after it. An
// earlier '*' never needs another try, so the steps are in the order of the
// pattern's length times the name's, never more.
bool matchFrom(const char* p, const char* n) {
    const char* afterStar = nullptr;  // the pattern after the last '*' seen
    const char* starEnd = nullptr;    // where that '*''s run of the name ends
    while (*n != '\0') {
        if (*p == '*') {
            while (*p == '*') ++p;
            afterStar = p;
            starEnd = n;
        } else if (*p != '\0' && (*p == '?' || upper(*p) == upper(*n))) {
            ++p;
            ++n;
        } else if (afterStar != nullptr) {
            p = afterStar;
            n = ++starEnd;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

// A name the game can show: not beginning with a blank, without control
// bytes.
bool showableName(const char* name, size_t length) {
    if (length == 0 || name[0] == ' ') return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == 127) return false;
    }
    return true;
}

// Which names of a folder a search takes: those that fit the name field, or
// (for the hint that a file is not listed) those too long for it. Either
// way the pattern is tried only on names so bounded: at most the field's 12
// bytes, or at most the 255 a folder entry can hold.
enum class Names { Listable, TooLong };

// The ordinary files of one folder (empty: the current directory) whose
// names match, in byte order.
std::vector<std::string> folderMatches(const std::string& folder, const char* pattern, Names which) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        const size_t length = std::strlen(name);
        if ((length > NameFieldBytes) != (which == Names::TooLong)) continue;
        if (!showableName(name, length) || !patternMatches(pattern, name)) continue;
        // The entry's type where the folder tells it; a link (followed) or
        // an entry of no known type is asked for.
        if (entry->d_type != DT_REG) {
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
            struct stat info;
            if (stat(foundPath({folder, name}).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        }
        names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void setName(FileSearch& search) {
    // Clearing the whole field and copying at most 12 bytes keeps the name zero-terminated.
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

bool listableName(const char* name) {
    const size_t length = std::strlen(name);
    return length <= NameFieldBytes && showableName(name, length);
}

bool patternMatches(const char* pattern, const char* name) {
    if (std::strchr(pattern, '/') != nullptr || std::strchr(name, '/') != nullptr) return false;
    return matchFrom(pattern, name);
}

bool findFirst(const char* pattern, FileSearch& search) { return findInFolders(pattern, {}, search); }

bool findInFolders(const char* pattern, const std::vector<std::string>& folders, FileSearch& search) {
    startSearch(search);
    for (const std::string& name : folderMatches("", pattern, Names::Listable)) search.matches.push_back({"", name});
    if (search.matches.empty()) {
        std::unordered_set<std::string> listed;
        for (const std::string& folder : folders)
            for (std::string& name : folderMatches(folder, pattern, Names::Listable))
                if (listed.insert(name).second) search.matches.push_back({folder, std::move(name)});
    }
    setName(search);
    return !search.matches.empty();
}

bool findNext(FileSearch& search) {
    // Adding to position, not subtracting from the size, keeps an empty list from wrapping around.
    // Stepping again at the end changes nothing.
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
        if (std::vector<std::string> names = folderMatches(folder, pattern, Names::TooLong); !names.empty())
            return names.front();
    return {};
}
