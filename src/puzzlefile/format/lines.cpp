#include "puzzlefile/format/lines.h"

#include <cstring>

#include "puzzlefile/format/alphabets.h"

namespace {
constexpr int MaxLineRead = MaxLineBytes + 1;  // the text and the line feed
}  // namespace

void readRecordLine(uint8_t* destination, std::FILE* file, uint8_t format, bool& intact) {
    uint8_t work[LineBytes];
    std::memset(work, ' ', sizeof work);
    int length = 0;  // text bytes, the line feed not included
    if (intact) {
        int read = 0;
        bool ended = false;
        while (read < MaxLineRead) {
            int c = std::getc(file);
            if (c == EOF) break;
            work[read++] = static_cast<uint8_t>(c);
            if (c == '\n') {
                ended = true;
                break;
            }
        }
        if (ended || read == MaxLineRead) {
            // The last byte read is taken as the line feed, also when a text
            // too long for the format left something else there.
            length = read - 1;
        } else {
            intact = false;  // the file ended inside the line: nothing of it stays
            std::memset(work, ' ', static_cast<size_t>(read));
            length = 0;
        }
    }
    if (length == 1) work[0] = ' ';
    work[length] = ' ';
    work[length + 1] = 0;
    if (format == PuzzleFormatByte)
        for (int p = 0; p <= length; ++p)
            work[p] = static_cast<uint8_t>(decipherLetter(static_cast<char>(work[p]), p));
    std::memcpy(destination, work, LineBytes);
}

void readPuzzleLine(uint8_t* destination, std::FILE* file, uint8_t format) {
    bool intact = true;
    readRecordLine(destination, file, format, intact);
}
