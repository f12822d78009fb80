#pragma once
// The layouts of the game's two files, byte by byte, numbers little-endian,
// and the sizes of the records they fix. The game's reader and saved games
// and the puzzle tool all take them from here.
//
// A puzzle file: the format byte; three description lines of 70 bytes, each
// ending at its first zero byte; the mode byte (0 Solution Only, any other
// All Clues); the puzzle count (16 bits); one 32-bit offset per puzzle; then
// the records. A record is fifteen text lines (clue 1 lines 1 to 3, ...
// clue 4, then the solution's three lines), each its text and a line feed,
// every capital enciphered by its position in the line (alphabets.h).
//
// A saved game: the puzzle count and the number played (16 bits each); the
// table of the puzzles' offsets (32 bits each; 0 for a puzzle handed out);
// the names of the four players (21 bytes each); their eight statistics
// (16 bits each, in the order of savedgame.h); the current player; the
// number of players.

#include <cstddef>
#include <cstdint>

// --- Puzzle files ------------------------------------------------------------

constexpr uint8_t PuzzleFormatByte = 17;
constexpr int DescriptionLines = 3;
constexpr int DescriptionBytes = 70;
constexpr size_t DescriptionOffset = 1;
constexpr size_t ModeByteOffset = 211;
constexpr size_t CountOffset = 212;
constexpr size_t TableOffset = 214;  // the header's length: the table follows it
constexpr size_t OffsetBytes = 4;    // one entry of the table
constexpr int MaxPuzzles = 400;

static_assert(DescriptionOffset + DescriptionLines * DescriptionBytes == ModeByteOffset);
static_assert(CountOffset + 2 == TableOffset);

// The byte at which entry k of the table stands.
constexpr size_t tableEntryOffset(int k) { return TableOffset + OffsetBytes * static_cast<size_t>(k); }

constexpr int ClueCount = 4;
constexpr int ItemCount = 5;      // clues 0..3, the solution 4
constexpr int SolutionItem = 4;
constexpr int LinesPerItem = 3;
constexpr int MaxLineBytes = 68;  // text bytes of a stored line, its line feed not counted
constexpr int LineBytes = 80;     // a line as read: its text, a blank, a zero byte, blanks
constexpr int ShownColumns = 65;  // of a line only these are shown, counted and guessed

// --- Saved games -------------------------------------------------------------

constexpr int MaxPlayers = 4;
constexpr int PlayerNameBytes = 21;  // 20 characters and a zero byte
constexpr int StatsPerPlayer = 8;
