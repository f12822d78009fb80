#include "puzzlefile/savegame.h"

#include <dirent.h>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/state/state.h"
#include "input/tones.h"
#include "input/wait.h"
#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/datafolders.h"
#include "platform/dirsearch.h"
#include "platform/regularfile.h"
#include "puzzlefile/bytes.h"
#include "puzzlefile/reader.h"
#include "screens/frame.h"

namespace {

constexpr int NamesBytes = PlayerNameBytes * MaxPlayers;  // 84
constexpr int StatsBytes = 8 * 2 * MaxPlayers;             // 64
// The file less its table of 4 bytes a puzzle: the two counts, the names,
// the statistics, the current player and the number of players (156).
constexpr int FixedBytes = 2 + 2 + NamesBytes + StatsBytes + 2 + 2;

// The file's numbers are 16-bit signed, but for the table's offsets.
void put16(std::vector<uint8_t>& out, int value) { appendLe16(out, static_cast<uint16_t>(value)); }
int16_t get16(const uint8_t* in) { return static_cast<int16_t>(readLe16(in)); }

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
    openBox(20, 5, 60, 10, 6, 15);
    setTextColour(0);
    moveCursor(5, 2);
    printFormatted("%s", heading);
}

std::vector<uint8_t> savedGameBytes() {
    const PuzzleFileState& file = puzzleFileState();
    int count = file.puzzleCount < 0 ? 0 : file.puzzleCount;
    if (count > MaxPuzzles) count = MaxPuzzles;
    // The puzzle in progress is written as not yet handed out.
    int played = file.puzzlesPlayed;
    std::vector<uint32_t> table(file.puzzleOffset, file.puzzleOffset + count);
    if (played > 0 && file.currentPuzzleIndex >= 0 && file.currentPuzzleIndex < count &&
        table[file.currentPuzzleIndex] == 0) {
        table[file.currentPuzzleIndex] = file.currentPuzzleOffset;
        --played;
    }
    std::vector<uint8_t> out;
    out.reserve(FixedBytes + 4 * count);
    put16(out, count);
    put16(out, played);
    for (uint32_t offset : table) appendLe32(out, offset);
    for (const auto& name : game.playerName)
        out.insert(out.end(), name, name + PlayerNameBytes);
    for (const PlayerStats& s : game.playerStats)
        for (int16_t value : {s.plays, s.clues, s.solutions, s.mostMisses, s.leastMisses, s.misses,
                              s.winnings, s.bankedWinnings})
            put16(out, value);
    put16(out, game.currentPlayer);
    put16(out, game.settings.playerCount);
    return out;
}

// Whether saves of the open puzzle file go beside it: for a file of the
// current directory while that directory is writable. Others go to the
// user's save folder.
bool savesBesidePuzzle() { return game.puzzleFolder.empty() && access(".", W_OK) == 0; }

// Makes `path` and the folders above it that are missing, each with mode
// 0700. Returns 0 or an error number.
int makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Writes the saved game file `name` where saves of the open puzzle file go.
// Returns the reason it failed, for the player, or an empty text.
std::string writeSave(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string folder;
    if (!savesBesidePuzzle()) {
        folder = processDataFolders().saveFolder;
        if (folder.empty()) return "There is no folder for saved games (HOME is not set)";
        if (int error = makeFolders(folder); error != 0) return std::strerror(error);
    }
    int error = writeFileWhole(folder, name, bytes);
    return error == 0 ? std::string() : std::strerror(error);
}

// The path of an existing saved game file in `folder` (empty: the current
// directory): `name` itself, or else a file whose name differs from it only
// in case. Empty when there is none.
std::string findSaveFile(const std::string& folder, const std::string& name) {
    FoundFile exact{folder, name};
    struct stat info;
    if (lstat(foundPath(exact).c_str(), &info) == 0) return foundPath(exact);
    std::string found;
    if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = foundPath({folder, entry->d_name});
                break;
            }
        }
        closedir(dir);
    }
    return found;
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
        if (std::string path = findSaveFile(folder, name); !path.empty()) return path;
    return {};
}

// Reads a regular file whole, without blocking on anything else (a FIFO or
// a device is refused). At most `limit` bytes; a longer file is refused.
bool readRegularFile(const std::string& name, size_t limit, std::vector<uint8_t>& bytes) {
    int fd = openRegularDescriptor(name);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) <= limit;
    bytes.assign(limit + 1, 0);
    size_t done = 0;
    while (ok) {
        ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
        if (done > limit) ok = false;
    }
    close(fd);
    bytes.resize(done);
    return ok;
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
    openBox(20, 5, 60, 10, 6, 15);
    setTextColour(0);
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

bool validSave(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < FixedBytes) return false;
    int count = get16(bytes.data());
    int played = get16(bytes.data() + 2);
    if (count < 0 || count > MaxPuzzles) return false;
    if (bytes.size() != static_cast<size_t>(FixedBytes + 4 * count)) return false;
    if (played < 0 || played > count) return false;
    const uint8_t* tail = bytes.data() + 4 + 4 * count + NamesBytes + StatsBytes;
    int current = get16(tail);
    int players = get16(tail + 2);
    return players >= 1 && players <= MaxPlayers && current >= 0 && current < players;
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
        reason = writeSave(name, savedGameBytes());
    } else {
        name.back() = static_cast<char>(key & 0xFF);
        reason = "The suffix must be a letter, a digit, _ or -";
    }
    if (!reason.empty()) {
        // A failed save must not look like a success, also where no tone
        // can sound.
        playTone(600, 500);
        showSaveFailure(name, reason);
    }
    return 0;
}

int restoreGame() {
    std::string name = baseSaveName();
    int key = askSaveSuffix(name.c_str());
    if (key == Escape) return -1;
    char suffix;
    if (!suffixCharacter(key, suffix)) return 0;
    name.back() = suffix;
    std::vector<uint8_t> bytes;
    std::string path = locateSaveFile(name);
    if (path.empty() || !readRegularFile(path, FixedBytes + 4 * MaxPuzzles, bytes) || !validSave(bytes)) return 0;

    PuzzleFileState& file = puzzleFileState();
    int count = get16(bytes.data());
    const uint8_t* players = bytes.data() + 4 + 4 * count;
    if (askRestorePlayers()) {
        for (int p = 0; p < MaxPlayers; ++p) {
            std::memcpy(game.playerName[p], players + PlayerNameBytes * p, PlayerNameBytes);
            game.playerName[p][PlayerNameBytes - 1] = '\0';
        }
        const uint8_t* stats = players + NamesBytes;
        for (PlayerStats& s : game.playerStats) {
            for (int16_t* value : {&s.plays, &s.clues, &s.solutions, &s.mostMisses, &s.leastMisses,
                                   &s.misses, &s.winnings, &s.bankedWinnings}) {
                *value = get16(stats);
                stats += 2;
            }
        }
        game.currentPlayer = get16(stats);
        game.settings.playerCount = get16(stats + 2);
        for (int p = 0; p < game.settings.playerCount; ++p) game.playerStats[p].misses = 0;
    }
    file.puzzleCount = static_cast<int16_t>(count);
    file.puzzlesPlayed = get16(bytes.data() + 2);
    for (int i = 0; i < count; ++i) file.puzzleOffset[i] = readLe32(bytes.data() + 4 + 4 * i);
    game.puzzlesRemaining = static_cast<int16_t>(file.puzzleCount - file.puzzlesPlayed);
    return 1;
}
