#pragma once
// Golden files: text the game draws, compared whole with a file kept in
// tests/unit/golden. Only for output that is the same on every run. With
// TAVRINEL_UPDATE_GOLDEN=1 in the environment the file is written instead
// of compared; a failure names the command that does that.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/utf8.h"

// Rows top..bottom, columns left..right of `screen` as UTF-8 text, a line
// feed after each row.
inline std::string screenRegionText(const Screen& screen, int left, int top, int right, int bottom) {
    std::string text;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) appendUtf8(text, cp437ToUnicode[screen.at(column, row).ch]);
        text += '\n';
    }
    return text;
}

inline void expectGolden(const std::string& name, const std::string& text, const std::string& testFilter) {
    const std::string path = std::string(TAVRINEL_GOLDEN_DIR) + "/" + name;
    const char* update = std::getenv("TAVRINEL_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    char self[4096] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = length > 0 ? std::string(self, static_cast<size_t>(length)) : "unit_tests";
    EXPECT_EQ(text, golden.str()) << "the golden file " << path << " differs; when the new text is right, write it with\n"
                                  << "  TAVRINEL_UPDATE_GOLDEN=1 " << program << " --gtest_filter='" << testFilter << "'";
}
