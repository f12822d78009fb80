#pragma once
// Opening a file for reading only when it is a regular file, without ever
// blocking on what it turned out to be (a FIFO, a device).

#include <cstdio>
#include <string>

// A descriptor open for reading, or -1 when the path cannot be opened or
// is not a regular file. The descriptor blocks again as usual.
int openRegularDescriptor(const std::string& path);

// The same as a binary input stream, or nullptr.
std::FILE* openRegularStream(const std::string& path);
