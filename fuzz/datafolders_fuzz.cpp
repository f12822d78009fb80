// Fuzzes the puzzle and save folders made from the environment. The input
// is lines "P=value" (TAVRINEL_PUZZLES), "H=" (XDG_DATA_HOME), "D="
// (XDG_DATA_DIRS), "U=" (HOME) and "X=" (the program's path); a variable
// without a line is unset. Whatever the values, every folder is named once,
// tidily (no empty or "." step, ".." only leading a relative path, no
// trailing '/'), and given back as TAVRINEL_PUZZLES the list is the same;
// without TAVRINEL_PUZZLES every folder is an absolute .../tavrinel/puzzles,
// the user's own first; the save folder is an absolute .../tavrinel/saves
// exactly when XDG_DATA_HOME or HOME is absolute. The same values set in the
// process's environment are read back as they were set.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/datafolders.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool absolute(const std::optional<std::string>& value) { return value && !value->empty() && (*value)[0] == '/'; }

void checkTidy(const std::string& folder) {
    check(!folder.empty());
    if (folder == "/" || folder == ".") return;
    const bool rooted = folder[0] == '/';
    size_t start = rooted ? 1 : 0;
    bool leading = !rooted;  // still in the run of ".." a relative path may start with
    for (;;) {
        const size_t slash = folder.find('/', start);
        const std::string step = folder.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        check(!step.empty() && step != ".");
        if (step == "..")
            check(leading);
        else
            leading = false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

std::string joined(const std::vector<std::string>& folders) {
    std::string list;
    for (const std::string& folder : folders) list += (list.empty() ? "" : ":") + folder;
    return list;
}

void checkFolders(const FolderEnvironment& env) {
    const DataFolders folders = dataFoldersFrom(env);
    std::set<std::string> seen;
    bool colons = false;
    for (const std::string& folder : folders.puzzleFolders) {
        checkTidy(folder);
        check(seen.insert(folder).second);
        colons = colons || folder.find(':') != std::string::npos;
    }

    const bool userData = absolute(env.xdgDataHome) || absolute(env.home);
    check(folders.saveFolder.empty() == !userData);
    if (userData) {
        check(folders.saveFolder[0] == '/' && endsWith(folders.saveFolder, "/tavrinel/saves"));
        checkTidy(folders.saveFolder);
    }
    if (!env.tavrinelPuzzles) {
        for (const std::string& folder : folders.puzzleFolders)
            check(folder[0] == '/' && endsWith(folder, "/tavrinel/puzzles"));
        if (userData) {
            const std::string& save = folders.saveFolder;
            check(!folders.puzzleFolders.empty() &&
                  folders.puzzleFolders[0] == save.substr(0, save.size() - 5) + "puzzles");
        }
    }
    if (!colons && !folders.puzzleFolders.empty()) {
        FolderEnvironment again = env;
        again.tavrinelPuzzles = joined(folders.puzzleFolders);
        check(dataFoldersFrom(again).puzzleFolders == folders.puzzleFolders);
    }
}

void setVariable(const char* name, const std::optional<std::string>& value) {
    if (value)
        check(setenv(name, value->c_str(), 1) == 0);
    else
        check(unsetenv(name) == 0);
}

bool holdsZero(const std::optional<std::string>& value) {
    return value && value->find('\0') != std::string::npos;
}

// The values through the process's own environment.
void checkProcess(const FolderEnvironment& env) {
    if (holdsZero(env.tavrinelPuzzles) || holdsZero(env.xdgDataHome) || holdsZero(env.xdgDataDirs) ||
        holdsZero(env.home))
        return;
    setVariable("TAVRINEL_PUZZLES", env.tavrinelPuzzles);
    setVariable("XDG_DATA_HOME", env.xdgDataHome);
    setVariable("XDG_DATA_DIRS", env.xdgDataDirs);
    setVariable("HOME", env.home);
    const FolderEnvironment read = processFolderEnvironment();
    check(read.tavrinelPuzzles == env.tavrinelPuzzles && read.xdgDataHome == env.xdgDataHome &&
          read.xdgDataDirs == env.xdgDataDirs);
    if (env.home) check(read.home == env.home);
    check(!read.executable.empty() && read.executable[0] == '/');
    checkFolders(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    FolderEnvironment env;
    for (size_t start = 0; start < input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2 || line[1] != '=') continue;
        const std::string value = line.substr(2);
        switch (line[0]) {
        case 'P': env.tavrinelPuzzles = value; break;
        case 'H': env.xdgDataHome = value; break;
        case 'D': env.xdgDataDirs = value; break;
        case 'U': env.home = value; break;
        case 'X': env.executable = value; break;
        default: break;
        }
    }
    checkFolders(env);
    checkProcess(env);
    return 0;
}
