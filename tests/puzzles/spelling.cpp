/*
 * Splits text into words and looks them up in a set of lower-case strings. Words are lowered both
 * when they are added and when they are looked up, so the two sides meet in one form, while
 * wordsOf() keeps the case of its input for messages. Both list readers share one line splitter
 * and one trimmer.
 */
#include "spelling.h"

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Calls `use` with each line of `text`, without its line feed.
template <typename Use>
void forEachLine(std::string_view text, Use use) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // For a last line without a line feed, `end` is npos and substr takes the rest. A final
        // line feed leaves nothing over, so "a\nb\n" gives two lines, not three.
        use(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (!isLetter(text[i]) && text[i] != '\'') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && (isLetter(text[end]) || text[end] == '\'')) ++end;
        std::string_view run = text.substr(i, end - i);
        while (!run.empty() && run.front() == '\'') run.remove_prefix(1);
        while (!run.empty() && run.back() == '\'') run.remove_suffix(1);
        if (!run.empty()) words.emplace_back(run);
        // Continues from the end of the untrimmed run, so a lone apostrophe, which yields no word,
        // is still passed.
        i = end;
    }
    return words;
}

void addWord(WordList& list, std::string_view word) { list.words.insert(lowerCase(word)); }

WordList readWordList(std::string_view text) {
    WordList list;
    forEachLine(text, [&](std::string_view line) {
        const std::string_view word = trimmed(line);
        if (!word.empty()) addWord(list, word);
    });
    return list;
}

bool isKnownWord(const WordList& list, std::string_view word) {
    const std::string lower = lowerCase(word);
    if (list.words.contains(lower)) return true;
    // "LION'S" is lowered to "lion's" and accepted through "lion". The size test keeps a bare "'s"
    // from being looked up as an empty word.
    return lower.size() > 2 && lower.ends_with("'s") && list.words.contains(lower.substr(0, lower.size() - 2));
}

std::vector<ExtraWord> readExtraWords(std::string_view text) {
    std::vector<ExtraWord> extras;
    int lineNumber = 0;
    forEachLine(text, [&](std::string_view line) {
        // Counted before comments and blank lines are skipped, so the number matches the line in
        // the file.
        ++lineNumber;
        line = trimmed(line);
        if (line.empty() || line.front() == '#') return;
        size_t end = 0;
        while (end < line.size() && !isBlank(line[end])) ++end;
        extras.push_back({std::string(line.substr(0, end)), std::string(trimmed(line.substr(end))), lineNumber});
    });
    return extras;
}
