#pragma once
// A temporary directory for one test, removed with everything in it at the
// end of the test.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Files by name and content.
using FileList = std::vector<std::pair<std::string, std::string>>;

class ScratchDir {
public:
    explicit ScratchDir(const FileList& files = {});
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const;
    void copyIn(const std::filesystem::path& source, const std::string& name) const;
    // The content of a file; empty when there is none.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names of the ordinary files in the directory, sorted.
    std::vector<std::string> names() const;

private:
    std::string path_;
};
