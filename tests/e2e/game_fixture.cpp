#include "game_fixture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

int gameColourOfIndex(int index) {
    if (index < 0 || index > 15) return -1;
    // Swapping bits 0 and 2 maps either numbering onto the other.
    return (index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2);
}

FileList bundledPuzzle(const std::string& name) {
    std::string path = std::string(TAVRINEL_PUZZLE_DIR) + "/" + name + ".pzl";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("no bundled puzzle file " + path);
    return {{name + ".pzl", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())}};
}

void GameTest::start(const std::vector<std::string>& args, const FileList& files,
                     const std::vector<EnvChange>& env) {
    Launch launch;
    launch.args = args;
    launch.env = env;
    start(launch, files);
}

void GameTest::start(Launch launch, const FileList& files) {
    for (const auto& [name, bytes] : files) dir.write(name, bytes);
    launch.cwd = dir.path();
    term_ = std::make_unique<PtyTerminal>(launch);
}

int GameTest::attrAt(int column, int row) const {
    TermCell c = term_->cell(column, row);
    int fg = c.fg.isDefault ? 7 : gameColourOfIndex(c.fg.index);
    int bg = c.bg.isDefault ? 0 : gameColourOfIndex(c.bg.index);
    if (fg < 0 || bg < 0 || bg > 7) return -1;
    return fg | (bg << 4) | (c.blink ? 0x80 : 0);
}
