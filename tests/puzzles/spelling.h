#pragma once
// Spelling the bundled puzzles against a word list: the words of a line of
// text, and whether a word is in the list.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The words of `text`: its runs of ASCII letters and apostrophes, with the
// apostrophes at either end of a run taken off (quotation marks, and the
// plural possessive in "CATS'"). Everything else separates words, so
// "SWEET-SMELLING" is two words and "___" or "100%" none.
std::vector<std::string> wordsOf(std::string_view text);

// A word list held in lower case.
struct WordList {
    std::unordered_set<std::string> words;
};

// Adds `word` to `list`, in lower case.
void addWord(WordList& list, std::string_view word);

// One word a line, as in /usr/share/dict; blanks around a word are ignored.
WordList readWordList(std::string_view text);

// True when `word`, in any case, is in `list`, or is a word of the list
// with "'S" after it (the possessive, when the list lacks that form). A
// contraction must be in the list as it stands: "DON'T" needs "don't".
bool isKnownWord(const WordList& list, std::string_view word);

// An accepted word that the word list lacks, with the reason it is a real
// word or a standard abbreviation.
struct ExtraWord {
    std::string word;
    std::string reason;
    int line = 0;
};

// The project's list of extra words: one word a line followed by its
// reason; lines that start with '#' and empty lines are comments.
std::vector<ExtraWord> readExtraWords(std::string_view text);
