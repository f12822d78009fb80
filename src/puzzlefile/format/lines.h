#pragma once
// The text lines of a puzzle record as the game reads them from an open
// puzzle file.

#include <cstdint>
#include <cstdio>

#include "puzzlefile/format/layout.h"

// Reads the next line of `file` into an 80-byte (LineBytes) destination: at
// most MaxLineBytes of text and the line feed, the last byte read taken as
// the line feed also when a text too long for the format left something
// else there; then a blank, a zero byte and blanks to the end. A line of one
// byte reads as blank. Capitals are deciphered when `format` is the puzzle
// format byte. `intact` says whether the record is still readable: once a
// line has met the end of the file (or the caller's seek failed) that line
// and every later one of the record read as empty.
void readRecordLine(uint8_t* destination, std::FILE* file, uint8_t format, bool& intact);

// One line on its own, as readRecordLine of an intact record.
void readPuzzleLine(uint8_t* destination, std::FILE* file, uint8_t format);
