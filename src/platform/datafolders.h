#pragma once
// Where the game looks for puzzle files besides the current directory, and
// where it keeps saved games it cannot keep beside their puzzle file.
//
// The puzzle folders, in order: the user's own ($XDG_DATA_HOME/tavrinel/
// puzzles, or ~/.local/share/tavrinel/puzzles when XDG_DATA_HOME is unset
// or not absolute), the installed one beside the program
// (../share/tavrinel/puzzles from the folder of the running executable, so
// that an install under any prefix finds its own puzzles), then
// tavrinel/puzzles under each absolute folder of XDG_DATA_DIRS (default
// /usr/local/share:/usr/share). TAVRINEL_PUZZLES, when set, replaces the
// whole list with its own colon-separated folders; set and empty, there are
// none. A folder named twice is kept at its first place only.
//
// The save folder is $XDG_DATA_HOME/tavrinel/saves (or
// ~/.local/share/tavrinel/saves); empty when neither XDG_DATA_HOME nor a
// home folder is known.

#include <optional>
#include <string>
#include <vector>

// What the folders are made of: the variables (nullopt when unset) and the
// path of the running executable (empty when unknown).
struct FolderEnvironment {
    std::optional<std::string> tavrinelPuzzles;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> xdgDataDirs;
    std::optional<std::string> home;
    std::string executable;
};

struct DataFolders {
    std::vector<std::string> puzzleFolders;
    std::string saveFolder;
};

DataFolders dataFoldersFrom(const FolderEnvironment& environment);

// The environment of this process: its variables (HOME from the password
// database when unset) and /proc/self/exe.
FolderEnvironment processFolderEnvironment();

// dataFoldersFrom(processFolderEnvironment()).
DataFolders processDataFolders();
