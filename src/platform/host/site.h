#pragma once
// The page the host serves to devices: a fixed list of files (the remote
// page, its modules and styles, xterm.js), read once at start from the site
// folder, each with its type. Nothing else is ever served from the folder.

#include <string>
#include <string_view>
#include <vector>

struct SiteFile {
    std::string name;  // below the site folder: "remote.html", "xterm/xterm.js"
    std::string type;  // its Content-Type
    std::string body;
};

struct Site {
    std::vector<SiteFile> files;
    // The file a request's path names ("/" is the remote page), or nullptr.
    const SiteFile* find(std::string_view path) const;
};

// The page "/" stands for.
constexpr const char* RootPage = "remote.html";

// The names of the list, as the build installs them.
std::vector<std::string> siteFileNames();

// The type a file is served with, by its name's extension.
std::string contentType(std::string_view name);

// The site folder of the program at `executable`: ../share/tavrinel/site
// from its folder, where the Debian package and the build tree put it.
std::string siteFolderFor(const std::string& executable);

// Reads every file of the list from `folder`. False, with the reason for
// the user, when one cannot be read (or is larger than 16 MB).
bool loadSite(const std::string& folder, Site& site, std::string& reason);
