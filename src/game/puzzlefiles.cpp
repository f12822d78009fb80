/*
 * Finds puzzle files in the data folders and opens the one picked from the search, or ends the
 * program with an explanation when a search finds none. The game loop passes one FileSearch from
 * findPuzzleFiles through the chooser to openChosenPuzzleFile, which records the open file's name
 * and folder in game.
 */
#include "game/puzzlefiles.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/state/state.h"
#include "platform/console.h"
#include "platform/datafolders.h"
#include "platform/printable.h"
#include "platform/regularfile.h"

namespace {

constexpr const char* NoFilesMessage = "No puzzle files found in current directory \n";

// Cuts the source at limit characters and then adds the zero byte, so destination needs limit + 1
// bytes.
void copyName(char* destination, const char* source, size_t limit) {
    size_t length = std::strlen(source);
    if (length > limit) length = limit;
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

}  // namespace

bool findPuzzleFiles(const char* pattern, FileSearch& search) {
    activeBackend().refreshStoredFiles();
    return findInFolders(pattern, processDataFolders().puzzleFolders, search);
}

void endNoPuzzleFiles(const char* pattern) {
    std::vector<std::string> folders = processDataFolders().puzzleFolders;
    std::string line = "tavrinel: ";
    if (folders.empty()) {
        line += "no puzzle folder was searched";
        if (std::getenv("TAVRINEL_PUZZLES") != nullptr) line += " (TAVRINEL_PUZZLES is empty)";
    } else {
        line += "puzzle folders searched: ";
        for (size_t i = 0; i < folders.size(); ++i) line += (i > 0 ? ", " : "") + printableName(folders[i]);
    }
    // A file left out for its long name may be why the search came up empty, so it is named too.
    std::string tooLong = nameTooLong(pattern, folders);
    if (!tooLong.empty())
        line += "; " + printableName(tooLong) +
                " is not listed: a puzzle file's name has at most 8 characters before .pzl";
    activeBackend().printStdout(NoFilesMessage);
    activeBackend().printStderr((line + "\n").c_str());
    endProgram(4);
}

std::FILE* openChosenPuzzleFile(const FileSearch& search) {
    FoundFile chosen = currentMatch(search);
    if (chosen.name.empty()) return nullptr;
    std::FILE* stream = openRegularStream(foundPath(chosen));
    if (stream == nullptr) return nullptr;
    // Set only once the stream is open: a failed choice returns null and keeps the previous name
    // and folder.
    copyName(game.puzzleFileName, chosen.name.c_str(), sizeof game.puzzleFileName - 1);
    game.puzzleFolder = chosen.folder;
    return stream;
}
