/*
 * Turns environment variables and the path of the running executable into an ordered list of
 * puzzle folders and one save folder. Reading and deciding are kept apart:
 * processFolderEnvironment gathers the values, and dataFoldersFrom works from them alone, never
 * asking the file system, so a folder in the result need not exist. Paths go through tidy before
 * addOnce compares them, so that two spellings of one folder count as one.
 */
#include "platform/datafolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr const char* PuzzlesBelowData = "tavrinel/puzzles";
constexpr const char* SavesBelowData = "tavrinel/saves";
constexpr const char* DefaultDataDirs = "/usr/local/share:/usr/share";

bool isAbsolute(const std::optional<std::string>& value) {
    return value && !value->empty() && (*value)[0] == '/';
}

// The folder as it is shown and compared: no "//", "/./" or trailing '/'.
// A path may leave a leading "//" as it is (POSIX lets a system give it a
// meaning of its own); on Linux it is the root, and is made one '/' first.
std::string tidy(const fs::path& folder) {
    std::string text = folder.string();
    // For "//usr" slashes is 2 and one character goes, leaving "/usr". A text of slashes alone
    // gives npos, which min cuts to the length, so one '/' stays.
    if (size_t slashes = text.find_first_not_of('/'); slashes > 1)
        text.erase(0, std::min(slashes, text.size()) - 1);
    text = fs::path(text).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::vector<std::string> splitColons(const std::string& list) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t colon = list.find(':', start);
        std::string part = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Empty pieces are dropped: "/a::/b:" gives "/a" and "/b". dataFoldersFrom relies on this
        // when it reads folder[0].
        if (!part.empty()) parts.push_back(part);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return parts;
}

void addOnce(std::vector<std::string>& folders, const std::string& folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
}

// $XDG_DATA_HOME, or ~/.local/share; empty when neither is known.
std::string userDataFolder(const FolderEnvironment& env) {
    if (isAbsolute(env.xdgDataHome)) return *env.xdgDataHome;
    if (isAbsolute(env.home)) return tidy(fs::path(*env.home) / ".local/share");
    return {};
}

}  // namespace

DataFolders dataFoldersFrom(const FolderEnvironment& env) {
    DataFolders result;
    std::string userData = userDataFolder(env);
    if (!userData.empty()) result.saveFolder = tidy(fs::path(userData) / SavesBelowData);

    // The save folder is already set, so this variable replaces the puzzle folders only. Its
    // entries may be relative, unlike those of XDG_DATA_DIRS.
    if (env.tavrinelPuzzles) {
        for (const std::string& folder : splitColons(*env.tavrinelPuzzles)) addOnce(result.puzzleFolders, tidy(folder));
        return result;
    }
    if (!userData.empty()) addOnce(result.puzzleFolders, tidy(fs::path(userData) / PuzzlesBelowData));
    if (!env.executable.empty() && env.executable[0] == '/') {
        // Drops the file name, then its folder: /opt/t/bin/game gives /opt/t, and so
        // /opt/t/share/tavrinel/puzzles.
        fs::path prefix = fs::path(env.executable).parent_path().parent_path();
        addOnce(result.puzzleFolders, tidy(prefix / "share" / PuzzlesBelowData));
    }
    std::string dataDirs = env.xdgDataDirs && !env.xdgDataDirs->empty() ? *env.xdgDataDirs : DefaultDataDirs;
    for (const std::string& folder : splitColons(dataDirs))
        if (folder[0] == '/') addOnce(result.puzzleFolders, tidy(fs::path(folder) / PuzzlesBelowData));
    return result;
}

FolderEnvironment processFolderEnvironment() {
    auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    FolderEnvironment env;
    env.tavrinelPuzzles = variable("TAVRINEL_PUZZLES");
    env.xdgDataHome = variable("XDG_DATA_HOME");
    env.xdgDataDirs = variable("XDG_DATA_DIRS");
    env.home = variable("HOME");
    // A HOME that is set but empty is kept as it is, and isAbsolute then rejects it.
    if (!env.home) {
        if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
            env.home = std::string(entry->pw_dir);
    }
    std::error_code error;
    // With the error code a failed read does not throw; executable stays empty and dataFoldersFrom
    // leaves out its folder.
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) env.executable = executable.string();
    return env;
}

DataFolders processDataFolders() { return dataFoldersFrom(processFolderEnvironment()); }
