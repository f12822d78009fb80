/*
 * Copies the fixed fields and the offset table out of raw bytes, with each length checked before
 * the bytes it covers are read.
 */
#include "puzzlefile/format/header.h"

#include <cstring>

#include "puzzlefile/format/bytes.h"

HeaderCheck parsePuzzleHeader(std::span<const uint8_t> bytes, PuzzleHeader& header) {
    if (bytes.empty()) return HeaderCheck::Empty;
    if (bytes[0] != PuzzleFormatByte) return HeaderCheck::NotPuzzleFile;
    if (bytes.size() < TableOffset) return HeaderCheck::EndsInHeader;
    for (int line = 0; line < DescriptionLines; ++line)
        std::memcpy(header.description[line],
                    bytes.data() + DescriptionOffset + static_cast<size_t>(line) * DescriptionBytes,
                    DescriptionBytes);
    header.modeByte = bytes[ModeByteOffset];
    header.storedCount = readLe16(bytes.data() + CountOffset);
    // Read as signed, a stored 0xFFFF is -1 and is refused here, before it can size the table.
    const auto count = static_cast<int16_t>(header.storedCount);
    if (count < 0 || count > MaxPuzzles) return HeaderCheck::TooManyPuzzles;
    // The offset of entry `count` is the table's end: 2 puzzles need 222 bytes.
    if (bytes.size() < tableEntryOffset(count)) return HeaderCheck::EndsInTable;
    header.puzzleCount = count;
    for (int k = 0; k < count; ++k) header.puzzleOffset[k] = readLe32(bytes.data() + tableEntryOffset(k));
    return HeaderCheck::Whole;
}
