// Feeds arbitrary bytes to the puzzle file reader as an open file: the
// header check, every puzzle the table hands out, and the bare line reader
// over the whole input. Whatever the bytes, the reader must stay inside its
// buffers, never hang, and leave every stored line and count in range.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/state/state.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "puzzlefile/format/lines.h"
#include "puzzlefile/reader.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Every stored line ends its text with a blank and a zero byte by column 69
// and the letter counts are counts of distinct capitals.
void checkItems() {
    for (int item = 0; item < ItemCount; ++item) {
        check(game.letterCount[item] >= 0 && game.letterCount[item] <= 26);
        for (const auto& line : game.items.line[item]) {
            bool ended = false;
            for (int column = 1; column < 70 && !ended; ++column)
                ended = line[column] == 0 && line[column - 1] == ' ';
            check(ended);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t empty[1];
    HeadlessBackend backend;
    resetGameState();
    useBackend(&backend);
    resetPuzzleFileState();
    backend.setMouse(false);
    for (int i = 0; i < 4; ++i) backend.key(13);
    game.settings.randomClueOrder = size > 0 && (data[size - 1] & 1) ? 1 : 0;

    std::FILE* file = fmemopen(size > 0 ? const_cast<uint8_t*>(data) : empty, size, "rb");
    if (file == nullptr) return 0;
    try {
        int opened = openPuzzleFile(file);
        const PuzzleFileState& state = puzzleFileState();
        if (opened == 0) {
            check(state.puzzleCount >= 0 && state.puzzleCount <= MaxPuzzles);
            // One more call than there are puzzles: the last must say so.
            for (int n = 0; n <= state.puzzleCount; ++n) {
                int index = loadNextPuzzle(file);
                if (index < 0) {
                    check(index == AllPuzzlesPlayed);
                    break;
                }
                check(index < state.puzzleCount);
                check(state.puzzleOffset[index] == 0);
                checkItems();
            }
            check(loadNextPuzzle(file) == AllPuzzlesPlayed);
        } else {
            check(opened == PuzzleFileInvalid);
            check(loadNextPuzzle(file) == PuzzleFileInvalid);
        }

        std::rewind(file);
        uint8_t line[LineBytes];
        for (size_t n = 0; n <= size && !std::feof(file); ++n) {
            readPuzzleLine(line, file, PuzzleFormatByte);
            bool ended = false;
            for (int column = 1; column < 70 && !ended; ++column)
                ended = line[column] == 0 && line[column - 1] == ' ';
            check(ended);
        }
    } catch (const ScriptExhausted&) {
        // The description box asked for more keys than were scripted.
    }
    std::fclose(file);
    return 0;
}
