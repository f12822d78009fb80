// The puzzle tool: sources to puzzle files and back, its messages and its
// command line.

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "puzzlefile/format/alphabets.h"
#include "puzzlefile/format/bytes.h"
#include "puzzlefile/format/lines.h"
#include "pzl/checks.h"
#include "pzl/cp437text.h"
#include "pzl/pzlfile.h"
#include "pzl/source.h"
#include "pzl/tool.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value and returned, so a chain of + grows one buffer of its own and
// leaves the named operands unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The parentheses matter: Bytes{count, 0} would be a list of two bytes instead of count zeros.
Bytes zeros(size_t count) { return Bytes(count, 0); }

Bytes ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Binary mode keeps carriage returns and other control bytes as they are on disk. A file that
// cannot be opened gives an empty string, so a caller that needs the contents has to check for
// that.
std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Any message fails the test, a warning as much as an error, yet the build goes on and returns its
// bytes, because a fatal ASSERT cannot be used in a function that returns a value. checkPuzzleText
// is not run here, so sources with clues left out pass without a message.
Bytes buildOrFail(const std::string& source) {
    Diagnostics diagnostics;
    const PuzzleBook book = parseSource(source, diagnostics);
    EXPECT_FALSE(hasErrors(diagnostics));
    for (const Diagnostic& d : diagnostics) ADD_FAILURE() << formatDiagnostic("source", d);
    return buildPuzzleFile(book);
}

// The reverse of buildOrFail and just as strict: a warning from the reader also fails the test.
// The text comes from the book as read, so it shows what the bytes hold and not what the first
// source looked like.
std::string dumpOrFail(const Bytes& file) {
    Diagnostics diagnostics;
    const PuzzleBook book = readPuzzleFile(file, diagnostics);
    for (const Diagnostic& d : diagnostics) ADD_FAILURE() << formatDiagnostic("file", d);
    return writeSource(book);
}

// The plain text of every line of every puzzle, in order.
std::vector<std::string> allLines(const PuzzleBook& book) {
    // The origins of the lines are left out, so a book parsed from a source can be compared with
    // one read from a file, although their lines come from different places.
    std::vector<std::string> lines;
    for (const Puzzle& puzzle : book.puzzles)
        for (const auto& item : puzzle.items)
            for (const TextLine& line : item) lines.push_back(line.text);
    return lines;
}

// Gives an empty string for no messages. The failing assertions print it, so that an unexpected
// message can be read in full and not merely counted.
std::string describe(const Diagnostics& diagnostics) {
    std::string text;
    for (const Diagnostic& d : diagnostics) text += formatDiagnostic("f", d) + "\n";
    return text;
}

// A whole puzzle whose items all have letters, on five lines.
const std::string FivePuzzleLines =
    "Clue 1: ONE\nClue 2: TWO\nClue 3: SIX\nClue 4: TEN\nSolution: ALL\n";

}  // namespace

// Compares a whole file with bytes written out by hand, so that an error made alike in the builder
// and the reader cannot hide as it could in a round trip. Cipher positions start again at 0 on
// each line: the B that opens the solution becomes M, while the B at position 1 of clue 1 becomes
// H.
TEST(PzlBuild, TinySourceGivesTheseBytes) {
    const std::string source =
        "# one puzzle\n"
        "Description: Caf\xC3\xA9\n"
        "Mode: All Clues\n"
        "Puzzle\n"
        "Clue 1: AB\n"
        "Solution: BAA 7\n";
    // Header: format byte, "Café" and padding, two empty description lines,
    // All Clues, one puzzle, its record at 214 + 4 = 0xDA.
    const Bytes header = Bytes{0x11, 0x43, 0x61, 0x66, 0x82} + zeros(66) + zeros(140) +
                         Bytes{0x01, 0x01, 0x00, 0xDA, 0x00, 0x00, 0x00};
    // Enciphered by position: A even is stored as E, A odd as N, B even as
    // M, B odd as H.
    const Bytes record = Bytes{0x45, 0x48, 0x0A, 0x0A, 0x0A} + Bytes(9, 0x0A) +
                         Bytes{0x4D, 0x4E, 0x45, 0x20, 0x37, 0x0A, 0x0A, 0x0A};
    // 1 format byte, 3 description lines of 70 bytes, 1 mode byte, 2 count bytes and one table
    // entry of 4 bytes make 218, which is also where the first record starts.
    ASSERT_EQ(header.size(), 218u);
    EXPECT_EQ(buildOrFail(source), header + record);
}

TEST(PzlBuild, NoModeIsSolutionOnlyAndNoDescriptionIsZeros) {
    const Bytes file = buildOrFail("Puzzle\n" + FivePuzzleLines);
    // Fatal, because the lines below index up to byte 211 and would read outside a shorter file.
    ASSERT_GT(file.size(), 214u);
    EXPECT_EQ(Bytes(file.begin() + 1, file.begin() + 211), zeros(210));
    // Byte 211 follows the format byte and the 210 description bytes. 0 is Solution Only, 1 is All
    // Clues.
    EXPECT_EQ(file[211], 0);
}

TEST(PzlRoundTrip, ExampleBuildsDumpsAndBuildsAgainToTheSameBytes) {
    // The path is a macro set outside this code. If it names no readable file the text is empty,
    // and the next line reports the path.
    const std::string example = readText(TAVRINEL_PZL_EXAMPLE);
    ASSERT_FALSE(example.empty()) << TAVRINEL_PZL_EXAMPLE;
    const Bytes built = buildOrFail(example);
    const std::string dumped = dumpOrFail(built);
    // The dump is not compared with the example itself, since comments and spacing leave no trace
    // in the bytes. What must hold is that the dumped source builds the same file and that dumping
    // once more gives the same text.
    EXPECT_EQ(buildOrFail(dumped), built);
    EXPECT_EQ(dumpOrFail(buildOrFail(dumped)), dumped);

    // One list collects the messages of both the parser and the reader; a message from either
    // fails the check below.
    Diagnostics none;
    const PuzzleBook fromSource = parseSource(example, none);
    const PuzzleBook fromFile = readPuzzleFile(built, none);
    EXPECT_TRUE(none.empty()) << describe(none);
    EXPECT_EQ(allLines(fromFile), allLines(fromSource));
    EXPECT_EQ(fromFile.allClues, fromSource.allClues);
}

// The game's own line reader agrees with the tool on every line it builds.
TEST(PzlBuild, TheGameReadsBackEveryLine) {
    Diagnostics none;
    const PuzzleBook book = parseSource(readText(TAVRINEL_PZL_EXAMPLE), none);
    ASSERT_TRUE(none.empty()) << describe(none);
    const Bytes built = buildPuzzleFile(book);
    // The game's reader takes a stdio stream, so the bytes go through a temporary file, which is
    // removed when it is closed.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(built.data(), 1, built.size(), file), built.size());
    for (size_t k = 0; k < book.puzzles.size(); ++k) {
        // Reads the low two bytes of a four-byte table entry, which is enough for offsets below
        // 65536. For k = 1 they are bytes 218 and 219.
        const long offset = built[214 + 4 * k] | built[215 + 4 * k] << 8;
        ASSERT_EQ(std::fseek(file, offset, SEEK_SET), 0);
        // There is one seek per puzzle. After it the lines are read one after another, so these
        // loops must follow the stored order, item by item and three lines to an item, empty ones
        // included.
        for (const auto& item : book.puzzles[k].items) {
            for (const TextLine& line : item) {
                SCOPED_TRACE(line.text);
                uint8_t stored[80];
                readPuzzleLine(stored, file, PuzzleFormatByte);
                // The reader leaves a blank and a zero byte after the text. The length 2 is
                // needed, as a string made from the bare literal would stop before the zero.
                const std::string expected = line.text + std::string(" \0", 2);
                // Only as many bytes as expected are compared; what the reader leaves in the rest
                // of the buffer does not matter.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), expected.size()), expected);
            }
        }
    }
    std::fclose(file);
}

TEST(PzlRoundTrip, LongestLinesComeBackWhole) {
    // 60 letters and 8 more characters make the limit of 68. The final Z sits at position 67, so
    // the cipher is tried at the very end of a line as well as along the run of Q.
    const std::string line68 = std::string(60, 'Q') + "1234567Z";
    // 70 bytes fill a description field completely, leaving no zero byte to mark its end, so the
    // reader has to stop at the field's width.
    const std::string description70(70, '=');
    std::string source;
    for (int i = 0; i < 3; ++i) source += "Description: " + description70 + "\n";
    source += "Puzzle\n";
    // Repeating a key fills the next line of the same item, and three is the most an item takes.
    // The solution is item 4, after the four clues.
    for (int i = 0; i < 3; ++i) source += "Solution: " + line68 + "\n";
    const Bytes built = buildOrFail(source);
    Diagnostics diagnostics;
    const PuzzleBook book = readPuzzleFile(built, diagnostics);
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics);
    ASSERT_EQ(book.puzzles.size(), 1u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(book.description[i].text, description70);
        EXPECT_EQ(book.puzzles[0].items[4][i].text, line68);
    }
    EXPECT_EQ(buildOrFail(writeSource(book)), built);
}

// A file no build writes: records in reverse order with bytes between them,
// two entries sharing a record, an entry of 0, a line ending in CR LF.
TEST(PzlRoundTrip, OddFileDumpsToASourceThatPlaysTheSame) {
    // Writes stored bytes directly, so the letters are given already enciphered. The first line's
    // feed and 14 more make the 15 lines of a puzzle.
    auto record = [](const std::string& first) {
        return ascii(first) + Bytes{0x0A} + Bytes(14, 0x0A);
    };
    const Bytes recordA = record("EH\r");  // "AB" and a carriage return
    const Bytes recordB = record("MN");    // "BA"
    // The table ends at 214 + 16 = 230. The 3 bytes of "gap" put record B at 233; its 17 bytes and
    // the 5 of "more\n" put record A at 255. That is the largest offset that fits the single byte
    // written for it, so longer filler would need a wider entry.
    const uint8_t afterTable = 214 + 4 * 4;
    const uint8_t atB = afterTable + 3;
    const auto atA = static_cast<uint8_t>(atB + recordB.size() + 5);
    const Bytes file = Bytes{0x11} + zeros(210) + Bytes{0x00, 0x04, 0x00} + Bytes{atA, 0, 0, 0} +
                       Bytes{atB, 0, 0, 0} + Bytes{0, 0, 0, 0} + Bytes{atB, 0, 0, 0} + ascii("gap") + recordB +
                       ascii("more\n") + recordA;

    Diagnostics diagnostics;
    const PuzzleBook odd = readPuzzleFile(file, diagnostics);
    EXPECT_FALSE(hasErrors(diagnostics)) << describe(diagnostics);
    // The entry of 0 is skipped with a warning, so four entries give three puzzles, and the last
    // of them comes from entry 4. It shares its record with entry 2 and gets a copy of the text.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].message.find("puzzle 3"), std::string::npos) << diagnostics[0].message;
    ASSERT_EQ(odd.puzzles.size(), 3u);
    EXPECT_EQ(odd.puzzles[0].items[0][0].text, "AB\r");
    EXPECT_EQ(odd.puzzles[1].items[0][0].text, "BA");
    EXPECT_EQ(odd.puzzles[2].items[0][0].text, "BA");

    const std::string source = writeSource(odd);
    EXPECT_NE(source.find("Clue 1: AB\xE2\x99\xAA\n"), std::string::npos) << source;  // CR shows as its glyph
    Diagnostics again;
    // The bytes are not compared with the odd file, because a build has no place for gaps, shared
    // records or an entry of 0. The lines must agree, and the rebuilt file must read without the
    // warning.
    const PuzzleBook rebuilt = readPuzzleFile(buildOrFail(source), again);
    EXPECT_TRUE(again.empty()) << describe(again);
    EXPECT_EQ(allLines(rebuilt), allLines(odd));
}

TEST(PzlDump, ReportsWhatASourceCannotSay) {
    // A one-puzzle file whose record is `lines` (each ending in a line
    // feed), changed afterwards by each case.
    auto file = [](const Bytes& lines) {
        // The 211 bytes before the mode are the format byte, "Hi" and 208 zeros. The one table
        // entry is 0xDA = 218, just past itself, so lines starts the record.
        return Bytes{0x11} + ascii("Hi") + zeros(208) + Bytes{0x00, 0x01, 0x00, 0xDA, 0, 0, 0} + lines;
    };
    // Fifteen line feeds are a complete puzzle with all its lines empty, the smallest record that
    // reads without a message.
    const Bytes fifteen(15, 0x0A);
    struct Case {
        const char* name;
        Bytes bytes;
        Severity severity;
        const char* message;
    };
    // The 69 letters end at the first of the fifteen feeds, so the record still has 15 lines and
    // its length is the one thing wrong.
    Bytes longLine = file(Bytes(69, 'x') + fifteen);
    Bytes mode2 = file(fifteen);
    mode2[211] = 2;
    Bytes afterZero = file(fifteen);
    // "Hi" takes bytes 1 and 2, so byte 3 already ends the description and a letter at byte 5 lies
    // behind that end.
    afterZero[5] = 'x';
    Bytes descriptionLineFeed = file(fifteen);
    descriptionLineFeed[2] = 0x0A;
    Bytes count401 = file(fifteen);
    // The count is stored low byte first: 0x0191 is 401.
    count401[212] = 0x91, count401[213] = 0x01;
    Bytes offsetZero = file(fifteen);
    offsetZero[214] = 0;
    Bytes shortHeader = file(fifteen);
    // One byte less than the 214 that come before the table.
    shortHeader.resize(213);
    Bytes offsetPastEnd = file(fifteen);
    // Makes the offset 0x10DA = 4314 in a file of 233 bytes.
    offsetPastEnd[215] = 0x10;
    const Case cases[] = {
        {"empty file", {}, Severity::Error, "the file is empty"},
        {"format byte", Bytes{0x10} + zeros(300), Severity::Error, "format byte 16, not 17"},
        {"short header", shortHeader, Severity::Error, "ends inside the header (213 bytes of 214)"},
        {"count above 400", count401, Severity::Error, "puzzle count 401"},
        {"table cut short", Bytes{0x11} + zeros(210) + Bytes{0x00, 0x02, 0x00, 0xDA, 0, 0, 0}, Severity::Error,
         "inside the table"},
        {"zero byte in a line", file(Bytes{'A', 0, 'B'} + fifteen), Severity::Error, "(byte 0x00) at column 2"},
        {"line feed in a description", descriptionLineFeed, Severity::Error,
         "description line 1 (byte 1): '\xE2\x97\x99' (byte 0x0A) at column 2"},
        {"line longer than 68 bytes", longLine, Severity::Error, "longer than 68 bytes"},
        {"record cut short", file(Bytes(14, 0x0A) + ascii("AB")), Severity::Error,
         "solution line 3 (byte 232): the file ends inside this line"},
        {"offset past the end", offsetPastEnd, Severity::Error, "the file ends before this line"},
        {"mode byte 2", mode2, Severity::Warning, "mode byte 2 plays as All Clues"},
        {"bytes after a description's end", afterZero, Severity::Warning, "after the first zero byte"},
        {"offset 0", offsetZero, Severity::Warning, "puzzle 1 (byte 0): offset 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostics diagnostics;
        readPuzzleFile(c.bytes, diagnostics);
        // Exactly one message is wanted: a fault must not set off others about what follows it in
        // the file.
        ASSERT_EQ(diagnostics.size(), 1u) << describe(diagnostics);
        EXPECT_EQ(diagnostics[0].severity, c.severity);
        EXPECT_NE(diagnostics[0].message.find(c.message), std::string::npos) << diagnostics[0].message;
    }
}

// Tries each proper prefix, from no bytes to all but the last. Even the longest must fail, since a
// built file ends with the line feed of its last record and has nothing to spare behind it.
TEST(PzlDump, EveryCutOfABuiltFileIsAnError) {
    const Bytes built = buildOrFail(readText(TAVRINEL_PZL_EXAMPLE));
    for (size_t length = 0; length < built.size(); ++length) {
        const Bytes cut(built.begin(), built.begin() + static_cast<std::ptrdiff_t>(length));
        Diagnostics diagnostics;
        readPuzzleFile(cut, diagnostics);
        ASSERT_TRUE(hasErrors(diagnostics)) << "cut at " << length;
    }
}

// One blank after the colon belongs to the statement and the rest to the text: "Clue 1:  AB  "
// keeps one blank in front and two behind. A carriage return at the end of the line is dropped,
// and # begins a comment only at the very start of a line.
TEST(PzlSource, StatementTextIsTakenAsItStands) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"Clue 1: AB", "AB"},
        {"Clue 1:AB", "AB"},
        {"Clue 1:  AB  ", " AB  "},
        {"clue   1 :AB", "AB"},
        {"  CLUE 1: AB # not a comment", "AB # not a comment"},
        {"Clue 1: AB\r", "AB"},
        {"Clue 1: A:B", "A:B"},
        {"Clue 1:", ""},
        {"Clue 1: \xE2\x95\x94\xE2\x95\x90 AB", "\xC9\xCD AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Diagnostics diagnostics;
        const PuzzleBook book = parseSource(std::string("Puzzle\n") + c.line + "\n", diagnostics);
        EXPECT_FALSE(hasErrors(diagnostics)) << describe(diagnostics);
        ASSERT_EQ(book.puzzles.size(), 1u);
        EXPECT_EQ(book.puzzles[0].items[0][0].text, c.text);
        EXPECT_EQ(book.puzzles[0].items[0][0].origin.line, 2);
    }
}

TEST(PzlSource, CleanSourcesGiveNoMessages) {
    const std::string puzzle = "Puzzle\n" + FivePuzzleLines;
    struct Case {
        const char* name;
        std::string source;
    };
    // Several cases sit just inside a limit: 65 letters and 3 blanks make 68 bytes with nothing
    // but blanks past column 65, and the clue written with two blanks holds a single blank, which
    // does not count as a line of one character.
    const Case cases[] = {
        {"comments and blank lines", "# a comment\n\n   \n\t\n" + puzzle},
        {"CRLF line endings", "Mode: All Clues\r\nPuzzle\r\nClue 1: ONE\r\nClue 2: TWO\r\nClue 3: SIX\r\n"
                              "Clue 4: TEN\r\nSolution: ALL\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF" + puzzle},
        {"no line feed at the end", puzzle + "Solution: ALL"},
        {"mode in any case and spacing", "mode:  ALL   clues \n" + puzzle},
        {"68 bytes, blanks beyond column 65", puzzle + "Clue 1: " + std::string(65, 'A') + "   \n"},
        {"70-byte description", "Description: " + std::string(70, 'd') + "\n" + puzzle},
        {"three lines in an item", puzzle + "Clue 1: AB\nClue 1: CD\n"},
        {"a single blank line", puzzle + "Clue 1:  \n"},
        {"a gap written as dots", puzzle + "Clue 2: SALT ... PEPPER\n"},
        // The description box draws every byte as its glyph.
        {"glyphs of control bytes in a description",
         "Description: \xE2\x80\xA2 \xE2\x97\x98 \xE2\x99\xAA \xE2\x86\x90\n" + puzzle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostics diagnostics;
        const PuzzleBook book = parseSource(c.source, diagnostics);
        // Adds to the same list as the parser, so silence from both is required.
        checkPuzzleText(book, diagnostics);
        EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics);
    }
}

TEST(PzlSource, EveryErrorAndWarningNamesItsLine) {
    const std::string puzzle = "Puzzle\n" + FivePuzzleLines;  // lines 1 to 6
    std::string fourHundredOne;
    for (int k = 0; k < 401; ++k) fourHundredOne += puzzle;
    struct Case {
        const char* name;
        std::string source;
        Severity severity;
        int line;
        const char* message;
        // Two messages are due where one fault brings another. A clue consisting of "A" is first
        // reported as a line of one character and then, as that line shows blank, as a clue with
        // no letter to guess.
        size_t messages = 1;  // all messages the source gives, this one last
    };
    const Severity E = Severity::Error;
    const Severity W = Severity::Warning;
    const Case cases[] = {
        {"line of 69 bytes", puzzle + "Clue 2: " + std::string(69, 'A') + "\n", E, 7, "line of 69 bytes"},
        {"fourth line of an item", puzzle + "Clue 3: AB\nClue 3: CD\nClue 3: EF\n", E, 9,
         "more than three lines in clue 3"},
        {"fourth description line", "Description: a\nDescription: b\nDescription: c\nDescription: d\n" + puzzle, E,
         4, "more than three description lines"},
        {"description of 71 bytes", "Description: " + std::string(71, 'd') + "\n" + puzzle, E, 1,
         "description line of 71 bytes"},
        {"401 puzzles", fourHundredOne, E, 2401, "more than 400 puzzles"},
        {"unknown key", puzzle + "Hint: A DOG\n", E, 7, "unknown key 'Hint'"},
        {"statement without a colon", puzzle + "Clue 1 AB\n", E, 7, "unknown statement 'Clue 1 AB'"},
        {"comment not at the start", puzzle + "  # note\n", E, 7, "unknown statement '# note'"},
        {"unknown mode", "Mode: Everything\n" + puzzle, E, 1, "unknown mode 'Everything'"},
        {"mode given again", "Mode: All Clues\nMode: All Clues\n" + puzzle, E, 2, "first on line 1"},
        {"clue before any puzzle", "Clue 1: AB\n" + puzzle, E, 1, "before the first Puzzle line"},
        {"description inside a puzzle", puzzle + "Description: late\n", E, 7, "before the first Puzzle"},
        {"text after Puzzle", "Puzzle: 1\n" + FivePuzzleLines, E, 1, "Puzzle stands alone"},
        {"character code page 437 lacks", puzzle + "Clue 1: 5 \xE2\x82\xAC\n", E, 7,
         "character '\xE2\x82\xAC' (U+20AC) has no code page 437 byte"},
        {"a tab", puzzle + "Clue 1:\tAB\n", E, 7, "a tab (U+0009)"},
        {"character of the line feed", puzzle + "Clue 1: A\xE2\x97\x99\n", E, 7, "is byte 10, the line feed"},
        {"invalid UTF-8", puzzle + "Clue 1: AB\xC3\n", E, 7, "invalid UTF-8 at byte 3"},
        {"text beyond column 65", puzzle + "Clue 4: " + std::string(65, ' ') + "END\n", W, 7, "beyond column 65"},
        {"small letters", puzzle + "Clue 2: SOME small\n", W, 7, "'s' (byte 0x73): small and accented"},
        {"accented letters", puzzle + "Clue 2: CAF\xC3\x89\n", W, 7, "'\xC3\x89' (byte 0x90)"},
        // The game draws the letters still to guess as underscores.
        {"a gap written as underscores", puzzle + "Clue 3: SALT ___ PEPPER\n", W, 7,
         "'_' (byte 0x5F): an underscore looks like a letter still to guess; write a gap as ..."},
        {"one underscore in a solution", puzzle + "Solution: FISH_CHIPS\n", W, 7, "'_' (byte 0x5F)"},
        {"one-character line", puzzle + "Solution: A\n", W, 7,
         "a line of one character, 'A' (byte 0x41), shows as a blank"},
        {"clue whose only line is one character", "Puzzle\nClue 1: A\nClue 2: TWO\nClue 3: SIX\nClue 4: TEN\n"
         "Solution: ALL\n", W, 2, "clue 1 has no letter to guess", 2},
        {"clue without letters", "Puzzle\nClue 1: 1 2 3\nClue 2: TWO\nClue 3: SIX\nClue 4: TEN\nSolution: ALL\n",
         W, 2, "clue 1 has no letter to guess"},
        {"letters only beyond column 65", "Puzzle\nClue 1: ONE\nClue 2: " + std::string(65, '.') +
         "AB\nClue 3: SIX\nClue 4: TEN\nSolution: ALL\n", W, 3, "clue 2 has no letter", 2},
        {"solution left out", "Puzzle\nClue 1: ONE\nClue 2: TWO\nClue 3: SIX\nClue 4: TEN\n", W, 1,
         "solution has no letter to guess"},
        {"no puzzles", "Description: empty\n", W, 0, "no puzzles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostics diagnostics;
        const PuzzleBook book = parseSource(c.source, diagnostics);
        // Must follow the parser, because the checks work on its book and the wanted message is
        // looked for at the end of the list.
        checkPuzzleText(book, diagnostics);
        ASSERT_EQ(diagnostics.size(), c.messages) << describe(diagnostics);
        const Diagnostic& d = diagnostics.back();
        EXPECT_EQ(d.severity, c.severity);
        EXPECT_EQ(d.line, c.line);
        EXPECT_NE(d.message.find(c.message), std::string::npos) << d.message;
    }
}

TEST(PzlCheck, PuzzleFileWarningsNameThePuzzleAndItem) {
    Bytes file = buildOrFail("Puzzle\n" + FivePuzzleLines + "Puzzle\n" + FivePuzzleLines);
    // Clue 2 of the second puzzle, "TWO" in its record, becomes "two".
    const std::string record(file.begin() + 222, file.end());
    // Each record is 30 bytes, five words of 3 letters and 15 line feeds. The header and two table
    // entries take 222 bytes, so the second record starts at 252 and its clue 2 at 258.
    const size_t second = 222 + record.size() / 2;
    const size_t clue2 = second + 4 + 2;  // past "ONE\n\n\n"
    // Small letters are not enciphered, so they can be written as they are. They are also nothing
    // to guess, which is why a second warning about the whole clue follows the one about the
    // letters.
    for (size_t i = 0; i < 3; ++i) file[clue2 + i] = static_cast<uint8_t>("two"[i]);

    Diagnostics diagnostics;
    const PuzzleBook book = readPuzzleFile(file, diagnostics);
    checkPuzzleText(book, diagnostics);
    ASSERT_EQ(diagnostics.size(), 2u) << describe(diagnostics);
    // rfind with position 0 tests for a prefix: the message has to begin with the puzzle, its
    // byte, the item and the line.
    EXPECT_EQ(diagnostics[0].message.rfind("puzzle 2 (byte " + std::to_string(second) + "), clue 2 line 1", 0), 0u)
        << diagnostics[0].message;
    EXPECT_NE(diagnostics[0].message.find("small and accented"), std::string::npos);
    EXPECT_NE(diagnostics[1].message.find("clue 2 has no letter to guess"), std::string::npos)
        << diagnostics[1].message;
}

// A message about a stored line names the letter its maker wrote, not the
// byte that enciphers it.
TEST(PzlCheck, AOneLetterLineIsNamedByThePlainLetter) {
    Diagnostics built;
    const PuzzleBook book = parseSource("Puzzle\nClue 1: Q\n" + FivePuzzleLines, built);
    ASSERT_FALSE(hasErrors(built)) << describe(built);
    const auto stored = static_cast<uint8_t>(encipherLetter('Q', 0));
    // If the cipher left Q unchanged, the two names searched for below would be the same and the
    // test would prove nothing.
    ASSERT_NE(stored, 'Q');

    Diagnostics diagnostics;
    // The file is read before the check starts, and both report into one list, so a complaint from
    // the reader would show up in the count.
    checkPuzzleText(readPuzzleFile(buildPuzzleFile(book), diagnostics), diagnostics);
    ASSERT_EQ(diagnostics.size(), 1u) << describe(diagnostics);
    EXPECT_NE(diagnostics[0].message.find("a line of one character, " + describeByte('Q')), std::string::npos)
        << diagnostics[0].message;
    EXPECT_EQ(diagnostics[0].message.find(describeByte(stored)), std::string::npos) << diagnostics[0].message;
}

TEST(PzlText, Utf8ToCodePage437) {
    struct Case {
        const char* utf8;
        const char* bytes;    // null when the conversion fails
        const char* problem;  // part of the message then
    };
    // The literal with the no-break space is split before the B because a hex escape takes in all
    // hex digits that follow, and B is one. Byte positions in the messages count from 1, so the
    // lone 0xC3 after "AB" is byte 3.
    const Case cases[] = {
        {"CAF\xC3\x89 caf\xC3\xA9", "CAF\x90 caf\x82", nullptr},
        {"\xE2\x94\x80\xE2\x94\x82\xE2\x95\xAC", "\xC4\xB3\xCE", nullptr},  // box drawing
        {"\xE2\x98\xBA\xE2\x99\xAA\xE2\x8C\x82", "\x01\x0D\x7F", nullptr},  // picture glyphs of control bytes
        {"\xC2\xBD \xCF\x80", "\xAB \xE3", nullptr},
        {"A\xC2\xA0" "B", "A\xFF" "B", nullptr},  // the no-break space
        {"", "", nullptr},
        {"A\xE2\x82\xAC", nullptr, "U+20AC"},
        {"\xC3\xA3", nullptr, "U+00E3"},  // ã: not in code page 437
        {"A\xE2\x97\x99", nullptr, "byte 10, the line feed"},
        {"\t", nullptr, "a tab"},
        {"A\rB", nullptr, "control character U+000D"},
        {"AB\xC3", nullptr, "invalid UTF-8 at byte 3"},
        {"\xC0\xAF", nullptr, "invalid UTF-8 at byte 1"},      // overlong '/'
        {"\xED\xA0\x80", nullptr, "invalid UTF-8 at byte 1"},  // a surrogate
        {"\xF4\x90\x80\x80", nullptr, "invalid UTF-8"},         // past U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string bytes;
        std::string problem;
        const bool converted = utf8ToCp437(c.utf8, bytes, problem);
        // Fatal, since a wrong outcome would go on to compare with a null pointer: bytes is null
        // where the conversion should fail, problem where it should succeed.
        ASSERT_EQ(converted, c.bytes != nullptr) << problem;
        if (converted)
            EXPECT_EQ(bytes, c.bytes);
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(PzlText, EveryByteButZeroAndLineFeedComesBack) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Built by count, so that the zero byte too makes a string of length 1.
        const std::string byte(1, static_cast<char>(b));
        std::string back;
        std::string problem;
        const bool expected = b != 0 && b != 10;
        EXPECT_EQ(byteHasSourceCharacter(static_cast<uint8_t>(b)), expected);
        // For 0 and 10 the way back has to fail or give another byte, in step with
        // byteHasSourceCharacter, which tells callers the same thing beforehand.
        EXPECT_EQ(utf8ToCp437(cp437ToUtf8(byte), back, problem) && back == byte, expected);
    }
    EXPECT_EQ(cp437ToUtf8("\x82\xC9\x0D\xFF"), "\xC3\xA9\xE2\x95\x94\xE2\x99\xAA\xC2\xA0");
}

// One to eight characters, one dot and pzl in either case. The directory part is not counted, so
// the dot in dir.d does no harm, while a second dot, a blank or a tab in the name itself rules it
// out.
TEST(PzlNames, OnlyEightThreeNamesEndingInPzlFit) {
    struct Case {
        const char* name;
        bool fits;
    };
    const Case cases[] = {
        {"words.pzl", true},   {"WORDS.PZL", true},     {"dir.d/abcdefgh.pzl", true}, {"a.pzl", true},
        {"abcdefghi.pzl", false}, {".pzl", false},      {"a.b.pzl", false},           {"words.txt", false},
        {"words.pz", false},   {"words.pzlx", false},   {" words.pzl", false},        {"wo\trd.pzl", false},
        {"words", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitsGameFileName(c.name), c.fits);
    }
}

// The program on real files in a directory of its own.
class PzlToolRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pzltool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        write("good.txt", "Description: fine\nPuzzle\n" + FivePuzzleLines);
        write("bad.txt", "Puzzle\nClue 1: AB\nHint: X\n");
        // The first 12 characters are "Clue 1: ONE\n". Without them "ab" is the whole of clue 1,
        // so the source warns but still builds.
        write("warned.txt", "Puzzle\nClue 1: ab\n" + FivePuzzleLines.substr(12));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& contents) const {
        std::ofstream(path(name), std::ios::binary) << contents;
    }
    // Takes its own copy of the arguments, so replacing "@name" by a path in the test's directory
    // leaves the case table as written. Both streams are emptied first; out and err therefore hold
    // the output of the latest run alone.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        for (std::string& arg : args)
            if (arg.rfind("@", 0) == 0) arg = path(arg.substr(1));
        return runTool(args, out, err);
    }

    std::string dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(PzlToolRun, ExitStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* stderrPart;  // "" when stderr must stay empty
    };
    // The cases share one directory and run in order. The build that names its source as output
    // must leave good.txt intact, since later cases read it again. Dumping good.txt reports format
    // byte 68 because the file begins with the D of "Description".
    const Case cases[] = {
        {{"--help"}, ToolOk, ""},
        {{"build", "--help"}, ToolOk, ""},
        {{"dump", "--help"}, ToolOk, ""},
        {{"check", "--help"}, ToolOk, ""},
        {{}, ToolUsageError, "which command"},
        {{"frob"}, ToolUsageError, "unknown command 'frob'"},
        {{"build"}, ToolUsageError, "which source"},
        {{"build", "@good.txt", "@bad.txt"}, ToolUsageError, "one source at a time"},
        {{"build", "@good.txt", "-o"}, ToolUsageError, "-o needs a file name"},
        {{"build", "-x", "@good.txt"}, ToolUsageError, "unknown option '-x'"},
        {{"dump"}, ToolUsageError, "one puzzle file"},
        {{"check"}, ToolUsageError, "which files"},
        {{"build", "@good.txt", "-o", "@good.pzl"}, ToolOk, ""},
        {{"build", "@warned.txt", "-o", "@warned.pzl"}, ToolOk, "warned.txt:2: warning: "},
        {{"build", "@bad.txt", "-o", "@bad.pzl"}, ToolFileErrors, "bad.txt:3: error: unknown key 'Hint'"},
        {{"build", "@missing.txt"}, ToolFileErrors, "missing.txt: error: cannot read"},
        {{"build", "@good.txt", "-o", "@good.txt"}, ToolFileErrors, "would overwrite its source"},
        {{"build", "@good.txt", "-o", "@longer-name.pzl"}, ToolOk, "longer-name.pzl: warning: the name is no 8.3"},
        {{"check", "@good.txt"}, ToolOk, ""},
        {{"check", "@good.txt", "@bad.txt", "@warned.txt"}, ToolFileErrors, "bad.txt:3: error:"},
        {{"check", "@missing.pzl", "@good.txt"}, ToolFileErrors, "missing.pzl: error: cannot read"},
        {{"dump", "@missing.pzl"}, ToolFileErrors, "cannot read"},
        {{"dump", "@good.txt"}, ToolFileErrors, "good.txt: error: format byte 68, not 17"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(run(c.args), c.status);
        const bool help = !c.args.empty() && c.args.back() == "--help";
        // Checks both directions: the usage text opens stdout when --help is the last argument and
        // must not do so otherwise, usage errors included.
        EXPECT_EQ(out.str().rfind("Usage: tavrinel-pzl", 0) == 0, help) << out.str();
        if (*c.stderrPart == '\0')
            EXPECT_EQ(err.str(), "");
        else
            EXPECT_NE(err.str().find(c.stderrPart), std::string::npos) << err.str();
    }
    // An error leaves no output file behind, whereas a warning does not hold the file back.
    EXPECT_FALSE(std::filesystem::exists(path("bad.pzl")));
    EXPECT_TRUE(std::filesystem::exists(path("warned.pzl")));
}

TEST_F(PzlToolRun, VersionNamesTheToolAndTheGame) {
    EXPECT_EQ(run({"--version"}), ToolOk);
    EXPECT_EQ(out.str(), "tavrinel-pzl (Tavrinel 2.0A)\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(PzlToolRun, BuildDumpAndCheckOnFiles) {
    // With no -o, the output takes the source's name with the ending .pzl and lands in the same
    // directory.
    ASSERT_EQ(run({"build", "@good.txt"}), ToolOk) << err.str();  // beside the source
    ASSERT_TRUE(std::filesystem::exists(path("good.pzl")));
    // No temporary file may remain beside a finished one.
    EXPECT_FALSE(std::filesystem::exists(path("good.pzl.tmp")));
    const std::string built = readText(path("good.pzl"));

    ASSERT_EQ(run({"dump", "@good.pzl"}), ToolOk) << err.str();
    // The source named no mode, but the dump writes out the one that the mode byte stands for.
    EXPECT_EQ(out.str().rfind("Description: fine\nMode: Solution Only\n\nPuzzle\nClue 1: ONE\n", 0), 0u)
        << out.str();
    // The ending .src shows that a source need not be called .txt.
    write("again.src", out.str());
    ASSERT_EQ(run({"build", "@again.src", "-o", "@again.pzl"}), ToolOk) << err.str();
    EXPECT_EQ(readText(path("again.pzl")), built);

    // A puzzle file is told by its first byte, whatever its name.
    std::filesystem::copy_file(path("good.pzl"), path("content.dat"));
    EXPECT_EQ(run({"check", "@good.pzl", "@content.dat"}), ToolOk);
    EXPECT_NE(err.str().find("content.dat: warning: the name is no 8.3"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("good.pzl"), std::string::npos) << err.str();

    // A dump that fails prints no source.
    write("broken.pzl", built.substr(0, built.size() - 1));
    EXPECT_EQ(run({"dump", "@broken.pzl"}), ToolFileErrors);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("broken.pzl: error: puzzle 1 (byte 218), solution line 3"), std::string::npos)
        << err.str();
}

// A line of one character builds with a warning; check takes the file with
// the same warning, and dump gives the line back as it is stored.
TEST_F(PzlToolRun, LinesOfOneCharacterPassCheckAndDumpAsStored) {
    // Clue 1 gets the lines "Q" and "ONE", the solution "ALL" and ".", so one short line is a
    // letter that is enciphered and the other a sign that is not.
    write("single.txt", "Puzzle\nClue 1: Q\n" + FivePuzzleLines + "Solution: .\n");
    ASSERT_EQ(run({"build", "@single.txt"}), ToolOk) << err.str();
    EXPECT_NE(err.str().find("single.txt:2: warning: a line of one character"), std::string::npos) << err.str();
    const std::string built = readText(path("single.pzl"));

    EXPECT_EQ(run({"check", "@single.pzl"}), ToolOk) << err.str();
    EXPECT_NE(err.str().find("warning: puzzle 1 (byte 218), clue 1 line 1 (byte 218): a line of one character"),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("solution line 2"), std::string::npos) << err.str();

    ASSERT_EQ(run({"dump", "@single.pzl"}), ToolOk) << err.str();
    EXPECT_NE(out.str().find("Clue 1: Q\nClue 1: ONE\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Solution: ALL\nSolution: .\n"), std::string::npos) << out.str();
    write("again.txt", out.str());
    ASSERT_EQ(run({"build", "@again.txt"}), ToolOk) << err.str();
    // The warning is about display only: the stored character survives the dump, and the second
    // build matches byte for byte.
    EXPECT_EQ(readText(path("again.pzl")), built);
}

// Sources drawn from a fixed seed, with empty lines, lines of one character
// and of 65 and 68 columns, over every character a source can hold: build,
// check, dump and build again give the same bytes, and the game reads every
// line of the file as it was written.
TEST_F(PzlToolRun, RandomSourcesComeBackByteForByte) {
    // The standard fixes the numbers mt19937 gives for a seed, but not those of its distributions
    // or of std::shuffle. Using the remainder and a shuffle written out below keeps the sources
    // the same with any library, so a failing round can be repeated.
    std::mt19937 random(612);
    // Gives 0 to n - 1; n must not be 0.
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // Every byte a source can say, dealt from a deck shuffled anew at each
    // pass, so that each of them turns up again and again.
    std::string deck;
    // 254 bytes: 1 to 255 without the line feed, which ends a stored line.
    for (int b = 1; b < 256; ++b)
        if (b != '\n') deck += static_cast<char>(b);
    // Starting at the end of the deck makes the first call shuffle before it deals.
    size_t dealt = deck.size();
    auto text = [&](size_t length) {
        std::string bytes;
        while (bytes.size() < length) {
            if (dealt == deck.size()) {
                // Swaps each place, from the last down to the second, with a random one at or
                // before it. Stopping at 1 also keeps the unsigned index from running below 0.
                for (size_t i = deck.size() - 1; i > 0; --i) std::swap(deck[i], deck[below(i + 1)]);
                dealt = 0;
            }
            bytes += deck[dealt++];
        }
        return bytes;
    };
    auto utf8 = [](const std::string& bytes) {
        std::string result;
        for (const char b : bytes) appendUtf8(result, cp437ToUnicode[static_cast<uint8_t>(b)]);
        return result;
    };
    const char* const keys[ItemCount] = {"Clue 1", "Clue 2", "Clue 3", "Clue 4", "Solution"};
    // An empty line, the one-character line shown as a blank, the last column that shows, and the
    // longest line a record takes.
    const size_t lengths[] = {0, 1, 65, 68};

    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::string source;
        // Up to three lines of 0 to 70 bytes, so that a completely filled field turns up as well.
        for (size_t line = below(4); line > 0; --line) source += "Description: " + utf8(text(below(71))) + "\n";
        const char* const modes[] = {"", "Mode: All Clues\n", "Mode: Solution Only\n"};
        source += modes[below(3)];
        // The strings start out empty, and an entry that gets no statement stays so, which matches
        // the empty line stored for it. There may be no puzzles at all; the file must still build,
        // and the reading loop then has nothing to do.
        std::vector<std::array<std::string, ItemCount * LinesPerItem>> puzzles(below(4));
        for (auto& lines : puzzles) {
            source += "Puzzle\n";
            for (size_t item = 0; item < ItemCount; ++item) {
                for (size_t line = 0, count = below(4); line < count; ++line) {
                    const size_t kind = below(5);
                    // Kinds 0 to 3 pick a fixed length; kind 4 draws one from 2 to 68, as
                    // below(67) gives at most 66.
                    lines[item * LinesPerItem + line] = text(kind < 4 ? lengths[kind] : 2 + below(67));
                    source += std::string(keys[item]) + ": " + utf8(lines[item * LinesPerItem + line]) + "\n";
                }
            }
        }
        write("round.txt", source);
        // Random text brings plenty of warnings, and these do not change the exit status. Fatal,
        // because the steps that follow read the file made here.
        ASSERT_EQ(run({"build", "@round.txt", "-o", "@first.pzl"}), ToolOk) << err.str();
        ASSERT_EQ(run({"check", "@first.pzl"}), ToolOk) << err.str();
        ASSERT_EQ(run({"dump", "@first.pzl"}), ToolOk) << err.str();
        write("dumped.txt", out.str());
        ASSERT_EQ(run({"build", "@dumped.txt", "-o", "@second.pzl"}), ToolOk) << err.str();
        const std::string built = readText(path("first.pzl"));
        ASSERT_EQ(readText(path("second.pzl")), built);

        // Owned by a pointer that calls fclose, so the file is closed even when a fatal assertion
        // leaves the test early.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path("first.pzl").c_str(), "rb"),
                                                                   &std::fclose);
        ASSERT_NE(file, nullptr);
        for (size_t k = 0; k < puzzles.size(); ++k) {
            const uint32_t offset = readLe32(reinterpret_cast<const uint8_t*>(built.data()) + 214 + 4 * k);
            ASSERT_EQ(std::fseek(file.get(), static_cast<long>(offset), SEEK_SET), 0);
            // The array holds the lines item by item, three to an item, in the order of the
            // record, so one seek serves all 15.
            for (const std::string& line : puzzles[k]) {
                uint8_t stored[80];
                readPuzzleLine(stored, file.get(), PuzzleFormatByte);
                // The game shows a line of one character as a blank.
                const std::string expected = (line.size() == 1 ? std::string(" ") : line) + std::string(" \0", 2);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), expected.size()), expected);
            }
        }
    }
}
