/*
 * Turns the build's colon-separated name list into a table held in memory and answers lookups from
 * that table alone. loadSite walks siteFileNames, reads each file whole and stores it with its
 * contentType. Site::find then compares a request's path with the stored names, so the path never
 * reaches the file system. Load before the first lookup: an empty table, which a failed load also
 * leaves, gives nullptr for every path.
 */
#include "platform/host/site.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/printable.h"

#ifndef TAVRINEL_SITE_FILES
#error "the build names the page's files in TAVRINEL_SITE_FILES"
#endif

namespace {

// In bytes, 16 * 1048576 = 16777216; a file of exactly that size still loads.
constexpr std::uintmax_t LargestFile = 16u << 20;

}  // namespace

const SiteFile* Site::find(std::string_view path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    // The stored names have no leading slash: "/xterm/xterm.js" is looked up as "xterm/xterm.js".
    // The match is exact, case included.
    const std::string_view name = path == "/" ? std::string_view(RootPage) : path.substr(1);
    for (const SiteFile& file : files)
        if (file.name == name) return &file;
    return nullptr;
}

std::vector<std::string> siteFileNames() {
    std::vector<std::string> names;
    std::istringstream list(TAVRINEL_SITE_FILES);
    std::string name;
    while (std::getline(list, name, ':'))
        if (!name.empty()) names.push_back(name);
    return names;
}

std::string contentType(std::string_view name) {
    struct Type {
        const char* extension;
        const char* type;
    };
    static constexpr Type types[] = {
        {".html", "text/html; charset=utf-8"},   {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},           {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},               {".png", "image/png"},
        {".ico", "image/x-icon"},                {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const Type& t : types) {
        const std::string_view extension(t.extension);
        // The dot is part of the comparison, so "a.mjs" does not match ".js"; a name that is only
        // an extension gets the fallback type.
        if (name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension) return t.type;
    }
    return "application/octet-stream";
}

std::string siteFolderFor(const std::string& executable) {
    namespace fs = std::filesystem;
    // The first parent_path drops the program's name, the second its folder: /usr/bin/x gives
    // /usr/share/tavrinel/site.
    return (fs::path(executable).parent_path().parent_path() / "share" / "tavrinel" / "site").lexically_normal();
}

bool loadSite(const std::string& folder, Site& site, std::string& reason) {
    namespace fs = std::filesystem;
    site.files.clear();
    for (const std::string& name : siteFileNames()) {
        const fs::path path = fs::path(folder) / name;
        std::error_code error;
        const auto size = fs::file_size(path, error);
        std::ifstream in(path, std::ios::binary);
        if (error || !in || !fs::is_regular_file(path, error) || size > LargestFile) {
            reason = "the page's files are missing: " + printableName(path.string()) + " cannot be read";
            site.files.clear();
            return false;
        }
        SiteFile file;
        file.name = name;
        file.type = contentType(name);
        file.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        site.files.push_back(std::move(file));
    }
    return true;
}
