/*
 * Makes folder chains, tests write access and looks up names regardless of case, with an empty
 * folder standing for "." in the last two.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dirsearch.h"

int makeFolders(const std::string& path) {
    // Starting at 1 skips a leading '/', which would give an empty part. "/a/b" makes "/a", then
    // "/a/b".
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    // EEXIST also comes for an ordinary file, so the type is checked here.
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

bool folderWritable(const std::string& folder) { return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0; }

std::string findIgnoringCase(const std::string& folder, const std::string& name) {
    const std::string exact = foundPath({folder, name});
    struct stat info;
    // lstat does not follow links, so a dangling one counts as found.
    if (lstat(exact.c_str(), &info) == 0) return exact;
    std::string found;
    if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = foundPath({folder, entry->d_name});
                break;
            }
        }
        closedir(dir);
    }
    return found;
}
