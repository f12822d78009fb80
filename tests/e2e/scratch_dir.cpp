/*
 * Keeps a test's files in a directory of its own, made by the constructor and removed by the
 * destructor. The other methods reach their files through file(), which joins a name to the path
 * fixed at construction.
 */
#include "scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchDir::ScratchDir(const FileList& files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrinel-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the pattern holds the real path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    for (const auto& [name, bytes] : files) write(name, bytes);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The overload with an error code does not report a failed removal by throwing, which matters
    // in a destructor.
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file(name));
}

void ScratchDir::copyIn(const std::filesystem::path& source, const std::string& name) const {
    std::filesystem::copy_file(source, file(name), std::filesystem::copy_options::overwrite_existing);
}

std::string ScratchDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    // A file that cannot be opened yields no characters, hence the empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

std::vector<std::string> ScratchDir::names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        if (entry.is_regular_file()) out.push_back(entry.path().filename().string());
    // Directory iteration has no set order; sorting makes results comparable.
    std::sort(out.begin(), out.end());
    return out;
}
