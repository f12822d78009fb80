// The spelling check itself: how a line splits into words and which words
// the list accepts. A check that accepted everything would let every
// bundled file through, so its refusals are tested here on a small list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spelling.h"

using Words = std::vector<std::string>;

TEST(Spelling, LinesSplitIntoRunsOfLettersAndApostrophes) {
    struct Case {
        const char* text;
        Words words;
    };
    const Case cases[] = {
        {"IT FALLS FROM GREY CLOUDS", {"IT", "FALLS", "FROM", "GREY", "CLOUDS"}},
        {"SWEET-SMELLING, THORNY STEMS!", {"SWEET", "SMELLING", "THORNY", "STEMS"}},
        {"DON'T COUNT YOUR CHICKENS", {"DON'T", "COUNT", "YOUR", "CHICKENS"}},
        {"THE CATS' BOWLS", {"THE", "CATS", "BOWLS"}},
        {"LOVELY, AS IN \"___ GOOD\"", {"LOVELY", "AS", "IN", "GOOD"}},
        {"'QUOTED' WORDS", {"QUOTED", "WORDS"}},
        {"AT 100%, IN °C", {"AT", "IN", "C"}},
        {"___ ' -- 42", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(wordsOf(c.text), c.words) << c.text;
}

TEST(Spelling, WordsAreLookedUpWithoutRegardToCase) {
    const WordList list = readWordList("grey\nGrey\ncolour\ncat\ncat's\ndon't\nI'm\nlion\no'clock\n  tree  \r\n\n");
    struct Case {
        const char* word;
        bool known;
    };
    const Case cases[] = {
        {"GREY", true},       {"grey", true},       {"COLOUR", true},    {"TREE", true},
        {"I'M", true},        {"O'CLOCK", true},    {"DON'T", true},     {"CAT'S", true},
        {"LION'S", true},     // a possessive of a listed word the list lacks
        {"GRAY", false},      {"COLOR", false},     {"DONT", false},     {"DON'S", false},
        {"CAN'T", false},     // a contraction is not a possessive
        {"TIGER'S", false},   {"'S", false},        {"S", false},        {"CATS", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isKnownWord(list, c.word), c.known) << c.word;
}

TEST(Spelling, ExtraWordsCarryTheirReasons) {
    const std::vector<ExtraWord> extras = readExtraWords(
        "# words the list lacks\n"
        "\n"
        "AAH     the sound a doctor asks for\n"
        "PITTER\n"
        "  TOOT\tthe sound of a horn  \n");
    ASSERT_EQ(extras.size(), 3u);
    EXPECT_EQ(extras[0].word, "AAH");
    EXPECT_EQ(extras[0].reason, "the sound a doctor asks for");
    EXPECT_EQ(extras[0].line, 3);
    EXPECT_EQ(extras[1].word, "PITTER");
    EXPECT_EQ(extras[1].reason, "");
    EXPECT_EQ(extras[2].word, "TOOT");
    EXPECT_EQ(extras[2].reason, "the sound of a horn");
    EXPECT_EQ(extras[2].line, 5);
}
