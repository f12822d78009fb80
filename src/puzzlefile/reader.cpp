#include "puzzlefile/reader.h"

#include <cstring>

#include "game/state/state.h"
#include "platform/console.h"
#include "puzzlefile/alphabets.h"
#include "puzzlefile/bytes.h"
#include "puzzlefile/description.h"

namespace {

constexpr int DescriptionBytes = 70;
constexpr int ModeByteOffset = 211;
constexpr int CountOffset = 212;
constexpr int TableOffset = 214;
constexpr int MaxLineRead = 69;  // 68 bytes of text and the line feed
constexpr int ShareForTableOrder = 84;  // above this percentage: table order

PuzzleFileState state;

// Reads exactly `count` bytes at the current position; false when the file
// ends first or fails.
bool readExactly(std::FILE* file, uint8_t* into, size_t count) {
    return std::fread(into, 1, count, file) == count;
}

// One text line into `destination`. `intact` says whether the record is
// still readable: once a line has met the end of the file (or the record's
// seek failed) this and every later line of the record read as empty.
void readLine(uint8_t* destination, std::FILE* file, uint8_t format, bool& intact) {
    uint8_t work[LineBytes];
    std::memset(work, ' ', sizeof work);
    int length = 0;  // text bytes, the line feed not included
    if (intact) {
        int read = 0;
        bool ended = false;
        while (read < MaxLineRead) {
            int c = std::getc(file);
            if (c == EOF) break;
            work[read++] = static_cast<uint8_t>(c);
            if (c == '\n') {
                ended = true;
                break;
            }
        }
        if (ended || read == MaxLineRead) {
            // The last byte read is taken as the line feed, also when a text
            // too long for the format left something else there.
            length = read - 1;
        } else {
            intact = false;  // the file ended inside the line: nothing of it stays
            std::memset(work, ' ', static_cast<size_t>(read));
            length = 0;
        }
    }
    if (length == 1) work[0] = ' ';
    work[length] = ' ';
    work[length + 1] = 0;
    if (format == PuzzleFormatByte)
        for (int p = 0; p <= length; ++p)
            work[p] = static_cast<uint8_t>(decipherLetter(static_cast<char>(work[p]), p));
    std::memcpy(destination, work, LineBytes);
}

// The distinct capitals in the first 65 columns of an item's three lines.
int16_t countLetters(const uint8_t (&item)[LinesPerItem][LineBytes]) {
    bool seen[26] = {};
    int16_t count = 0;
    for (const auto& line : item)
        for (int column = 0; column < ShownColumns; ++column) {
            uint8_t byte = line[column];
            if (!isCapital(byte) || seen[byte - 'A']) continue;
            seen[byte - 'A'] = true;
            ++count;
        }
    return count;
}

// The index of the next puzzle to hand out. The caller has made sure that
// at least one entry among 0..puzzleCount-1 is live.
int choosePuzzle() {
    int32_t count = state.puzzleCount;
    int32_t share = static_cast<int32_t>(state.puzzlesPlayed) * 100 / count;
    if (share > ShareForTableOrder) {
        for (int32_t i = 0; i < count; ++i)
            if (state.puzzleOffset[i] != 0) return i;
    }
    for (;;) {
        int32_t index = static_cast<int32_t>(randomNumber()) * count / 32768;
        if (state.puzzleOffset[index] != 0) return index;
    }
}

}  // namespace

PuzzleFileState& puzzleFileState() { return state; }

void resetPuzzleFileState() { state = PuzzleFileState{}; }

int openPuzzleFile(std::FILE* file) {
    seedRandom(static_cast<uint32_t>(currentTime()));

    // The whole header is read and checked before anything is taken from
    // it, so that a refused file changes nothing but the format byte.
    uint8_t header[TableOffset + 4 * MaxPuzzles];
    bool valid = std::fseek(file, 0, SEEK_SET) == 0 && readExactly(file, header, TableOffset) &&
                 header[0] == PuzzleFormatByte;
    int16_t count = valid ? static_cast<int16_t>(readLe16(header + CountOffset)) : 0;
    if (valid) valid = count >= 0 && count <= MaxPuzzles;
    if (valid) valid = readExactly(file, header + TableOffset, 4 * static_cast<size_t>(count));
    if (!valid) {
        // Every later loadNextPuzzle on this file refuses too.
        state.fileFormat = 0;
        return PuzzleFileInvalid;
    }

    state.fileFormat = header[0];
    for (int line = 0; line < 3; ++line) {
        std::memset(state.fileDescription[line], 0, sizeof state.fileDescription[line]);
        std::memcpy(state.fileDescription[line], header + 1 + line * DescriptionBytes,
                    DescriptionBytes);
    }
    game.settings.allCluesMode = header[ModeByteOffset] != 0 ? 1 : 0;
    state.puzzleCount = count;
    std::memset(state.puzzleOffset, 0, sizeof state.puzzleOffset);
    for (int i = 0; i < count; ++i) state.puzzleOffset[i] = readLe32(header + TableOffset + 4 * i);
    state.puzzlesPlayed = 0;
    state.currentPuzzleIndex = 0;
    state.currentPuzzleOffset = 0;
    game.puzzlesRemaining = count;

    showDescriptionBox("default");
    return 0;
}

int loadNextPuzzle(std::FILE* file) {
    if (state.fileFormat != PuzzleFormatByte) return PuzzleFileInvalid;
    int count = state.puzzleCount;
    if (count < 0 || count > MaxPuzzles) return PuzzleFileInvalid;  // a damaged restore
    // Both the played count and the table must say that puzzles are left: a
    // restored game may bring a table and a count that disagree.
    if (state.puzzlesPlayed >= count) return AllPuzzlesPlayed;
    int live = 0;
    for (int i = 0; i < count; ++i)
        if (state.puzzleOffset[i] != 0) ++live;
    if (live == 0) return AllPuzzlesPlayed;

    int index = choosePuzzle();
    state.currentPuzzleIndex = static_cast<int16_t>(index);
    addSaturating(state.puzzlesPlayed, 1);
    game.puzzlesRemaining = static_cast<int16_t>(state.puzzleCount - state.puzzlesPlayed);

    uint32_t offset = state.puzzleOffset[index];
    state.currentPuzzleOffset = offset;
    state.puzzleOffset[index] = 0;
    bool intact = std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;

    int slotOf[4] = {0, 1, 2, 3};
    if (game.settings.randomClueOrder != 0) {
        bool taken[4] = {};
        for (int clue = 0; clue < 4; ++clue) {
            int slot;
            do {
                slot = static_cast<int>(static_cast<int32_t>(randomNumber()) * 4 / 32768);
            } while (taken[slot]);
            taken[slot] = true;
            slotOf[clue] = slot;
        }
    }
    for (int clue = 0; clue < 4; ++clue) {
        int slot = slotOf[clue];
        game.letterCount[slot] = 0;
        for (auto& line : game.items.line[slot]) readLine(line, file, state.fileFormat, intact);
    }
    game.letterCount[SolutionItem] = 0;
    for (auto& line : game.items.line[SolutionItem]) readLine(line, file, state.fileFormat, intact);

    for (int item = 0; item < ItemCount; ++item)
        game.letterCount[item] = countLetters(game.items.line[item]);
    return index;
}

void readPuzzleLine(uint8_t* destination, std::FILE* file, uint8_t format) {
    bool intact = true;
    readLine(destination, file, format, intact);
}
