#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/atomicfile.h"
#include "tempdir.h"

namespace {

const std::vector<uint8_t> NewBytes = {'n', 'e', 'w'};
const std::vector<uint8_t> OldBytes = {'o', 'l', 'd'};

std::set<std::string> namesHere() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename().string());
    return names;
}

// A temporary left open and locked, as by a game still writing it: a lock
// of another open file, which conflicts with the clean-up's as another
// process's would.
struct HeldTemporary {
    int fd;
    explicit HeldTemporary(const char* name) {
        TemporaryDirectory::write(name, {'h'});
        fd = open(name, O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
    }
    ~HeldTemporary() { close(fd); }
};

// The file size limit is 1 byte until the guard puts it back.
struct TinyFileSizeLimit {
    rlimit saved{};
    void (*previous)(int);
    TinyFileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tiny = saved;
        tiny.rlim_cur = 1;
        previous = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~TinyFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
};

const TemporaryKind BothKinds[] = {TemporaryKind::Unnamed, TemporaryKind::Named};
const char* kindName(TemporaryKind kind) { return kind == TemporaryKind::Unnamed ? "unnamed first" : "named"; }

TEST(AtomicFileTest, AWriteReplacesTheFileAndLeavesNothingElse) {
    TemporaryDirectory directory;
    for (TemporaryKind kind : BothKinds) {
        SCOPED_TRACE(kindName(kind));
        TemporaryDirectory::write("game.SVD", OldBytes);
        EXPECT_EQ(writeFileWhole("", "game.SVD", NewBytes, kind), 0);
        EXPECT_EQ(TemporaryDirectory::read("game.SVD"), NewBytes);
        EXPECT_EQ(namesHere(), std::set<std::string>{"game.SVD"});
    }
}

// The umask is 0 until the guard puts it back.
struct UmaskGuard {
    mode_t saved = umask(0);
    ~UmaskGuard() { umask(saved); }
};

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "0%03o", static_cast<unsigned>(mode));
    return text;
}

// A temporary made with a name starts private (0600), as it must while it is
// being written; the file it becomes follows the umask like any other file.
// The named kind is the way a file system without O_TMPFILE goes.
TEST(AtomicFileTest, TheFileWrittenFollowsTheUmaskWhicheverWayItsTemporaryIsMade) {
    TemporaryDirectory directory;
    UmaskGuard guard;
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    const Case cases[] = {{022, 0644}, {002, 0664}, {077, 0600}};
    for (TemporaryKind kind : BothKinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", umask " + octal(c.umask));
            std::filesystem::remove("game.SVD");
            umask(c.umask);
            EXPECT_EQ(writeFileWhole("", "game.SVD", NewBytes, kind), 0);
            struct stat info {};
            ASSERT_EQ(stat("game.SVD", &info), 0);
            EXPECT_EQ(octal(info.st_mode & 07777), octal(c.mode));
        }
}

TEST(AtomicFileTest, ASaveRemovesAbandonedTemporariesButNotHeldOnesOrLookAlikes) {
    TemporaryDirectory directory;
    const std::set<std::string> kept = {
        ".tavrinel-save-HELD01",   // a game is writing it
        ".tavrinel-save-abc1234",  // seven letters: not ours
        ".tavrinel-save-ab.123",   // not letters or digits
        "tavrinel-save-abc123",    // no dot
        ".tavrinel-save-dir000",   // a folder
        "notes.txt",
    };
    for (const char* abandoned : {".tavrinel-save-abc123", ".tavrinel-save-ZZZZZZ"})
        TemporaryDirectory::write(abandoned, {'x'});
    for (const std::string& name : kept)
        if (name != ".tavrinel-save-HELD01" && name != ".tavrinel-save-dir000") TemporaryDirectory::write(name, {'k'});
    std::filesystem::create_directory(".tavrinel-save-dir000");
    HeldTemporary held(".tavrinel-save-HELD01");

    EXPECT_EQ(writeFileWhole("", "game.SVD", NewBytes), 0);
    std::set<std::string> expected = kept;
    expected.insert("game.SVD");
    EXPECT_EQ(namesHere(), expected);
}

// The moment a killed game leaves a temporary is after it has a name and
// before the rename. While its writer lives, no clean-up takes it; once the
// writer is gone (its descriptors closed without a removal), the next one
// does.
TEST(AtomicFileTest, ATemporaryIsNeverTakenForAbandonedWhileItsWriterRuns) {
    TemporaryDirectory directory;
    for (TemporaryKind kind : BothKinds) {
        SCOPED_TRACE(kindName(kind));
        Temporary writing;
        ASSERT_EQ(createTemporary("", kind, writing), 0);
        ASSERT_EQ(nameTemporary(writing), 0);
        ASSERT_FALSE(writing.name.empty());
        EXPECT_EQ(writing.name.rfind(TemporaryPrefix, 0), 0u) << writing.name;
        removeAbandonedTemporaries("");
        EXPECT_TRUE(std::filesystem::exists(writing.name));

        close(writing.fd);  // the writer is killed
        close(writing.folderFd);
        removeAbandonedTemporaries("");
        EXPECT_FALSE(std::filesystem::exists(writing.name));
        EXPECT_TRUE(namesHere().empty());
    }
}

TEST(AtomicFileTest, AWriteThatFailsKeepsTheOldFileAndRemovesItsTemporary) {
    TemporaryDirectory directory;
    TemporaryDirectory::write("plain", {});
    for (TemporaryKind kind : BothKinds) {
        SCOPED_TRACE(kindName(kind));
        TemporaryDirectory::write("game.SVD", OldBytes);
        {
            TinyFileSizeLimit limit;
            EXPECT_EQ(writeFileWhole("", "game.SVD", NewBytes, kind), EFBIG);
        }
        EXPECT_EQ(writeFileWhole("plain", "game.SVD", NewBytes, kind), ENOTDIR);
        EXPECT_EQ(writeFileWhole("missing", "game.SVD", NewBytes, kind), ENOENT);
        EXPECT_EQ(TemporaryDirectory::read("game.SVD"), OldBytes);
        EXPECT_EQ(namesHere(), (std::set<std::string>{"game.SVD", "plain"}));
    }
}

}  // namespace
