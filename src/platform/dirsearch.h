#pragma once
// The search for puzzle and other game files in the current directory.
//
// Matches are the ordinary files (or links to them) of the current directory
// whose names fit the 13-byte name field: at most 12 bytes, not beginning
// with a blank, without control bytes. Patterns use '*' and '?' only and are
// matched without regard to case ("*.pzl" finds WORDS.PZL); a '/' in a
// pattern never matches, so a pattern cannot reach outside the directory.
// Matches come in byte order of their names, the same on every search.

#include <string>
#include <vector>

struct FileSearch {
    char name[13] = {};               // the current match, zero-terminated
    std::vector<std::string> matches;  // every match of the last findFirst
    size_t position = 0;               // index of `name` in matches
};

// True when the pattern (at most 12 bytes after the directory's view) matches
// `name`, case-blind, with '*' for any run and '?' for any one byte.
bool patternMatches(const char* pattern, const char* name);

// Searches afresh. Returns true and fills search.name with the first match,
// or returns false (name empty) when nothing matches.
bool findFirst(const char* pattern, FileSearch& search);

// Steps to the next match of the last findFirst. Returns false at the end.
bool findNext(FileSearch& search);
