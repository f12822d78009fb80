/*
 * Reads and writes the text form of a book. parseSource cuts the text into lines and feeds the
 * statements to a SourceReader, which splits them at the colon and files the text under the
 * description, the mode or an item of the latest puzzle. The order of statements matters:
 * Description and Mode come before the first Puzzle line, clues and solution after one. An error
 * is noted with its line number and reading goes on, so one pass can report several. For a book
 * without errors, writeSource puts out statements that read back as the same text.
 */
#include "pzl/source.h"

#include <array>
#include <optional>

#include "puzzlefile/format/layout.h"
#include "pzl/cp437text.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Lower case, blanks around dropped and every run of blanks within made one
// blank: "  Clue   1 " and "CLUE 1" are both "clue 1".
std::string normalise(std::string_view text) {
    std::string result;
    bool pendingBlank = false;
    for (const char c : text) {
        if (isBlank(c)) {
            // A blank is only noted here and written when more text follows, which drops it at the
            // end; before any text it is not even noted.
            pendingBlank = !result.empty();
            continue;
        }
        if (pendingBlank) result += ' ';
        pendingBlank = false;
        result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return result;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The item a key names (0 to 4), if it names one.
std::optional<size_t> itemOfKey(const std::string& key) {
    for (size_t item = 0; item < ItemCount; ++item)
        if (key == itemName(item)) return item;
    return std::nullopt;
}

// Holds the book while it grows. The latest puzzle is the open one: item lines go into it, and
// itemLineCount_ counts for it alone. The reader keeps a reference to the diagnostics, which have
// to outlive it.
class SourceReader {
public:
    explicit SourceReader(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

    void statement(int line, std::string_view text);
    PuzzleBook book;

private:
    void error(int line, const std::string& message) {
        diagnostics_.push_back({Severity::Error, line, message});
    }
    // The code page 437 bytes of a statement's text; false after an error.
    bool convert(int line, std::string_view text, std::string& bytes) {
        std::string problem;
        if (utf8ToCp437(text, bytes, problem)) return true;
        error(line, problem);
        return false;
    }
    void puzzleLine(int line);
    void description(int line, std::string_view text);
    void mode(int line, std::string_view text);
    void itemLine(int line, size_t item, const std::string& key, std::string_view text);

    Diagnostics& diagnostics_;
    size_t descriptionCount_ = 0;
    int modeLine_ = 0;
    std::array<size_t, ItemCount> itemLineCount_{};
};

void SourceReader::statement(int line, std::string_view text) {
    // Only the first colon splits, so "Clue 1: A: B" has the text "A: B". Without a colon the key
    // is the whole line.
    const size_t colon = text.find(':');
    const std::string key = normalise(text.substr(0, colon));
    if (colon == std::string_view::npos) {
        if (key == "puzzle")
            puzzleLine(line);
        else
            error(line, "unknown statement '" + std::string(trimmed(text)) +
                            "': a statement is a key, a colon and its text, or the word Puzzle");
        return;
    }
    std::string_view rest = text.substr(colon + 1);
    // Just the one blank that writeStatement puts after the colon is dropped. Any further blank
    // belongs to the text: two blanks before WORD leave " WORD".
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (const std::optional<size_t> item = itemOfKey(key))
        itemLine(line, *item, std::string(trimmed(text.substr(0, colon))), rest);
    else if (key == "description")
        description(line, rest);
    else if (key == "mode")
        mode(line, rest);
    else if (key == "puzzle") {
        // The puzzle is opened in spite of the error, or the clues after it would land in the
        // puzzle before and bring errors of their own.
        error(line, "Puzzle stands alone on its line, without a colon or text");
        puzzleLine(line);
    }
    else
        error(line, "unknown key '" + std::string(trimmed(text.substr(0, colon))) +
                        "' (Description, Mode, Clue 1 to Clue 4, Solution)");
}

void SourceReader::puzzleLine(int line) {
    // Tested for equality, so the error comes once, at puzzle 401; the puzzles beyond are still
    // added and their lines checked.
    if (book.puzzles.size() == MaxPuzzles)
        error(line, "more than " + std::to_string(MaxPuzzles) + " puzzles");
    Puzzle puzzle;
    puzzle.origin.line = line;
    book.puzzles.push_back(puzzle);
    itemLineCount_ = {};
}

void SourceReader::description(int line, std::string_view text) {
    if (!book.puzzles.empty()) {
        error(line, "Description belongs before the first Puzzle line");
        return;
    }
    if (descriptionCount_ == DescriptionLines) {
        error(line, "more than three description lines");
        return;
    }
    // The slot is taken before the text is converted, so a line that fails stays empty in its
    // place and still counts towards the three.
    TextLine& target = book.description[descriptionCount_++];
    target.origin.line = line;
    if (!convert(line, text, target.text)) return;
    if (target.text.size() > DescriptionBytes)
        error(line, "description line of " + std::to_string(target.text.size()) +
                        " bytes; at most " + std::to_string(DescriptionBytes));
}

void SourceReader::mode(int line, std::string_view text) {
    if (!book.puzzles.empty()) {
        error(line, "Mode belongs before the first Puzzle line");
        return;
    }
    if (modeLine_ > 0) {
        error(line, "Mode given again (first on line " + std::to_string(modeLine_) + ")");
        return;
    }
    modeLine_ = line;
    const std::string value = normalise(text);
    if (value == "solution only")
        book.allClues = false;
    else if (value == "all clues")
        book.allClues = true;
    else
        error(line, "unknown mode '" + std::string(trimmed(text)) + "' (Solution Only or All Clues)");
}

void SourceReader::itemLine(int line, size_t item, const std::string& key, std::string_view text) {
    if (book.puzzles.empty()) {
        error(line, key + " comes before the first Puzzle line");
        return;
    }
    if (itemLineCount_[item] == LinesPerItem) {
        error(line, "more than three lines in " + itemName(item));
        return;
    }
    TextLine& target = book.puzzles.back().items[item][itemLineCount_[item]++];
    target.origin.line = line;
    if (!convert(line, text, target.text)) return;
    // The limit is on the converted bytes, not the UTF-8 ones: 68 letters 'é' pass although they
    // take 136 bytes in the source.
    if (target.text.size() > MaxLineBytes)
        error(line, "line of " + std::to_string(target.text.size()) + " bytes; at most " +
                        std::to_string(MaxLineBytes));
}

void writeStatement(std::string& out, const std::string& key, const std::string& text) {
    out += key + ":";
    if (!text.empty()) out += " " + cp437ToUtf8(text);
    out += "\n";
}

}  // namespace

PuzzleBook parseSource(std::string_view text, Diagnostics& diagnostics) {
    SourceReader reader(diagnostics);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before the comments and empty lines are skipped, so that messages give the line
        // an editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() == '#') continue;
        if (trimmed(line).empty()) continue;
        reader.statement(lineNumber, line);
    }
    return reader.book;
}

std::string writeSource(const PuzzleBook& book) {
    std::string out;
    // Empty lines at the end are dropped, but one before a filled line is written, or the line
    // after it would move up a place when read back.
    size_t descriptionUsed = 0;
    for (size_t line = 0; line < DescriptionLines; ++line)
        if (!book.description[line].text.empty()) descriptionUsed = line + 1;
    for (size_t line = 0; line < descriptionUsed; ++line)
        writeStatement(out, "Description", book.description[line].text);
    out += book.allClues ? "Mode: All Clues\n" : "Mode: Solution Only\n";
    for (const Puzzle& puzzle : book.puzzles) {
        out += "\nPuzzle\n";
        for (size_t item = 0; item < ItemCount; ++item) {
            const std::string key = item == ItemCount - 1 ? "Solution" : "Clue " + std::to_string(item + 1);
            // Starts at 1, so an item without text is still written, as a bare "Clue 1:".
            size_t used = 1;
            for (size_t line = 0; line < LinesPerItem; ++line)
                if (!puzzle.items[item][line].text.empty()) used = line + 1;
            for (size_t line = 0; line < used; ++line) writeStatement(out, key, puzzle.items[item][line].text);
        }
    }
    return out;
}
