#include "puzzlefile/reader.h"

#include <cstring>

#include "game/state/state.h"
#include "platform/console.h"
#include "puzzlefile/description.h"
#include "puzzlefile/format/header.h"
#include "puzzlefile/format/lines.h"

namespace {

constexpr int ShareForTableOrder = 84;  // above this percentage: table order

PuzzleFileState state;
std::FILE* stream = nullptr;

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
        int32_t index = randomBelow(count);
        if (state.puzzleOffset[index] != 0) return index;
    }
}

}  // namespace

PuzzleFileState& puzzleFileState() { return state; }

void resetPuzzleFileState() {
    state = PuzzleFileState{};
    closePuzzleStream();
}

void keepPuzzleStream(std::FILE* file) {
    if (file != stream) closePuzzleStream();
    stream = file;
}

std::FILE* puzzleStream() { return stream; }

void closePuzzleStream() {
    if (stream != nullptr) std::fclose(stream);
    stream = nullptr;
}

int openPuzzleFile(std::FILE* file) {
    seedRandom(static_cast<uint32_t>(currentTime()));

    // The whole header is read and checked before anything is taken from
    // it, so that a refused file changes nothing but the format byte.
    uint8_t bytes[MaxHeaderBytes];
    size_t length = std::fseek(file, 0, SEEK_SET) == 0 ? std::fread(bytes, 1, sizeof bytes, file) : 0;
    PuzzleHeader header;
    if (parsePuzzleHeader({bytes, length}, header) != HeaderCheck::Whole) {
        // Every later loadNextPuzzle on this file refuses too.
        state.fileFormat = 0;
        return PuzzleFileInvalid;
    }

    state.fileFormat = PuzzleFormatByte;
    for (int line = 0; line < DescriptionLines; ++line) {
        std::memset(state.fileDescription[line], 0, sizeof state.fileDescription[line]);
        std::memcpy(state.fileDescription[line], header.description[line], DescriptionBytes);
    }
    game.settings.allCluesMode = header.modeByte != 0 ? 1 : 0;
    state.puzzleCount = header.puzzleCount;
    std::memset(state.puzzleOffset, 0, sizeof state.puzzleOffset);
    for (int i = 0; i < header.puzzleCount; ++i) state.puzzleOffset[i] = header.puzzleOffset[i];
    state.puzzlesPlayed = 0;
    state.currentPuzzleIndex = 0;
    state.currentPuzzleOffset = 0;
    game.puzzlesRemaining = header.puzzleCount;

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
                slot = randomBelow(4);
            } while (taken[slot]);
            taken[slot] = true;
            slotOf[clue] = slot;
        }
    }
    for (int clue = 0; clue < 4; ++clue) {
        int slot = slotOf[clue];
        game.letterCount[slot] = 0;
        for (auto& line : game.items.line[slot]) readRecordLine(line, file, state.fileFormat, intact);
    }
    game.letterCount[SolutionItem] = 0;
    for (auto& line : game.items.line[SolutionItem]) readRecordLine(line, file, state.fileFormat, intact);

    for (int item = 0; item < ItemCount; ++item)
        game.letterCount[item] = countLetters(game.items.line[item]);
    return index;
}
