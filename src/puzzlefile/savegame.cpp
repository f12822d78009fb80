#include "puzzlefile/savegame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/state/state.h"
#include "input/tones.h"
#include "input/wait.h"
#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/datafolders.h"
#include "platform/folders.h"
#include "platform/regularfile.h"
#include "puzzlefile/format/savedgame.h"
#include "puzzlefile/reader.h"
#include "screens/frame.h"

namespace {

// A player's statistics in the order the file stores them.
std::array<int16_t*, StatsPerPlayer> storedOrder(PlayerStats& s) {
    return {&s.plays, &s.clues, &s.solutions, &s.mostMisses, &s.leastMisses, &s.misses, &s.winnings,
            &s.bankedWinnings};
}

// The puzzle file's name with "SVD" over its last three characters.
std::string baseSaveName() {
    std::string name = game.puzzleFileName;
    if (name.size() < 3) name.append(3 - name.size(), ' ');
    name.replace(name.size() - 3, 3, "SVD");
    return name;
}

// The suffix key as the name's last character: a letter (in upper case), a
// digit, '_' or '-'. Anything else cannot stand in a portable file name.
bool suffixCharacter(int key, char& suffix) {
    int c = key & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (ok) suffix = static_cast<char>(c);
    return ok;
}

void openPrompt(const char* heading) {
    saveScreen();
    openBox(20, 5, 60, 10, Brown, White);
    setTextColour(Black);
    moveCursor(5, 2);
    printFormatted("%s", heading);
}

// The game as it stands, as a saved game.
SavedGame savedGameOfPlay() {
    const PuzzleFileState& file = puzzleFileState();
    SavedGame saved;
    int count = file.puzzleCount < 0 ? 0 : file.puzzleCount;
    if (count > MaxPuzzles) count = MaxPuzzles;
    saved.puzzleCount = static_cast<int16_t>(count);
    saved.puzzlesPlayed = file.puzzlesPlayed;
    std::copy(file.puzzleOffset, file.puzzleOffset + count, saved.puzzleOffset);
    // The puzzle in progress is written as not yet handed out.
    if (saved.puzzlesPlayed > 0 && file.currentPuzzleIndex >= 0 && file.currentPuzzleIndex < count &&
        saved.puzzleOffset[file.currentPuzzleIndex] == 0) {
        saved.puzzleOffset[file.currentPuzzleIndex] = file.currentPuzzleOffset;
        --saved.puzzlesPlayed;
    }
    std::memcpy(saved.playerName, game.playerName, sizeof saved.playerName);
    for (int p = 0; p < MaxPlayers; ++p) {
        std::array<int16_t*, StatsPerPlayer> stats = storedOrder(game.playerStats[p]);
        for (size_t k = 0; k < stats.size(); ++k) saved.playerStats[p][k] = *stats[k];
    }
    saved.currentPlayer = game.currentPlayer;
    saved.playerCount = game.settings.playerCount;
    return saved;
}

// Takes the saved game's table, and with `players` also its players, their
// statistics and the turn.
void applySavedGame(const SavedGame& saved, bool players) {
    if (players) {
        std::memcpy(game.playerName, saved.playerName, sizeof game.playerName);
        for (int p = 0; p < MaxPlayers; ++p) {
            std::array<int16_t*, StatsPerPlayer> stats = storedOrder(game.playerStats[p]);
            for (size_t k = 0; k < stats.size(); ++k) *stats[k] = saved.playerStats[p][k];
        }
        game.currentPlayer = saved.currentPlayer;
        game.settings.playerCount = saved.playerCount;
        for (int p = 0; p < game.settings.playerCount; ++p) game.playerStats[p].misses = 0;
    }
    PuzzleFileState& file = puzzleFileState();
    file.puzzleCount = saved.puzzleCount;
    file.puzzlesPlayed = saved.puzzlesPlayed;
    for (int i = 0; i < saved.puzzleCount; ++i) file.puzzleOffset[i] = saved.puzzleOffset[i];
    game.puzzlesRemaining = static_cast<int16_t>(file.puzzleCount - file.puzzlesPlayed);
}

// Whether saves of the open puzzle file go beside it: for a file of the
// current directory while that directory is writable. Others go to the
// user's save folder.
bool savesBesidePuzzle() { return game.puzzleFolder.empty() && folderWritable(""); }

// Writes the saved game file `name` where saves of the open puzzle file go.
// Returns the reason it failed, for the player, or an empty text.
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

// `text` cut into lines of at most `width` columns at its blanks (a word
// longer than a line is cut), at most `lines` of them; the rest is dropped.
std::vector<std::string> wrapText(const std::string& text, size_t width, size_t lines) {
    std::vector<std::string> result;
    std::string line;
    size_t i = 0;
    while (i < text.size() && result.size() < lines) {
        size_t end = text.find(' ', i);
        std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            result.push_back(line);
            line.clear();
            if (result.size() == lines) break;
        }
        if (!line.empty()) line += ' ';
        line += word;
        if (line.size() > width) line.resize(width);
    }
    if (!line.empty() && result.size() < lines) result.push_back(line);
    return result;
}

// The box that tells a failed save, where the save prompt was: the file's
// name and the reason, inside the frame (no line wraps or scrolls), until
// a key or a click.
void showSaveFailure(const std::string& name, const std::string& reason) {
    constexpr int TextColumn = 4;
    constexpr size_t TextWidth = 35;  // columns 4 to 38, inside the frame's 2 and 40
    saveScreen();
    openBox(20, 5, 60, 10, Brown, White);
    setTextColour(Black);
    moveCursor(TextColumn, 2);
    printFormatted("Could not write ");
    char shown[16];
    cp437FromUtf8(name.c_str(), shown, sizeof shown);
    printData("%s", shown);
    int row = 3;
    for (const std::string& line : wrapText(reason, TextWidth, 2)) {
        moveCursor(TextColumn, row++);
        writeData(reinterpret_cast<const uint8_t*>(line.data()), static_cast<int>(line.size()));
    }
    moveCursor(8, 6);
    printFormatted(" Press any key to continue ");
    waitKeyOrClick();
    restoreScreen();
}

}  // namespace

int askSaveSuffix(const char* name) {
    openPrompt("Enter Character for Suffix");
    moveCursor(5, 4);
    char shown[16];
    cp437FromUtf8(name, shown, sizeof shown);
    printData("%s", shown);
    moveCursor(4 + static_cast<int>(std::strlen(shown)), 4);
    int key = waitKeyOrClick();
    restoreScreen();
    return key == Enter ? 'd' : key;
}

int askRestorePlayers() {
    openPrompt("Restore players from saved file");
    moveCursor(5, 4);
    printFormatted("No");
    moveCursor(5, 4);
    int key = waitKeyOrClick();
    restoreScreen();
    return key == 'Y' || key == 'y';
}

int saveGame() {
    std::string name = baseSaveName();
    int key = askSaveSuffix(name.c_str());
    if (key == Escape) return 0;
    char suffix;
    std::string reason;
    if (suffixCharacter(key, suffix)) {
        name.back() = suffix;
        reason = writeSave(name, encodeSavedGame(savedGameOfPlay()));
    } else {
        name.back() = static_cast<char>(key & 0xFF);
        reason = "The suffix must be a letter, a digit, _ or -";
    }
    if (!reason.empty()) {
        // A failed save must not look like a success, also where no tone
        // can sound.
        playCue(Cue::Failure);
        showSaveFailure(name, reason);
    }
    return 0;
}

RestoreResult restoreGame() {
    std::string name = baseSaveName();
    int key = askSaveSuffix(name.c_str());
    if (key == Escape) return RestoreCancelled;
    char suffix;
    if (!suffixCharacter(key, suffix)) return RestoreFailed;
    name.back() = suffix;
    std::vector<uint8_t> bytes;
    std::string path = locateSaveFile(name);
    if (path.empty() || !readRegularFile(path, MaxSavedGameBytes, bytes)) return RestoreFailed;
    std::optional<SavedGame> saved = decodeSavedGame(bytes);
    if (!saved) return RestoreFailed;
    applySavedGame(*saved, askRestorePlayers() != 0);
    return Restored;
}
