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

#include "game/state.h"
#include "input/tones.h"
#include "input/wait.h"
#include "platform/console.h"
#include "platform/cp437.h"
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

// Writes the bytes to a fresh dot-file beside `name` and renames it over
// `name` only once it is whole on disk. The old file stays on any failure.
bool writeWhole(const std::string& name, const std::vector<uint8_t>& bytes) {
    char temporary[] = ".tavrinel-save-XXXXXX";
    int fd = mkstemp(temporary);
    if (fd < 0) return false;
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temporary, name.c_str()) != 0) ok = false;
    if (!ok) unlink(temporary);
    return ok;
}

// The name of an existing saved game file: `name` itself, or else a file
// of the directory whose name differs from it only in case.
std::string findSaveFile(const std::string& name) {
    struct stat info;
    if (lstat(name.c_str(), &info) == 0) return name;
    std::string found;
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return found.empty() ? name : found;
}

// Reads a regular file whole, without blocking on anything else (a FIFO or
// a device is refused). At most `limit` bytes; a longer file is refused.
bool readRegularFile(const std::string& name, size_t limit, std::vector<uint8_t>& bytes) {
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<size_t>(info.st_size) <= limit;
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
    bool saved = false;
    if (suffixCharacter(key, suffix)) {
        name.back() = suffix;
        saved = writeWhole(name, savedGameBytes());
    }
    if (!saved) playTone(600, 500);  // a failed save must not look like a success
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
    if (!readRegularFile(findSaveFile(name), FixedBytes + 4 * MaxPuzzles, bytes) || !validSave(bytes))
        return 0;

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
