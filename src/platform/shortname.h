#pragma once
// The size of the file names the game lists, opens and saves under: 8.3
// names, at most eight bytes, a dot and three more, kept in a field that
// holds a zero byte after them.

constexpr int ShortNameStemBytes = 8;                // before the dot
constexpr int ShortNameBytes = 12;                   // the whole name
constexpr int ShortNameFieldBytes = ShortNameBytes + 1;  // the name and its zero byte
