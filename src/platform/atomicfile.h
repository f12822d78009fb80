#pragma once
// Files written whole or not at all: the bytes go to a temporary file in the
// same folder, which is synced and then renamed over the file. A game killed
// in the middle leaves the old file as it was.
//
// Every temporary is locked (flock) by its writer from the moment it has a
// name until it is renamed or removed, so that a temporary whose lock can be
// taken was left by a game that no longer runs. Where the file system can,
// the temporary is created without a name (O_TMPFILE) and named only once it
// is whole; elsewhere it is created named and locked at once.

#include <cstdint>
#include <string>
#include <vector>

// The temporaries are named this prefix and six letters or digits.
constexpr const char* TemporaryPrefix = ".tavrinel-save-";

enum class TemporaryKind {
    Unnamed,  // O_TMPFILE where the file system has it, else Named
    Named,    // named from the start
};

// Writes `bytes` to `name` in `folder` (empty: the current directory),
// replacing the file only when the new one is whole on disk. Returns 0, or
// the error number of the step that failed (the old file is whole then, and
// no temporary is left behind).
int writeFileWhole(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes,
                   TemporaryKind kind = TemporaryKind::Unnamed);

// Removes the temporaries in `folder` that no running game holds. Anything
// else (other names, a temporary still locked, what is no regular file) is
// left alone.
void removeAbandonedTemporaries(const std::string& folder);

// A temporary being written, for writeFileWhole and its tests.
struct Temporary {
    int folderFd = -1;  // the folder, open
    int fd = -1;        // the temporary, open and locked
    std::string name;   // empty while it has no name
};

// Creates a locked temporary in `folder`. Returns 0 or an error number.
int createTemporary(const std::string& folder, TemporaryKind kind, Temporary& temporary);
// Gives an unnamed temporary its name (a named one keeps its own).
int nameTemporary(Temporary& temporary);
// Closes the temporary, removing it when it still has its temporary name.
void discardTemporary(Temporary& temporary);
