#pragma once
// A saved game file written by hand in hex, and damaged copies of it, for
// the tests of the record's decode and of the Restore command.
//
// Two puzzles, none played (the one in progress, at 0xDE, is written back
// as not yet handed out; the other is at 0x1234); players "Ann" and "Bo";
// Ann's statistics 1, 2, 3, -1, 999, 5, 300, -2, the others fresh; player 2
// (1) to play of 2.

#include <cstdint>
#include <cstring>
#include <vector>

inline const std::vector<uint8_t> expectedSave = [] {
    std::vector<uint8_t> b = {0x02, 0x00, 0x00, 0x00,               // count 2, played 0
                              0xDE, 0x00, 0x00, 0x00,               // the puzzle in progress
                              0x34, 0x12, 0x00, 0x00};
    const char* names[4] = {"Ann", "Bo", "", ""};
    for (const char* n : names) {
        std::vector<uint8_t> field(21, 0);
        std::memcpy(field.data(), n, std::strlen(n));
        b.insert(b.end(), field.begin(), field.end());
    }
    const uint8_t first[16] = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFF, 0xFF,
                               0xE7, 0x03, 0x05, 0x00, 0x2C, 0x01, 0xFE, 0xFF};
    const uint8_t fresh[16] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xE7, 0x03, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), first, first + 16);
    for (int i = 0; i < 3; ++i) b.insert(b.end(), fresh, fresh + 16);
    const uint8_t tail[4] = {0x01, 0x00, 0x02, 0x00};
    b.insert(b.end(), tail, tail + 4);
    return b;
}();

struct DamagedSave {
    const char* what;
    std::vector<uint8_t> bytes;
};

// Copies of expectedSave that are no saved game: too short for its records
// and counts out of their ranges, each one edit away from the good file.
inline std::vector<DamagedSave> damagedSaves() {
    auto with = [](auto change) {
        std::vector<uint8_t> b = expectedSave;
        change(b);
        return b;
    };
    const size_t tail = expectedSave.size() - 4;
    return {
        {"empty", {}},
        {"one byte short", with([](auto& b) { b.pop_back(); })},
        {"count 401", with([](auto& b) { b[0] = 0x91; b[1] = 0x01; })},
        {"count negative", with([](auto& b) { b[1] = 0x80; })},
        {"count 3 for a table of 2", with([](auto& b) { b[0] = 3; })},
        {"played above count", with([](auto& b) { b[2] = 3; })},
        {"played negative", with([](auto& b) { b[2] = 0xFF; b[3] = 0xFF; })},
        {"no players", with([tail](auto& b) { b[tail + 2] = 0; })},
        {"five players", with([tail](auto& b) { b[tail + 2] = 5; })},
        {"current player beyond the count", with([tail](auto& b) { b[tail] = 2; })},
        {"current player negative", with([tail](auto& b) { b[tail] = 0xFF; b[tail + 1] = 0xFF; })},
    };
}
