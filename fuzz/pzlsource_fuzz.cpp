// Fuzzes the puzzle source reader of the puzzle tool. Any input must be read
// without a crash; a source without errors must build a file that reads back
// to the same text and whose dump builds the same bytes again. The input is
// also read as a puzzle file: a file that dumps without errors must give a
// source that builds a file with the same text.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pzl/checks.h"
#include "pzl/pzlfile.h"
#include "pzl/source.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool sameText(const PuzzleBook& a, const PuzzleBook& b) {
    if (a.allClues != b.allClues || a.puzzles.size() != b.puzzles.size()) return false;
    for (size_t line = 0; line < DescriptionLines; ++line)
        if (a.description[line].text != b.description[line].text) return false;
    for (size_t k = 0; k < a.puzzles.size(); ++k)
        for (size_t item = 0; item < ItemCount; ++item)
            for (size_t line = 0; line < LinesPerItem; ++line)
                if (a.puzzles[k].items[item][line].text != b.puzzles[k].items[item][line].text) return false;
    return true;
}

void fuzzSource(std::string_view text) {
    Diagnostics diagnostics;
    const PuzzleBook book = parseSource(text, diagnostics);
    checkPuzzleText(book, diagnostics);
    for (const Diagnostic& d : diagnostics) require(!formatDiagnostic("fuzz.txt", d).empty());
    if (hasErrors(diagnostics)) return;

    const std::vector<uint8_t> built = buildPuzzleFile(book);
    Diagnostics readBack;
    const PuzzleBook fromFile = readPuzzleFile(built, readBack);
    require(sameText(book, fromFile));
    // What builds without an error reads back and dumps without one.
    require(!hasErrors(readBack));
    Diagnostics again;
    require(buildPuzzleFile(parseSource(writeSource(fromFile), again)) == built);
    require(!hasErrors(again));
}

void fuzzPuzzleFile(std::span<const uint8_t> bytes) {
    Diagnostics diagnostics;
    const PuzzleBook book = readPuzzleFile(bytes, diagnostics);
    checkPuzzleText(book, diagnostics);
    if (hasErrors(diagnostics)) return;
    Diagnostics parsed;
    const PuzzleBook source = parseSource(writeSource(book), parsed);
    require(!hasErrors(parsed));
    require(sameText(book, source));
    Diagnostics rebuilt;
    require(sameText(book, readPuzzleFile(buildPuzzleFile(source), rebuilt)));
    require(rebuilt.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSource(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzPuzzleFile(std::span<const uint8_t>(data, size));
    return 0;
}
