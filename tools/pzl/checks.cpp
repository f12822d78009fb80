#include "pzl/checks.h"

#include "platform/shortname.h"
#include "pzl/cp437text.h"

namespace {

bool isCapital(uint8_t byte) { return byte >= 'A' && byte <= 'Z'; }

// Small letters and the accented letters of code page 437: shown as they
// are, never guessed.
bool isShownLetter(uint8_t byte) {
    // The gap from 0x9B to 0x9F holds signs such as the cent and the pound. Callers cast to
    // uint8_t first, since a signed char would make 0x82 negative.
    return (byte >= 'a' && byte <= 'z') || (byte >= 0x80 && byte <= 0x9A) || (byte >= 0xA0 && byte <= 0xA5);
}

void warn(Diagnostics& diagnostics, const Origin& origin, const std::string& message) {
    diagnostics.push_back(diagnosticAt(Severity::Warning, origin, message));
}

// The game reads a line of exactly one character as a blank line.
bool showsBlank(const TextLine& line) { return line.text.size() == 1; }

void checkLine(const TextLine& line, Diagnostics& diagnostics) {
    const std::string& text = line.text;
    for (size_t p = ShownColumns; p < text.size(); ++p) {
        if (text[p] != ' ') {
            warn(diagnostics, line.origin,
                 "text beyond column " + std::to_string(ShownColumns) + " is never shown");
            break;
        }
    }
    for (const char c : text) {
        if (isShownLetter(static_cast<uint8_t>(c))) {
            warn(diagnostics, line.origin,
                 describeByte(static_cast<uint8_t>(c)) +
                     ": small and accented letters are shown from the start and never guessed");
            break;
        }
    }
    // The game draws every letter still to guess as an underscore, so a
    // written one is taken for a hidden letter, and stays on the screen
    // after the item is finished.
    if (text.find('_') != std::string::npos)
        warn(diagnostics, line.origin,
             describeByte('_') + ": an underscore looks like a letter still to guess; write a gap as ...");
    if (showsBlank(line) && text[0] != ' ')
        warn(diagnostics, line.origin,
             "a line of one character, " + describeByte(static_cast<uint8_t>(text[0])) +
                 ", shows as a blank line in the game");
}

// Where a message about a whole item points: its first line in a source
// (the Puzzle line when it has none), the puzzle and item in a file.
Origin itemOrigin(const Puzzle& puzzle, size_t item) {
    if (!puzzle.origin.place.empty()) return {0, puzzle.origin.place + ", " + itemName(item)};
    for (const TextLine& line : puzzle.items[item])
        if (line.origin.given()) return line.origin;
    return puzzle.origin;
}

}  // namespace

void checkPuzzleText(const PuzzleBook& book, Diagnostics& diagnostics) {
    if (book.puzzles.empty()) diagnostics.push_back({Severity::Warning, 0, "no puzzles"});
    for (const Puzzle& puzzle : book.puzzles) {
        for (size_t item = 0; item < ItemCount; ++item) {
            bool hasLetter = false;
            for (const TextLine& line : puzzle.items[item]) {
                if (line.text.size() > MaxLineBytes) continue;
                checkLine(line, diagnostics);
                // A lone 'A' shows as a blank line, so it offers nothing to guess, and neither
                // does a capital in column 66 or beyond.
                if (showsBlank(line)) continue;
                for (size_t p = 0; p < line.text.size() && p < ShownColumns; ++p)
                    hasLetter = hasLetter || isCapital(static_cast<uint8_t>(line.text[p]));
            }
            if (!hasLetter)
                warn(diagnostics, itemOrigin(puzzle, item),
                     itemName(item) + " has no letter to guess; the game can never complete it");
        }
    }
}

bool fitsGameFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > ShortNameStemBytes || name.size() != dot + 4) return false;
    if (name[0] == ' ') return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == "pzl";
}
