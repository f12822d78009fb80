// The file-system helpers of the platform: reading a regular file whole
// within a limit, making folders, finding a name whatever its case.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/folders.h"
#include "platform/regularfile.h"
#include "tempdir.h"

namespace {

TEST(RegularFileTest, AFileIsReadWholeUpToTheLimitAndRefusedBeyondIt) {
    // While this object lives, its directory is the working directory, so the relative names below
    // land in it.
    TemporaryDirectory directory;
    constexpr size_t Limit = 10;
    std::filesystem::create_directory("folder");
    // A plain open for reading waits for a writer, and this FIFO has none: a reader that opened it
    // that way would hang the test.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    struct Case {
        const char* what;
        const char* path;
        size_t bytes;  // written to the path first, when it is no folder or FIFO
        bool read;
    } cases[] = {
        {"empty", "empty", 0, true},
        {"at the limit", "ten", Limit, true},
        {"one past it", "eleven", Limit + 1, false},
        {"a folder", "folder", 0, false},
        {"a FIFO, without blocking", "fifo", 0, false},
        {"missing", "missing", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> contents;
        for (size_t i = 0; i < c.bytes; ++i) contents.push_back(static_cast<uint8_t>('a' + i));
        const std::string path = c.path;
        if (path != "folder" && path != "fifo" && path != "missing") TemporaryDirectory::write(path, contents);
        // Old contents must be replaced, not added to, so for the empty file the vector has to
        // come back empty. What a refusal leaves in it is not checked.
        std::vector<uint8_t> bytes = {1, 2, 3};
        EXPECT_EQ(readRegularFile(path, Limit, bytes), c.read);
        if (c.read) {
            EXPECT_EQ(bytes, contents);
        }
    }
}

TEST(FoldersTest, MakingFoldersMakesEachMissingOneAndRefusesAFileInTheWay) {
    TemporaryDirectory directory;
    const std::string base = directory.path().string();
    EXPECT_EQ(makeFolders(base + "/a/b/c"), 0);
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        SCOPED_TRACE(folder);
        struct stat info;
        ASSERT_EQ(stat(folder, &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The folders made on the way get the same owner-only mode as the last one.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(makeFolders(base + "/a/b"), 0);  // already there
    TemporaryDirectory::write("file", {});
    // makeFolders answers with an errno value, 0 for success. mkdir alone would report EEXIST for
    // a file as the last part of the path; here both cases give ENOTDIR.
    EXPECT_EQ(makeFolders(base + "/file"), ENOTDIR);
    EXPECT_EQ(makeFolders(base + "/file/below"), ENOTDIR);
}

TEST(FoldersTest, ANameIsFoundAsItStandsElseWhateverItsCase) {
    TemporaryDirectory directory;
    std::filesystem::create_directory("saves");
    TemporaryDirectory::write("saves/GAME.svd", {});
    TemporaryDirectory::write("here.SVD", {});
    // `found` is the spelling on the disk joined to the folder. An empty folder stands for the
    // working directory and adds no prefix; an empty result means no match, also when the folder
    // itself is missing.
    struct Case {
        const char* folder;
        const char* name;
        const char* found;
    } cases[] = {
        {"saves", "GAME.svd", "saves/GAME.svd"},
        {"saves", "game.SVD", "saves/GAME.svd"},
        {"saves", "game.SV1", ""},
        {"", "here.SVD", "here.SVD"},
        {"", "HERE.svd", "here.SVD"},
        {"missing", "here.SVD", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << c.name);
        EXPECT_EQ(findIgnoringCase(c.folder, c.name), c.found);
    }
}

}  // namespace
