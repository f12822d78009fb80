#pragma once
// The search for puzzle and other game files: in the current directory and,
// when it holds no match, in a list of folders.
//
// Matches are the ordinary files (or links to them) whose names fit the
// 13-byte name field: at most 12 bytes, not beginning with a blank, without
// control bytes. Patterns use '*' and '?' only and are matched without
// regard to case ("*.pzl" finds WORDS.PZL); a '/' in a pattern never
// matches, so a pattern cannot reach outside a folder. Within a folder the
// matches come in byte order of their names, the same on every search.

#include <string>
#include <vector>

#include "platform/shortname.h"

// One match: its folder (empty for the current directory) and its name.
struct FoundFile {
    std::string folder;
    std::string name;
};

// The path to open a match by: the name alone in the current directory,
// else folder/name.
std::string foundPath(const FoundFile& file);

struct FileSearch {
    char name[ShortNameFieldBytes] = {};  // the current match, zero-terminated
    std::vector<FoundFile> matches;  // every match of the last search
    size_t position = 0;             // index of `name` in matches
};

// True when a file of this name can be listed: at most 12 bytes, not
// beginning with a blank, without control bytes.
bool listableName(const char* name);

// True when the pattern matches `name`, case-blind, with '*' for any run
// and '?' for any one byte. Takes steps in the order of the pattern's
// length times the name's, whatever the two hold.
bool patternMatches(const char* pattern, const char* name);

// Searches the current directory afresh. Returns true and fills search.name
// with the first match, or returns false (name empty) when nothing matches.
bool findFirst(const char* pattern, FileSearch& search);

// Searches the current directory and, when it holds no match, each of
// `folders` in order: one list, in which a name already found in an earlier
// folder is not listed again. A folder that is missing or unreadable adds
// nothing. Returns as findFirst does.
bool findInFolders(const char* pattern, const std::vector<std::string>& folders, FileSearch& search);

// Steps to the next match of the last search. Returns false at the end.
bool findNext(FileSearch& search);

// Goes back to the first match of the last search, without searching again.
void rewindSearch(FileSearch& search);

// The match at the current position (empty folder and name past the end).
FoundFile currentMatch(const FileSearch& search);

// A file of the current directory or of `folders` that matches the pattern
// but is never listed because its name is longer than 12 bytes; empty when
// there is none.
std::string nameTooLong(const char* pattern, const std::vector<std::string>& folders);
