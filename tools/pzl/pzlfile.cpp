#include "pzl/pzlfile.h"

#include <algorithm>

#include "puzzlefile/alphabets.h"
#include "puzzlefile/reader.h"
#include "pzl/cp437text.h"
#include "puzzlefile/bytes.h"

namespace {

constexpr size_t DescriptionOffset = 1;
constexpr size_t ModeOffset = 211;
constexpr size_t CountOffset = 212;

uint16_t get16(std::span<const uint8_t> bytes, size_t at) { return readLe16(bytes.data() + at); }
uint32_t get32(std::span<const uint8_t> bytes, size_t at) { return readLe32(bytes.data() + at); }

std::string byteCount(size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// The first byte of `text` that a source cannot hold, as an error.
void checkBytes(const std::string& text, const Origin& origin, Diagnostics& diagnostics) {
    for (size_t p = 0; p < text.size(); ++p) {
        const auto byte = static_cast<uint8_t>(text[p]);
        if (!byteHasSourceCharacter(byte)) {
            diagnostics.push_back(diagnosticAt(Severity::Error, origin,
                                               describeByte(byte) + " at column " + std::to_string(p + 1) +
                                                   " has no character of its own in a source"));
            return;
        }
    }
}

void readDescription(std::span<const uint8_t> bytes, int line, TextLine& target, Diagnostics& diagnostics) {
    const size_t start = DescriptionOffset + static_cast<size_t>(line) * DescriptionBytes;
    target.origin.place = "description line " + std::to_string(line + 1) + " (byte " + std::to_string(start) + ")";
    size_t length = 0;
    while (length < DescriptionBytes && bytes[start + length] != 0) ++length;
    target.text.assign(reinterpret_cast<const char*>(&bytes[start]), length);
    for (size_t p = length; p < DescriptionBytes; ++p) {
        if (bytes[start + p] != 0) {
            diagnostics.push_back(diagnosticAt(Severity::Warning, target.origin,
                                               "bytes after the first zero byte are never shown; left out"));
            break;
        }
    }
    checkBytes(target.text, target.origin, diagnostics);
}

// Reads the record at `offset` the way the game does: each line at most 68
// text bytes and a line feed. Stops at the first line it cannot read, since
// the lines after it would be out of step.
void readRecord(std::span<const uint8_t> bytes, size_t offset, Puzzle& puzzle, Diagnostics& diagnostics) {
    size_t at = offset;
    for (int item = 0; item < ItemCount; ++item) {
        for (int line = 0; line < ItemLines; ++line) {
            TextLine& target = puzzle.items[item][line];
            target.origin.place = puzzle.origin.place + ", " + itemName(item) + " line " + std::to_string(line + 1) +
                                  " (byte " + std::to_string(at) + ")";
            size_t length = 0;
            while (at + length < bytes.size() && length <= MaxLineBytes && bytes[at + length] != '\n') ++length;
            if (at + length >= bytes.size()) {
                diagnostics.push_back(diagnosticAt(
                    Severity::Error, target.origin,
                    at >= bytes.size() ? "the file ends before this line" : "the file ends inside this line"));
                return;
            }
            if (length > MaxLineBytes) {
                diagnostics.push_back(diagnosticAt(Severity::Error, target.origin,
                                                   "line longer than " + byteCount(MaxLineBytes) +
                                                       "; the game reads the rest of it as the next line"));
                return;
            }
            // Kept as stored, a line of one character included: a source
            // says it the same way, and the game shows it as a blank line
            // whichever way it came (a warning of checkPuzzleText). The
            // letters are deciphered first, so that every message names
            // them as their maker wrote them.
            target.text.assign(reinterpret_cast<const char*>(&bytes[at]), length);
            at += length + 1;
            for (size_t p = 0; p < target.text.size(); ++p)
                target.text[p] = decipherLetter(target.text[p], static_cast<int>(p));
            checkBytes(target.text, target.origin, diagnostics);
        }
    }
}

}  // namespace

std::vector<uint8_t> buildPuzzleFile(const PuzzleBook& book) {
    std::vector<uint8_t> out;
    out.push_back(PuzzleFormatByte);
    for (const TextLine& line : book.description) {
        const size_t length = std::min<size_t>(line.text.size(), DescriptionBytes);
        out.insert(out.end(), line.text.begin(), line.text.begin() + static_cast<std::ptrdiff_t>(length));
        out.insert(out.end(), DescriptionBytes - length, 0);
    }
    out.push_back(book.allClues ? 1 : 0);
    appendLe16(out, static_cast<uint16_t>(book.puzzles.size()));

    std::vector<uint8_t> records;
    const size_t tableEnd = HeaderBytes + 4 * book.puzzles.size();
    for (const Puzzle& puzzle : book.puzzles) {
        appendLe32(out, static_cast<uint32_t>(tableEnd + records.size()));
        for (const auto& item : puzzle.items) {
            for (const TextLine& line : item) {
                for (size_t p = 0; p < line.text.size(); ++p)
                    records.push_back(static_cast<uint8_t>(encipherLetter(line.text[p], static_cast<int>(p))));
                records.push_back('\n');
            }
        }
    }
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

PuzzleBook readPuzzleFile(std::span<const uint8_t> bytes, Diagnostics& diagnostics) {
    PuzzleBook book;
    auto headerError = [&](const std::string& message) {
        diagnostics.push_back({Severity::Error, 0, message});
    };
    if (bytes.empty()) {
        headerError("the file is empty");
        return book;
    }
    if (bytes[0] != PuzzleFormatByte) {
        headerError("format byte " + std::to_string(bytes[0]) + ", not " + std::to_string(PuzzleFormatByte) +
                    ": not a puzzle file");
        return book;
    }
    if (bytes.size() < HeaderBytes) {
        headerError("the file ends inside the header (" + byteCount(bytes.size()) + " of " +
                    std::to_string(HeaderBytes) + ")");
        return book;
    }
    for (int line = 0; line < DescriptionLines; ++line)
        readDescription(bytes, line, book.description[line], diagnostics);

    const uint8_t mode = bytes[ModeOffset];
    book.allClues = mode != 0;
    if (mode > 1)
        diagnostics.push_back({Severity::Warning, 0,
                               "mode byte " + std::to_string(mode) +
                                   " plays as All Clues; a build of the source writes 1"});

    const uint16_t count = get16(bytes, CountOffset);
    if (count > MaxPuzzles) {
        headerError("puzzle count " + std::to_string(count) + "; the game holds at most " +
                    std::to_string(MaxPuzzles));
        return book;
    }
    if (bytes.size() < HeaderBytes + 4u * count) {
        headerError("the file ends inside the table of " + std::to_string(count) + " puzzles");
        return book;
    }
    for (size_t k = 0; k < count; ++k) {
        const uint32_t offset = get32(bytes, HeaderBytes + 4 * k);
        Puzzle puzzle;
        puzzle.origin.place = "puzzle " + std::to_string(k + 1) + " (byte " + std::to_string(offset) + ")";
        if (offset == 0) {
            diagnostics.push_back(diagnosticAt(Severity::Warning, puzzle.origin,
                                               "offset 0 marks a puzzle the game never plays; left out"));
            continue;
        }
        readRecord(bytes, offset, puzzle, diagnostics);
        book.puzzles.push_back(puzzle);
    }
    return book;
}
