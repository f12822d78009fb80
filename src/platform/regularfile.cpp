#include "platform/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int openRegularDescriptor(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. Whether it is a regular file is asked of the open file itself,
    // so that the name cannot change in between.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::FILE* openRegularStream(const std::string& path) {
    int fd = openRegularDescriptor(path);
    if (fd < 0) return nullptr;
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) close(fd);
    return stream;
}

bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
    int fd = openRegularDescriptor(path);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) <= limit;
    // One byte more than the limit, so that a file that grew meanwhile is
    // still found too long.
    bytes.assign(limit + 1, 0);
    size_t done = 0;
    while (ok) {
        ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
        if (done > limit) ok = false;
    }
    close(fd);
    bytes.resize(done);
    return ok;
}
