#pragma once
// Folders on the file system: making them, asking whether one can be
// written, finding a file in one whatever the case of its name.

#include <string>

// Makes `path` and each folder above it that is missing, with mode 0700.
// Returns 0 when `path` is a folder then, else the error number (ENOTDIR
// when it is something else).
int makeFolders(const std::string& path);

// Whether this process may create files in `folder` (empty: the current
// directory).
bool folderWritable(const std::string& folder);

// The path of `name` in `folder` (empty: the current directory), as
// foundPath gives it: the name itself when it exists (as anything, a link
// or a folder too: the opening decides), else the first entry whose name
// differs from it only in the case of its ASCII letters. Empty when there
// is none.
std::string findIgnoringCase(const std::string& folder, const std::string& name);
