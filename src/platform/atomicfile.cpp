#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr int NameLetters = 6;
constexpr int NameAttempts = 100;

// Six letters or digits that no other writer is likely to pick.
std::string randomTemporaryName() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[NameLetters] = {};
    if (getentropy(bytes, sizeof bytes) != 0) {
        // No entropy source: the time and the process still make a name, and
        // a taken one is only tried again.
        unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761UL ^ static_cast<unsigned long>(clock());
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(mix >>= 5);
    }
    std::string name = TemporaryPrefix;
    for (unsigned char b : bytes) name += letters[b % (sizeof letters - 1)];
    return name;
}

bool isTemporaryName(const char* name) {
    size_t prefix = std::strlen(TemporaryPrefix);
    if (std::strncmp(name, TemporaryPrefix, prefix) != 0 || std::strlen(name) != prefix + NameLetters) return false;
    for (const char* c = name + prefix; *c; ++c)
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) return false;
    return true;
}

// True when `name` in the folder is the very file open as `fd`.
bool nameIsFile(int folderFd, const char* name, int fd) {
    struct stat byName, byFd;
    return fstatat(folderFd, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &byFd) == 0 &&
           byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

int openFolder(const std::string& folder) {
    return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

mode_t fileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int createNamed(Temporary& t) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = randomTemporaryName();
        int fd = openat(t.folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return errno;
        // Between the creation and the lock another game's clean-up may have
        // taken the file for abandoned. Once the lock is held and the name
        // still leads to this file, nobody else removes it.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && nameIsFile(t.folderFd, name.c_str(), fd)) {
            t.fd = fd;
            t.name = name;
            return 0;
        }
        close(fd);
    }
    return EEXIST;
}

}  // namespace

int createTemporary(const std::string& folder, TemporaryKind kind, Temporary& t) {
    t = Temporary{};
    t.folderFd = openFolder(folder);
    if (t.folderFd < 0) return errno;
    if (kind == TemporaryKind::Unnamed) {
        int fd = openat(t.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Locked before it can have a name.
            flock(fd, LOCK_EX);
            t.fd = fd;
            return 0;
        }
        // The file system cannot make unnamed files: a named one will do.
    }
    int error = createNamed(t);
    if (error != 0) {
        close(t.folderFd);
        t.folderFd = -1;
    }
    return error;
}

int nameTemporary(Temporary& t) {
    if (!t.name.empty()) return 0;
    std::string self = "/proc/self/fd/" + std::to_string(t.fd);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = randomTemporaryName();
        if (linkat(AT_FDCWD, self.c_str(), t.folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

void discardTemporary(Temporary& t) {
    if (!t.name.empty() && t.folderFd >= 0) unlinkat(t.folderFd, t.name.c_str(), 0);
    if (t.fd >= 0) close(t.fd);
    if (t.folderFd >= 0) close(t.folderFd);
    t = Temporary{};
}

int writeFileWhole(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes,
                   TemporaryKind kind) {
    removeAbandonedTemporaries(folder);
    Temporary t;
    int error = createTemporary(folder, kind, t);
    if (error != 0) return error;
    bool unnamed = t.name.empty();
    error = writeAll(t.fd, bytes);
    if (error == 0 && fchmod(t.fd, fileMode()) != 0) error = errno;
    if (error == 0 && fsync(t.fd) != 0) error = errno;
    if (error == 0) {
        error = nameTemporary(t);
        if (error != 0 && unnamed) {
            // No way to name an unnamed file here (no /proc): write it again
            // as a named temporary.
            discardTemporary(t);
            return writeFileWhole(folder, name, bytes, TemporaryKind::Named);
        }
    }
    if (error == 0 && renameat(t.folderFd, t.name.c_str(), t.folderFd, name.c_str()) != 0) error = errno;
    if (error != 0) {
        discardTemporary(t);
        return error;
    }
    t.name.clear();  // it is the file now
    fsync(t.folderFd);
    discardTemporary(t);
    return 0;
}

void removeAbandonedTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    int folderFd = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!isTemporaryName(name)) continue;
        int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        // A lock that can be taken belongs to nobody: its writer has ended.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            nameIsFile(folderFd, name, fd))
            unlinkat(folderFd, name, 0);
        close(fd);
    }
    closedir(dir);
}
