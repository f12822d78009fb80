/*
 * Checks which folders hold puzzles and saves, and which files a name pattern finds in them. The
 * first test hands made-up environments to dataFoldersFrom and needs no files. The other two build
 * real trees in a TemporaryDirectory, which is also the current directory, since names created
 * relative to it are looked up under its path. findInFolders takes matches from the current
 * directory and, failing those, from the folder list; nameTooLong looks in both for a name the
 * listing leaves out. Folder order matters, as it decides which of two equal names is found.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/datafolders.h"
#include "platform/dirsearch.h"
#include "tempdir.h"

namespace {

TEST(PuzzleFoldersTest, TheFoldersFollowTheEnvironmentAndTheProgramsOwnPlace) {
    const std::vector<std::string> usrLocalOnly = {"/usr/local/share/tavrinel/puzzles"};
    struct Case {
        const char* what;
        // The values are, in order, the list that replaces the puzzle folders, XDG_DATA_HOME,
        // XDG_DATA_DIRS, the home folder and the program's path. Unset and empty differ for the
        // first: nullopt gives the usual list, an empty string gives no puzzle folders at all.
        FolderEnvironment env;
        std::vector<std::string> puzzles;
        std::string saves;
    } cases[] = {
        {"defaults under /usr/games",
         {std::nullopt, std::nullopt, std::nullopt, "/home/u", "/usr/games/tavrinel"},
         {"/home/u/.local/share/tavrinel/puzzles", "/usr/share/tavrinel/puzzles", "/usr/local/share/tavrinel/puzzles"},
         "/home/u/.local/share/tavrinel/saves"},
        {"a prefix of its own, XDG folders with a relative entry",
         {std::nullopt, "/data/", "/a:rel/x::/b/", "/home/u", "/opt/tav/bin/tavrinel"},
         {"/data/tavrinel/puzzles", "/opt/tav/share/tavrinel/puzzles", "/a/tavrinel/puzzles", "/b/tavrinel/puzzles"},
         "/data/tavrinel/saves"},
        {"XDG_DATA_HOME not absolute, XDG_DATA_DIRS empty",
         {std::nullopt, "data", "", "/home/u", ""},
         {"/home/u/.local/share/tavrinel/puzzles", "/usr/local/share/tavrinel/puzzles", "/usr/share/tavrinel/puzzles"},
         "/home/u/.local/share/tavrinel/saves"},
        {"TAVRINEL_PUZZLES replaces the list",
         {"/p1:rel::/p1/:/p2", "/data", "/a", "/home/u", "/usr/games/tavrinel"},
         {"/p1", "rel", "/p2"},
         "/data/tavrinel/saves"},
        {"TAVRINEL_PUZZLES set and empty", {"", std::nullopt, std::nullopt, "/home/u", "/usr/games/tavrinel"}, {},
         "/home/u/.local/share/tavrinel/saves"},
        {"no home folder", {std::nullopt, std::nullopt, "/usr/local/share", std::nullopt, ""}, usrLocalOnly, ""},
        {"the root written // is the root", {std::nullopt, "//", "//:/:///", "/home/u", ""},
         {"/tavrinel/puzzles"}, "/tavrinel/saves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the first case /usr/games/tavrinel has the prefix /usr, so /usr/share comes ahead of
        // the default /usr/local/share and is not listed again after it.
        DataFolders folders = dataFoldersFrom(c.env);
        EXPECT_EQ(folders.puzzleFolders, c.puzzles);
        EXPECT_EQ(folders.saveFolder, c.saves);
    }
}

// A tree of folders and the matches, in order, that each search gives.
TEST(PuzzleFoldersTest, TheCurrentDirectoryFirstThenTheFoldersAsOneList) {
    TemporaryDirectory directory;
    namespace fs = std::filesystem;
    const std::string root = directory.path().string();
    // create_directory makes a single level, so a parent stands before its children. two/sub.pzl
    // is a folder whose name fits *.pzl and must stay out of the results.
    for (const char* folder : {"cwd", "cwd/sub", "one", "two", "two/sub.pzl", "empty"}) fs::create_directory(folder);
    // longname1 has nine letters, one more than a listed name may have, and plain is a file that a
    // case passes as a folder.
    for (const char* file : {"one/b.pzl", "one/a.pzl", "one/notes.txt", "one/longname1.pzl", "two/c.pzl",
                             "two/a.pzl", "cwd/sub/a.pzl", "plain"})
        TemporaryDirectory::write(file, {});
    fs::create_symlink(root + "/loop", root + "/loop");  // cannot be opened
    // Links are followed: to a file, to a folder, to nothing; a FIFO is no
    // ordinary file.
    fs::create_directory("links");
    // The targets are absolute because a relative one would be resolved from the folder that holds
    // the link.
    fs::create_symlink(root + "/one/a.pzl", "links/tofile.pzl");
    fs::create_symlink(root + "/two", "links/tofolder.pzl");
    fs::create_symlink(root + "/missing.pzl", "links/dangling.pzl");
    ASSERT_EQ(mkfifo("links/fifo.pzl", 0600), 0);
    const std::string one = root + "/one", two = root + "/two", links = root + "/links";
    // The searched folders were made absolute above, so they still hold after this change of
    // directory.
    fs::current_path("cwd");

    using Found = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::vector<std::string> hereFiles;
        const char* pattern;
        std::vector<std::string> folders;
        // An empty folder string marks a match in the current directory.
        Found found;
    } cases[] = {
        {"matches here: no folder is searched", {"x.pzl"}, "*.pzl", {one, two}, {{"", "x.pzl"}}},
        {"none here: the folders in order, a name once", {}, "*.pzl", {one, two},
         {{one, "a.pzl"}, {one, "b.pzl"}, {two, "c.pzl"}}},
        {"the other order", {}, "*.pzl", {two, one}, {{two, "a.pzl"}, {two, "c.pzl"}, {one, "b.pzl"}}},
        {"a name given", {"x.pzl"}, "c*.pzl", {one, two}, {{two, "c.pzl"}}},
        {"a name with a slash matches nowhere", {}, "sub/a.pzl", {one, two, root + "/cwd"}, {}},
        {"a name too long here counts as none", {"weathers1.pzl"}, "*.pzl", {one}, {{one, "a.pzl"}, {one, "b.pzl"}}},
        {"missing, plain and unopenable folders add nothing", {}, "*.pzl",
         {root + "/missing", root + "/plain", root + "/loop", root + "/empty", one}, {{one, "a.pzl"}, {one, "b.pzl"}}},
        {"no folders", {}, "*.pzl", {}, {}},
        {"a link to a file is listed, to a folder or to nothing not, nor a FIFO", {}, "*.pzl", {links},
         {{links, "tofile.pzl"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : c.hereFiles) TemporaryDirectory::write(file, {});
        FileSearch search;
        bool any = findInFolders(c.pattern, c.folders, search);
        Found found;
        for (const FoundFile& f : search.matches) found.emplace_back(f.folder, f.name);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(any, !c.found.empty());
        if (any) {
            // The search also leaves the name of its first match in name.
            EXPECT_STREQ(search.name, c.found[0].second.c_str());
        }
        // The next case must start with no puzzle file in the current directory, or its folders
        // would not be searched.
        for (const std::string& file : c.hereFiles) fs::remove(file);
    }
    fs::current_path(root);
}

TEST(PuzzleFoldersTest, ANameTooLongToListIsNamedFromAnyFolderSearched) {
    TemporaryDirectory directory;
    namespace fs = std::filesystem;
    for (const char* folder : {"a", "b"}) fs::create_directory(folder);
    TemporaryDirectory::write("b/weatherwords.pzl", {});
    TemporaryDirectory::write("b/short.pzl", {});
    EXPECT_EQ(nameTooLong("*.pzl", {"a"}), "");
    EXPECT_EQ(nameTooLong("*.pzl", {"a", "b"}), "weatherwords.pzl");
    EXPECT_EQ(nameTooLong("short*.pzl", {"b"}), "");
    TemporaryDirectory::write("crosswords.pzl", {});
    // The current directory is searched too, and its long name is reported ahead of the one in b.
    EXPECT_EQ(nameTooLong("*.pzl", {"b"}), "crosswords.pzl");
}

}  // namespace
