// Every bundled puzzle source in puzzles/: it builds without a message, the
// tool's check accepts the file the build made of it, no text holds an
// underscore, every word is spelled as the British word list spells it, no
// clue or solution has the words of another in any file, a Solution Only
// puzzle is not over at its first clue, each description is its own, and
// there are enough puzzles to play for weeks.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pzl/cp437text.h"
#include "pzl/source.h"
#include "pzl/tool.h"
#include "spelling.h"

namespace {

// What the bundle must hold.
constexpr int MinFiles = 19;
constexpr int MinPuzzles = 520;
constexpr int MinPuzzlesPerFile = 25;
constexpr int MaxPuzzlesPerFile = 40;
constexpr int MinAllCluesFiles = 3;
constexpr size_t MaxNameBytes = 8;  // the game lists only 8.3 names
// Clue and solution lines stay well inside the 65 columns the game shows.
constexpr size_t MaxTextColumns = 54;
// The description box writes its lines from its fifth column and stands its
// right edge on its 74th: a line of 70 bytes, which the format allows,
// covers the edge, and 68 leave a blank before it.
constexpr size_t MaxDescriptionColumns = 68;
// A Solution Only puzzle ends with its solution, and a clue often uncovers
// a few of its letters: with fewer different letters than this the first
// clue all but gives it away.
constexpr int MinSolutionOnlyLetters = 8;

struct BundledSource {
    std::string name;  // "kitchen"
    std::string path;
    PuzzleBook book;
};

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Every puzzles/NAME.txt, as the build finds them, read once.
const std::vector<BundledSource>& bundledSources() {
    static const std::vector<BundledSource> sources = [] {
        std::vector<BundledSource> found;
        for (const auto& entry : std::filesystem::directory_iterator(TAVRINEL_PUZZLE_SOURCES)) {
            const std::filesystem::path& path = entry.path();
            if (path.extension() != ".txt" || path.filename() == "CMakeLists.txt") continue;
            Diagnostics ignored;  // the build test reports them
            found.push_back({path.stem().string(), path.string(), parseSource(readText(path.string()), ignored)});
        }
        std::sort(found.begin(), found.end(),
                  [](const BundledSource& a, const BundledSource& b) { return a.name < b.name; });
        return found;
    }();
    return sources;
}

// Where a line of a source stands, for messages: "kitchen.txt:42".
std::string placeOf(const BundledSource& source, const TextLine& line) {
    return source.name + ".txt:" + std::to_string(line.origin.line);
}

// Text reduced to its words and numbers in capitals, so that two texts
// that differ only in case or punctuation compare equal: "The lion's
// share!" gives "THE LIONS SHARE".
std::string comparableText(const std::string& text) {
    std::string words;
    bool gap = false;
    for (char c : text + " ") {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep) {
            if (gap && !words.empty()) words += ' ';
            words += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            gap = false;
        } else if (c != '\'') {
            gap = true;
        }
    }
    return words;
}

// The lines of an item joined by blanks, as comparable text:
// "THE LION'S SHARE" and "THE LIONS\nSHARE!" both give "THE LIONS SHARE".
std::string comparable(const std::array<TextLine, LinesPerItem>& item) {
    std::string text;
    for (const TextLine& line : item) text += line.text + " ";
    return comparableText(text);
}

// The words of an item in any order, each once, as comparable text:
// "HURL, TOSS OR CHUCK" and "TOSS, HURL\nOR CHUCK!" give the same set, so a
// clue that only shuffles another's words is still the same clue.
std::string wordSet(const std::array<TextLine, LinesPerItem>& item) {
    std::set<std::string> words;
    std::istringstream split(comparable(item));
    for (std::string word; split >> word;) words.insert(word);
    std::string set;
    for (const std::string& word : words) set += (set.empty() ? "" : " ") + word;
    return set;
}

// The different capitals the game counts in an item: its first 65 columns.
int differentLetters(const std::array<TextLine, LinesPerItem>& item) {
    std::set<char> letters;
    for (const TextLine& line : item)
        for (size_t p = 0; p < line.text.size() && p < static_cast<size_t>(ShownColumns); ++p)
            if (line.text[p] >= 'A' && line.text[p] <= 'Z') letters.insert(line.text[p]);
    return static_cast<int>(letters.size());
}

// Every line of a source that has words: the description and every item.
std::vector<const TextLine*> linesOf(const BundledSource& source) {
    std::vector<const TextLine*> lines;
    for (const TextLine& line : source.book.description) lines.push_back(&line);
    for (const Puzzle& puzzle : source.book.puzzles)
        for (const auto& item : puzzle.items)
            for (const TextLine& line : item) lines.push_back(&line);
    return lines;
}

std::string joinedText(const std::array<TextLine, LinesPerItem>& item) {
    std::string text;
    for (const TextLine& line : item)
        if (!line.text.empty()) text += (text.empty() ? "" : " / ") + cp437ToUtf8(line.text);
    return text;
}

// A scratch directory for puzzle files, removed afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/tavrinel-puzzles-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

TEST(BundledPuzzles, EverySourceBuildsWithoutAWarning) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    for (const BundledSource& source : bundledSources()) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = runTool({"build", source.path, "-o", scratch.path() + "/" + source.name + ".pzl"}, out, err);
        EXPECT_EQ(status, ToolOk) << source.path;
        EXPECT_EQ(err.str(), "") << source.path;
    }
}

TEST(BundledPuzzles, CheckAcceptsEveryBuiltFile) {
    for (const BundledSource& source : bundledSources()) {
        const std::string built = std::string(TAVRINEL_PUZZLE_DIR) + "/" + source.name + ".pzl";
        ASSERT_TRUE(std::filesystem::exists(built)) << built << " was not built";
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runTool({"check", built}, out, err), ToolOk) << built;
        EXPECT_EQ(err.str(), "") << built;
    }
}

TEST(BundledPuzzles, EveryWordIsInTheBritishWordListOrTheExtraWords) {
    const std::string dictionary = readText(TAVRINEL_WORD_LIST);
    ASSERT_FALSE(dictionary.empty()) << TAVRINEL_WORD_LIST << " is missing (Debian package wbritish)";
    WordList list = readWordList(dictionary);
    for (const ExtraWord& extra : readExtraWords(readText(TAVRINEL_EXTRA_WORDS))) addWord(list, extra.word);

    for (const BundledSource& source : bundledSources())
        for (const TextLine* line : linesOf(source))
            for (const std::string& word : wordsOf(line->text))
                EXPECT_TRUE(isKnownWord(list, word))
                    << placeOf(source, *line) << ": " << word << " is in neither word list, in \""
                    << cp437ToUtf8(line->text) << "\"";
}

// The extra words stay few and honest: each is needed by some bundled line,
// is not in the word list already, and says why it is a word.
TEST(BundledPuzzles, EveryExtraWordIsNeededAndExplained) {
    const std::string extrasText = readText(TAVRINEL_EXTRA_WORDS);
    ASSERT_FALSE(extrasText.empty()) << TAVRINEL_EXTRA_WORDS;
    const WordList list = readWordList(readText(TAVRINEL_WORD_LIST));
    ASSERT_FALSE(list.words.empty()) << TAVRINEL_WORD_LIST;

    WordList used;
    for (const BundledSource& source : bundledSources())
        for (const TextLine* line : linesOf(source))
            for (const std::string& word : wordsOf(line->text)) addWord(used, word);
    for (const ExtraWord& extra : readExtraWords(extrasText)) {
        const std::string where = std::string("extra words line ") + std::to_string(extra.line) + ": " + extra.word;
        EXPECT_FALSE(extra.reason.empty()) << where << " gives no reason";
        EXPECT_FALSE(isKnownWord(list, extra.word)) << where << " is in the word list already";
        EXPECT_TRUE(isKnownWord(used, extra.word)) << where << " is used by no bundled puzzle";
    }
}

// The game draws a letter still to guess as an underscore: one in the text
// reads as a hidden letter. A gap to fill in is written "...".
TEST(BundledPuzzles, NoTextHasAnUnderscore) {
    for (const BundledSource& source : bundledSources())
        for (const TextLine* line : linesOf(source))
            EXPECT_EQ(line->text.find('_'), std::string::npos)
                << placeOf(source, *line) << ": \"" << cp437ToUtf8(line->text) << "\" (write a gap as ...)";
}

// Clues and solutions are compared by their sets of words, across all the
// files, so that a clue that only shuffles another's words counts as the
// same clue, and no clue is another puzzle's solution.
TEST(BundledPuzzles, NoSolutionIsUsedTwice) {
    std::map<std::string, std::string> firstUse;  // word set -> where
    for (const BundledSource& source : bundledSources())
        for (const Puzzle& puzzle : source.book.puzzles) {
            const auto& solution = puzzle.items[ItemCount - 1];
            const std::string where = placeOf(source, solution[0]);
            const auto [first, isNew] = firstUse.emplace(wordSet(solution), where);
            EXPECT_TRUE(isNew) << where << ": \"" << joinedText(solution) << "\" has the words of the solution at "
                               << first->second;
        }
}

TEST(BundledPuzzles, NoClueIsUsedTwiceInAnyFile) {
    std::map<std::string, std::string> firstUse;  // word set -> where
    for (const BundledSource& source : bundledSources())
        for (const Puzzle& puzzle : source.book.puzzles)
            for (size_t clue = 0; clue < ClueCount; ++clue) {
                const auto& item = puzzle.items[clue];
                const std::string where = placeOf(source, item[0]);
                const auto [first, isNew] = firstUse.emplace(wordSet(item), where);
                EXPECT_TRUE(isNew) << where << ": \"" << joinedText(item) << "\" has the words of the clue at "
                                   << first->second;
            }
}

TEST(BundledPuzzles, NoClueIsASolution) {
    std::map<std::string, std::string> solutions;  // word set -> where
    for (const BundledSource& source : bundledSources())
        for (const Puzzle& puzzle : source.book.puzzles)
            solutions.emplace(wordSet(puzzle.items[ItemCount - 1]), placeOf(source, puzzle.items[ItemCount - 1][0]));
    for (const BundledSource& source : bundledSources())
        for (const Puzzle& puzzle : source.book.puzzles)
            for (size_t clue = 0; clue < ClueCount; ++clue) {
                const auto& item = puzzle.items[clue];
                const auto solution = solutions.find(wordSet(item));
                if (solution != solutions.end())
                    ADD_FAILURE() << placeOf(source, item[0]) << ": the clue \"" << joinedText(item)
                                  << "\" gives away the solution at " << solution->second;
            }
}

TEST(BundledPuzzles, NoSolutionOnlyPuzzleIsOverAtItsFirstClue) {
    for (const BundledSource& source : bundledSources()) {
        if (source.book.allClues) continue;
        for (const Puzzle& puzzle : source.book.puzzles) {
            const auto& solution = puzzle.items[ItemCount - 1];
            EXPECT_GE(differentLetters(solution), MinSolutionOnlyLetters)
                << placeOf(source, solution[0]) << ": \"" << joinedText(solution)
                << "\" has too few different letters for a file that ends at the solution";
        }
    }
}

TEST(BundledPuzzles, EveryFileIsDescribedAndItsLinesFit) {
    for (const BundledSource& source : bundledSources()) {
        EXPECT_LE(source.name.size(), MaxNameBytes) << source.path << ": the game lists only short names";
        for (const TextLine& line : source.book.description) {
            EXPECT_FALSE(line.text.empty()) << source.path << ": the description wants all three lines";
            EXPECT_LE(line.text.size(), MaxDescriptionColumns)
                << placeOf(source, line) << ": \"" << cp437ToUtf8(line.text) << "\" runs into the box's frame";
        }
        for (const Puzzle& puzzle : source.book.puzzles)
            for (const auto& item : puzzle.items)
                for (const TextLine& line : item)
                    EXPECT_LE(line.text.size(), MaxTextColumns)
                        << placeOf(source, line) << ": \"" << cp437ToUtf8(line.text) << "\"";
    }
}

// The box shows the mode under the description, and each file's own
// description says what is in it and how it plays, in its own words.
TEST(BundledPuzzles, EveryDescriptionIsItsOwnAndLeavesTheModeToTheBox) {
    const std::string modes[] = {"ALL CLUES", "SOLUTION ONLY"};
    std::map<std::string, std::string> firstUse;  // line's words -> where
    for (const BundledSource& source : bundledSources())
        for (const TextLine& line : source.book.description) {
            const std::string words = comparableText(line.text);
            const std::string where = placeOf(source, line);
            for (const std::string& mode : modes)
                EXPECT_EQ((" " + words + " ").find(" " + mode + " "), std::string::npos)
                    << where << ": \"" << cp437ToUtf8(line.text) << "\" names the mode the box shows below it";
            if (words.empty()) continue;
            const auto [first, isNew] = firstUse.emplace(words, where);
            EXPECT_TRUE(isNew) << where << ": \"" << cp437ToUtf8(line.text) << "\" is the description at "
                               << first->second << " too";
        }
}

TEST(BundledPuzzles, EveryFileHoldsAnEveningOfPuzzles) {
    for (const BundledSource& source : bundledSources()) {
        const int count = static_cast<int>(source.book.puzzles.size());
        EXPECT_GE(count, MinPuzzlesPerFile) << source.path;
        EXPECT_LE(count, MaxPuzzlesPerFile) << source.path;
    }
}

TEST(BundledPuzzles, EnoughFilesAndPuzzlesForWeeksOfPlay) {
    const std::vector<BundledSource>& sources = bundledSources();
    int puzzles = 0;
    int allCluesFiles = 0;
    for (const BundledSource& source : sources) {
        puzzles += static_cast<int>(source.book.puzzles.size());
        if (source.book.allClues) ++allCluesFiles;
    }
    EXPECT_GE(static_cast<int>(sources.size()), MinFiles) << "bundled puzzle files";
    EXPECT_GE(puzzles, MinPuzzles) << "bundled puzzles";
    EXPECT_GE(allCluesFiles, MinAllCluesFiles) << "bundled files in All Clues mode";
}
