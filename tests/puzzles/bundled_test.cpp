// Every bundled puzzle source in puzzles/: it builds without a message, the
// tool's check accepts the file the build made of it, every word is spelled
// as the British word list spells it, no solution is used twice and no clue
// twice within a file, and there are enough puzzles to play for weeks.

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
constexpr int MinFiles = 11;
constexpr int MinPuzzles = 300;
constexpr int MinPuzzlesPerFile = 24;
constexpr int MaxPuzzlesPerFile = 40;
constexpr int MinAllCluesFiles = 3;
constexpr size_t MaxNameBytes = 8;  // the game lists only 8.3 names
// Clue and solution lines stay well inside the 65 columns the game shows.
constexpr size_t MaxTextColumns = 54;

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

// The lines of an item joined by blanks, reduced to its words and numbers,
// so that two texts that differ only in punctuation or line breaks compare
// equal: "THE LION'S SHARE" and "THE LIONS\nSHARE!" both give "THE LIONS SHARE".
std::string comparable(const std::array<TextLine, LinesPerItem>& item) {
    std::string text;
    bool gap = false;
    for (const TextLine& line : item) {
        for (char c : line.text + " ") {
            const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            if (keep) {
                if (gap && !text.empty()) text += ' ';
                text += c;
                gap = false;
            } else if (c != '\'') {
                gap = true;
            }
        }
    }
    return text;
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

TEST(BundledPuzzles, NoSolutionIsUsedTwice) {
    std::map<std::string, std::string> firstUse;  // solution -> where
    for (const BundledSource& source : bundledSources())
        for (const Puzzle& puzzle : source.book.puzzles) {
            const auto& solution = puzzle.items[ItemCount - 1];
            const std::string where = placeOf(source, solution[0]);
            const auto [first, isNew] = firstUse.emplace(comparable(solution), where);
            EXPECT_TRUE(isNew) << where << ": \"" << joinedText(solution) << "\" is the solution at "
                               << first->second << " too";
        }
}

TEST(BundledPuzzles, NoClueIsUsedTwiceInAFile) {
    for (const BundledSource& source : bundledSources()) {
        std::map<std::string, std::string> firstUse;
        for (const Puzzle& puzzle : source.book.puzzles)
            for (size_t clue = 0; clue < ClueCount; ++clue) {
                const auto& item = puzzle.items[clue];
                const std::string where = placeOf(source, item[0]);
                const auto [first, isNew] = firstUse.emplace(comparable(item), where);
                EXPECT_TRUE(isNew) << where << ": \"" << joinedText(item) << "\" is a clue at "
                                   << first->second << " too";
            }
    }
}

TEST(BundledPuzzles, EveryFileIsDescribedAndItsLinesFit) {
    for (const BundledSource& source : bundledSources()) {
        EXPECT_LE(source.name.size(), MaxNameBytes) << source.path << ": the game lists only short names";
        for (const TextLine& line : source.book.description)
            EXPECT_FALSE(line.text.empty()) << source.path << ": the description wants all three lines";
        for (const Puzzle& puzzle : source.book.puzzles)
            for (const auto& item : puzzle.items)
                for (const TextLine& line : item)
                    EXPECT_LE(line.text.size(), MaxTextColumns)
                        << placeOf(source, line) << ": \"" << cp437ToUtf8(line.text) << "\"";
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
