/*
 * Turns a book into the bytes of a puzzle file and back. buildPuzzleFile writes the header and the
 * offset table while it gathers the records apart, then joins them. readPuzzleFile parses the
 * header, reads the description and the mode, then follows the table's offsets to the records, and
 * notes what it finds wrong in the diagnostics. Both directions run the letter cipher from column
 * 0 of each line, so they have to count columns alike. A book that comes back with errors may be
 * incomplete.
 */
#include "pzl/pzlfile.h"

#include <algorithm>

#include "puzzlefile/format/alphabets.h"
#include "puzzlefile/format/bytes.h"
#include "puzzlefile/format/header.h"
#include "pzl/cp437text.h"

namespace {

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

void readDescription(const PuzzleHeader& header, size_t line, TextLine& target, Diagnostics& diagnostics) {
    const size_t start = DescriptionOffset + line * DescriptionBytes;
    const uint8_t* stored = header.description[line];
    target.origin.place = "description line " + std::to_string(line + 1) + " (byte " + std::to_string(start) + ")";
    // The field has no length and need not end in a zero byte: text that fills all 70 bytes is
    // taken whole, so the bound has to be tested before the byte.
    size_t length = 0;
    while (length < DescriptionBytes && stored[length] != 0) ++length;
    target.text.assign(reinterpret_cast<const char*>(stored), length);
    for (size_t p = length; p < DescriptionBytes; ++p) {
        if (stored[p] != 0) {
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
    for (size_t item = 0; item < ItemCount; ++item) {
        for (size_t line = 0; line < LinesPerItem; ++line) {
            TextLine& target = puzzle.items[item][line];
            target.origin.place = puzzle.origin.place + ", " + itemName(item) + " line " + std::to_string(line + 1) +
                                  " (byte " + std::to_string(at) + ")";
            // Counts to 69 at most. A line feed after 68 bytes leaves length at 68, a full line; a
            // length of 69 means that none came in time. Testing for the file's end first also
            // covers an offset far beyond it, where nothing is read.
            size_t length = 0;
            while (at + length < bytes.size() && length <= MaxLineBytes && bytes[at + length] != '\n') ++length;
            // Past this check `at` is inside the file, which an empty line needs too, as
            // &bytes[at] is taken even for length 0.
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
        // The fields have a fixed size and the mode, count and table after them a fixed place, so
        // a longer line is cut. Without the limit the count of padding bytes, a size_t, would wrap
        // around to a huge number.
        const size_t length = std::min<size_t>(line.text.size(), DescriptionBytes);
        out.insert(out.end(), line.text.begin(), line.text.begin() + static_cast<std::ptrdiff_t>(length));
        out.insert(out.end(), DescriptionBytes - length, 0);
    }
    out.push_back(book.allClues ? 1 : 0);
    appendLe16(out, static_cast<uint16_t>(book.puzzles.size()));

    std::vector<uint8_t> records;
    // Offsets count from the start of the file, so the first record's is the table's end. With two
    // puzzles the header takes 1 + 3 * 70 + 1 + 2 = 214 bytes and the table 8, which gives 222; if
    // the first record has 500 bytes, the second offset is 722. The bytes written above have to
    // add up to TableOffset.
    const size_t tableEnd = TableOffset + OffsetBytes * book.puzzles.size();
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
    PuzzleHeader header;
    const HeaderCheck check = parsePuzzleHeader(bytes, header);
    switch (check) {
    case HeaderCheck::Whole: break;
    case HeaderCheck::Empty:
        headerError("the file is empty");
        return book;
    case HeaderCheck::NotPuzzleFile:
        headerError("format byte " + std::to_string(bytes[0]) + ", not " + std::to_string(PuzzleFormatByte) +
                    ": not a puzzle file");
        return book;
    case HeaderCheck::EndsInHeader:
        headerError("the file ends inside the header (" + byteCount(bytes.size()) + " of " +
                    std::to_string(TableOffset) + ")");
        return book;
    case HeaderCheck::TooManyPuzzles:
    case HeaderCheck::EndsInTable:
        break;  // told below, after the description and the mode
    }
    for (size_t line = 0; line < DescriptionLines; ++line)
        readDescription(header, line, book.description[line], diagnostics);

    book.allClues = header.modeByte != 0;
    if (header.modeByte > 1)
        diagnostics.push_back({Severity::Warning, 0,
                               "mode byte " + std::to_string(header.modeByte) +
                                   " plays as All Clues; a build of the source writes 1"});

    if (check == HeaderCheck::TooManyPuzzles) {
        headerError("puzzle count " + std::to_string(header.storedCount) + "; the game holds at most " +
                    std::to_string(MaxPuzzles));
        return book;
    }
    if (check == HeaderCheck::EndsInTable) {
        headerError("the file ends inside the table of " + std::to_string(header.storedCount) + " puzzles");
        return book;
    }
    for (int k = 0; k < header.puzzleCount; ++k) {
        const uint32_t offset = header.puzzleOffset[k];
        Puzzle puzzle;
        // Numbered by the table, not by the book: when puzzle 2 is left out for offset 0, the
        // third entry is still called puzzle 3 though it is second in the list.
        puzzle.origin.place = "puzzle " + std::to_string(k + 1) + " (byte " + std::to_string(offset) + ")";
        if (offset == 0) {
            diagnostics.push_back(diagnosticAt(Severity::Warning, puzzle.origin,
                                               "offset 0 marks a puzzle the game never plays; left out"));
            continue;
        }
        // Each entry gets a puzzle of its own, so two entries with the same offset become two
        // copies of the same text. A record that broke off is added too, with its remaining lines
        // empty and an error to go with it.
        readRecord(bytes, offset, puzzle, diagnostics);
        book.puzzles.push_back(puzzle);
    }
    return book;
}
