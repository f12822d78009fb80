#include <gtest/gtest.h>

#include <string>

#include "platform/dirsearch.h"

namespace {

TEST(PatternMatchTest, StarAndQuestionMarkCaseBlindWithinOneFolder) {
    const std::string as250(250, 'a');
    const std::string as255(255, 'a');
    struct Case {
        std::string pattern, name;
        bool matches;
    } cases[] = {
        // Whole names and the case of ASCII letters.
        {"words.pzl", "words.pzl", true},
        {"words.pzl", "WORDS.PZL", true},
        {"WORDS.PZL", "words.pzl", true},
        {"words.pzl", "words.pz", false},
        {"words.pz", "words.pzl", false},
        {"", "", true},
        {"", "a", false},
        // Only ASCII letters have a case: other bytes match themselves.
        {"\xE9.pzl", "\xC9.pzl", false},
        {"\xE9.pzl", "\xE9.PZL", true},
        {"*.pzl", "\x9B?1049h.pzl", true},
        // '*' takes any run, the empty one too.
        {"*.pzl", "animals.pzl", true},
        {"*.pzl", ".pzl", true},
        {"*.pzl", "animals.txt", false},
        {"*.pzl", "animals.pzl.txt", false},
        {"*", "", true},
        {"**.pzl", "a.pzl", true},
        {"w*.pzl", "words.pzl", true},
        {"w*.pzl", "awords.pzl", false},
        {"*s.pzl", "words.pzl", true},
        {"a*b*c", "abc", true},
        {"a*b*c", "acb", false},
        // A partial match that the '*' must give up and take one byte more.
        {"*ab", "aab", true},
        {"*aab", "aaab", true},
        {"*a*b", "aXbYb", true},
        {"*a*b", "aXbYc", false},
        {"*.pzl", "x.pzl.pzl", true},
        // '?' is exactly one byte, also one byte of a longer UTF-8 character.
        {"w?rds.pzl", "words.pzl", true},
        {"w?rds.pzl", "wrds.pzl", false},
        {"?", "", false},
        {"?*", "", false},
        {"*?", "a", true},
        {"*??", "a", false},
        {"?.pzl", "\xC3\xA9.pzl", false},
        {"??.pzl", "\xC3\xA9.pzl", true},
        // A '/' on either side never matches: a pattern stays in its folder.
        {"sub/a.pzl", "sub/a.pzl", false},
        {"*", "a/b", false},
        {"*.pzl", "a/b.pzl", false},
        // Patterns that make a backtracking match try every way of placing
        // the stars: each answers at once.
        {"*a*a*a*a.pzl", as250, false},
        {"*a*a*a*a.pzl", as250 + ".pzl", true},
        {"*a*a*a*a*a*a", as255 + "b", false},
        {"*?*?*?*?*?*x", std::string(255, 'y'), false},
        {"*a*a*a*a*a*b", as255 + "b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pattern \"" + c.pattern + "\", name \"" + c.name.substr(0, 40) + "\" (" +
                     std::to_string(c.name.size()) + " bytes)");
        EXPECT_EQ(patternMatches(c.pattern.c_str(), c.name.c_str()), c.matches);
    }
}

}  // namespace
