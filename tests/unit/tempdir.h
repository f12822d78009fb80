/*
 * Makes a uniquely named directory the working directory for as long as the object lives, and
 * reads and writes whole files by name. The working directory belongs to the whole process, so
 * nested objects must end in reverse order.
 */
#pragma once
// Runs a test inside a fresh temporary directory, removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        previous_ = std::filesystem::current_path();
        // A writable array, because mkdtemp puts the unique letters over the six Xs in place.
        char pattern[] = "/tmp/tavrinel-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~TemporaryDirectory() {
        std::filesystem::current_path(previous_);
        // A directory whose permissions a test took away could not be emptied, so they are
        // restored first. Errors are dropped to keep these two calls from throwing in a
        // destructor.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

    static void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static std::vector<uint8_t> read(const std::string& name) {
        // A file that cannot be opened gives the same empty result as an empty file.
        std::vector<uint8_t> bytes;
        std::FILE* f = std::fopen(name.c_str(), "rb");
        if (f == nullptr) return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return bytes;
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};
