#pragma once
// Opening and reading a file only when it is a regular file, without ever
// blocking on what it turned out to be (a FIFO, a device).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A descriptor open for reading, or -1 when the path cannot be opened or
// is not a regular file. The descriptor blocks again as usual.
int openRegularDescriptor(const std::string& path);

// The same as a binary input stream, or nullptr.
std::FILE* openRegularStream(const std::string& path);

// Reads the regular file at `path` whole into `bytes`. False when it cannot
// be opened as one, a read fails, or it holds more than `limit` bytes.
bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes);
