#include "puzzlefile/savegame.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/state/state.h"
#include "input/tones.h"
#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/datafolders.h"
#include "platform/folders.h"
#include "platform/regularfile.h"
#include "puzzlefile/format/savedgame.h"
#include "puzzlefile/saveprompts.h"
#include "puzzlefile/saverecord.h"
#include "screens/caption.h"

namespace {

constexpr const char* BadSuffixReason = "The suffix must be a letter, digit or punctuation mark other than /";

// The saved game's name as the player gave it.
struct SaveName {
    std::string name;
    bool usable = false;  // the suffix can stand in a file name; else the name shows the key as typed
};

// The puzzle file's name with "SVD" over its last three characters.
std::string baseSaveName() {
    std::string name = game.puzzleFileName;
    if (name.size() < 3) name.append(3 - name.size(), ' ');
    name.replace(name.size() - 3, 3, "SVD");
    return name;
}

// The suffix key as the name's last character: any visible ASCII character
// but '/', which would name a folder; letters in upper case. A blank and a
// control code are refused, and so is a byte of 128 or more: a code page 437
// glyph as it stands would make a name that is not UTF-8.
bool suffixCharacter(int key, char& suffix) {
    int c = key & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    bool ok = c > ' ' && c < 127 && c != '/';
    if (ok) suffix = static_cast<char>(c);
    return ok;
}

// Asks for the suffix and puts it last in the name. nullopt for Escape.
std::optional<SaveName> askSaveName() {
    SaveName save{baseSaveName()};
    const int key = askSaveSuffix(save.name.c_str());
    if (key == Escape) return std::nullopt;
    char suffix = static_cast<char>(key & 0xFF);
    save.usable = suffixCharacter(key, suffix);
    save.name.back() = suffix;
    return save;
}

// Whether saves of the open puzzle file go beside it: for a file of the
// current directory while that directory is writable. Others go to the
// user's save folder.
bool savesBesidePuzzle() { return game.puzzleFolder.empty() && folderWritable(""); }

// Writes the saved game file `name` where saves of the open puzzle file go,
// and has the output keep it. Returns the reason it failed, for the
// player, or an empty text.
std::string writeSave(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string folder;
    if (!savesBesidePuzzle()) {
        folder = processDataFolders().saveFolder;
        if (folder.empty()) return "There is no folder for saved games (HOME is not set)";
        if (int error = makeFolders(folder); error != 0) return std::strerror(error);
    }
    if (int error = writeFileWhole(folder, name, bytes); error != 0) return std::strerror(error);
    return activeBackend().keepWrittenFiles();
}

// A failed save must not look like a success, also where no tone can sound.
void reportFailedSave(const std::string& name, const std::string& reason) {
    showCaption({.event = CaptionEvent::SaveFailed});
    playCue(Cue::Failure);
    showSaveFailure(name, reason);
}

// Where Restore looks for `name`, in order, and what it finds first; empty
// when there is no such file anywhere.
std::string locateSaveFile(const std::string& name) {
    std::vector<std::string> folders;
    if (savesBesidePuzzle()) {
        folders.push_back("");
    } else {
        std::string saves = processDataFolders().saveFolder;
        if (!saves.empty()) folders.push_back(saves);
        folders.push_back(game.puzzleFolder);
    }
    for (const std::string& folder : folders)
        if (std::string path = findIgnoringCase(folder, name); !path.empty()) return path;
    return {};
}

// The saved game `name`, checked whole; nullopt when there is none or it is
// damaged.
std::optional<SavedGame> readSave(const std::string& name) {
    activeBackend().refreshStoredFiles();  // what another instance kept meanwhile
    const std::string path = locateSaveFile(name);
    std::vector<uint8_t> bytes;
    if (path.empty() || !readRegularFile(path, MaxSavedGameFileBytes, bytes)) return std::nullopt;
    return decodeSavedGame(bytes);
}

}  // namespace

int saveGame() {
    const std::optional<SaveName> save = askSaveName();
    if (!save) return 0;  // Escape: nothing written
    const std::string reason =
        save->usable ? writeSave(save->name, encodeSavedGame(savedGameOfPlay())) : BadSuffixReason;
    if (!reason.empty()) reportFailedSave(save->name, reason);
    return 0;
}

RestoreResult restoreGame() {
    const std::optional<SaveName> save = askSaveName();
    if (!save) return RestoreCancelled;
    if (!save->usable) return RestoreFailed;
    const std::optional<SavedGame> saved = readSave(save->name);
    if (!saved) return RestoreFailed;
    applySavedGame(*saved, askRestorePlayers());
    return Restored;
}
