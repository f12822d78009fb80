/*
 * Implements the command line of the puzzle tool: runTool picks a command, and build, dump or
 * check parses its own arguments and returns the exit status. Each command reads a whole file into
 * memory, turns it into a PuzzleBook while collecting diagnostics, and prints them through report.
 * Results and help go to `out`, messages to `err`, so the output of dump can be redirected without
 * them. Errors among the diagnostics decide whether anything is written; warnings are only
 * printed.
 */
#include "pzl/tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "puzzlefile/format/layout.h"
#include "pzl/checks.h"
#include "pzl/pzlfile.h"
#include "pzl/source.h"
#include "version/version.h"

namespace {

const char* const ProgramName = "tavrinel-pzl";

const char* const ToolHelp =
    "Usage: tavrinel-pzl COMMAND ARGUMENTS\n"
    "Builds, shows and checks the puzzle files of the game.\n"
    "\n"
    "Commands:\n"
    "  build SOURCE [-o FILE.pzl]  turn a puzzle source into a puzzle file\n"
    "  dump FILE.pzl               print a puzzle file as a puzzle source\n"
    "  check FILE...               check puzzle files and sources\n"
    "\n"
    "'tavrinel-pzl COMMAND --help' tells more about a command;\n"
    "'tavrinel-pzl --version' prints the version.\n"
    "Exit status: 0 all is well, 1 a file has errors, 2 the command line is wrong.\n";

const char* const BuildHelp =
    "Usage: tavrinel-pzl build SOURCE [-o FILE.pzl]\n"
    "Turns the puzzle source SOURCE (UTF-8 text) into a puzzle file, by default\n"
    "SOURCE with its extension replaced by .pzl. Problems are reported as\n"
    "FILE:LINE: error: ... or FILE:LINE: warning: ...; with an error no file is\n"
    "written, warnings do not stop the build.\n";

const char* const DumpHelp =
    "Usage: tavrinel-pzl dump FILE.pzl\n"
    "Prints the puzzle file FILE.pzl as a puzzle source on standard output; a\n"
    "build of that source gives back the puzzles as the game plays them. When\n"
    "the file holds something a source cannot say, it is reported as an error\n"
    "and nothing is printed.\n";

const char* const CheckHelp =
    "Usage: tavrinel-pzl check FILE...\n"
    "Checks each FILE and reports every error and warning. A file that begins\n"
    "with the format byte 17 (or is named .pzl) is read as a puzzle file, any\n"
    "other as a puzzle source. Nothing is written.\n";

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// Returns the status as well as printing, so that a caller can leave with a single return
// statement.
int usageError(std::ostream& err, const std::string& message) {
    err << ProgramName << ": " << message << "\n"
        << "Try '" << ProgramName << " --help'.\n";
    return ToolUsageError;
}

// Replaces `contents` with the bytes of the file. On a failure the message is already printed, so
// callers just return or go on to the next file.
bool readFile(const std::string& path, std::string& contents, std::ostream& err) {
    // Binary mode keeps line endings and control bytes as they are stored, which puzzle files
    // need.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        err << path << ": error: cannot read: " << std::strerror(errno) << "\n";
        return false;
    }
    contents.clear();
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, count);
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart. errno is saved in the next line because fclose may change it.
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) err << path << ": error: cannot read: " << std::strerror(error) << "\n";
    return !failed;
}

// Writes through a temporary file beside the target, so that a failed
// write never leaves a half-written puzzle file behind.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& err) {
    // The same directory keeps both names on one file system in the usual case, so the rename does
    // not have to copy data.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the test below also catches a failure that shows only
        // then, such as a full disk. A failed open ends up in the same test, since the write and
        // the close do nothing useful on a failed stream.
        file.close();
        if (!file) {
            err << path << ": error: cannot write: " << std::strerror(errno) << "\n";
            // The write error is the one worth reporting, so a failure to remove the temporary
            // file is ignored.
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        err << path << ": error: cannot write: " << error.message() << "\n";
        // `error` can be reused here because its message has been printed.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

// Replaces only the last extension and adds one where there is none: "a.txt" and "a" both give
// "a.pzl", while "a.b.txt" gives "a.b.pzl", which then draws the 8.3 name warning for its second
// dot.
std::string defaultOutputName(const std::string& source) {
    std::filesystem::path path(source);
    path.replace_extension(".pzl");
    return path.string();
}

// equivalent() recognises one file under two names, links included, but fails when a file does not
// exist, as is usual for an output not built yet. The resolved paths are compared then, and a path
// that cannot be resolved counts as different.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    std::error_code errorA;
    std::error_code errorB;
    const auto pathA = std::filesystem::weakly_canonical(a, errorA);
    const auto pathB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && pathA == pathB;
}

// Takes the diagnostics by value because it sorts them, which leaves the caller's list in order
// for hasErrors and later use.
void report(const std::string& fileName, Diagnostics diagnostics, std::ostream& err) {
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    for (const Diagnostic& diagnostic : diagnostics) err << formatDiagnostic(fileName, diagnostic) << "\n";
}

// The game lists only 8.3 names; a message about the name goes to the name.
// The game lists only 8.3 names ending in .pzl. `subject` names the file
// the message is about, as it begins the message.
void checkGameFileName(const std::string& path, const std::string& subject, Diagnostics& diagnostics) {
    if (!fitsGameFileName(path))
        diagnostics.push_back({Severity::Warning, 0,
                               subject + " is no 8.3 name ending in .pzl (at most 8 characters before it); "
                                         "the game will not list it"});
}

// A view without a copy: `contents` has to stay alive and unchanged while the span is in use.
std::span<const uint8_t> asBytes(const std::string& contents) {
    return {reinterpret_cast<const uint8_t*>(contents.data()), contents.size()};
}

// The first byte decides before the name does, so a puzzle file under another name is still
// recognised. The name then catches an empty or damaged .pzl file, which is to be reported as a
// bad puzzle file and not as a bad source.
bool looksLikePuzzleFile(const std::string& path, const std::string& contents) {
    if (!contents.empty() && static_cast<uint8_t>(contents[0]) == PuzzleFormatByte) return true;
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".pzl";
}

// Arguments are handled from left to right, and the first help request or mistake ends the
// command: "a.txt --help" prints the help, but "-x --help" is a usage error.
int build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string source;
    std::string output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (isHelp(args[i])) {
            out << BuildHelp;
            return ToolOk;
        }
        if (args[i] == "-o") {
            if (i + 1 == args.size()) return usageError(err, "build: -o needs a file name");
            if (!output.empty()) return usageError(err, "build: -o given twice");
            // The increment steps over the file name, so the loop does not take it for the source.
            // The name is used as it stands, even with a dash in front.
            output = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            // A lone "-" is not an option here; it passes as a file name.
            return usageError(err, "build: unknown option '" + args[i] + "'");
        } else if (source.empty()) {
            source = args[i];
        } else {
            return usageError(err, "build: one source at a time");
        }
    }
    if (source.empty()) return usageError(err, "build: which source?");
    if (output.empty()) output = defaultOutputName(source);
    // Checked before anything is read or written. A source that is itself named .pzl gets its own
    // name as the default output and is refused here.
    if (sameFile(source, output)) {
        err << output << ": error: the puzzle file would overwrite its source\n";
        return ToolFileErrors;
    }

    std::string text;
    if (!readFile(source, text, err)) return ToolFileErrors;
    Diagnostics diagnostics;
    const PuzzleBook book = parseSource(text, diagnostics);
    // The text is checked even after parse errors, so that one run shows as many problems as
    // possible.
    checkPuzzleText(book, diagnostics);
    report(source, diagnostics, err);
    // Kept in a list of its own because its warning is printed under the name of the output, not
    // of the source.
    Diagnostics nameDiagnostics;
    checkGameFileName(output, "the name", nameDiagnostics);
    report(output, nameDiagnostics, err);
    // Both reports come first, so the messages appear whether or not the build goes on.
    // buildPuzzleFile needs a book that parsed without errors, which this test ensures.
    if (hasErrors(diagnostics)) return ToolFileErrors;
    return writeFile(output, buildPuzzleFile(book), err) ? ToolOk : ToolFileErrors;
}

// Prints the source only once the whole file has been read without an error, so a redirected dump
// never holds part of a book. Unlike build, it finds a help request anywhere among the arguments.
int dump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (std::any_of(args.begin(), args.end(), isHelp)) {
        out << DumpHelp;
        return ToolOk;
    }
    if (args.size() != 1) return usageError(err, "dump: one puzzle file, please");
    if (args[0].size() > 1 && args[0][0] == '-') return usageError(err, "dump: unknown option '" + args[0] + "'");
    std::string contents;
    if (!readFile(args[0], contents, err)) return ToolFileErrors;
    Diagnostics diagnostics;
    const PuzzleBook book = readPuzzleFile(asBytes(contents), diagnostics);
    report(args[0], diagnostics, err);
    if (hasErrors(diagnostics)) return ToolFileErrors;
    out << writeSource(book);
    return ToolOk;
}

int check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (std::any_of(args.begin(), args.end(), isHelp)) {
        out << CheckHelp;
        return ToolOk;
    }
    if (args.empty()) return usageError(err, "check: which files?");
    // All arguments are looked at before the first file is read, so a mistyped option gives the
    // usage error alone.
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg[0] == '-') return usageError(err, "check: unknown option '" + arg + "'");
    // Once set to ToolFileErrors it stays so: a good file after a bad one does not reset it, and
    // the remaining files are still checked.
    int status = ToolOk;
    for (const std::string& path : args) {
        std::string contents;
        if (!readFile(path, contents, err)) {
            status = ToolFileErrors;
            continue;
        }
        // A fresh list for each file, so that an error in one is not reported again under the next
        // name.
        Diagnostics diagnostics;
        if (looksLikePuzzleFile(path, contents)) {
            const PuzzleBook book = readPuzzleFile(asBytes(contents), diagnostics);
            checkPuzzleText(book, diagnostics);
            checkGameFileName(path, "the name", diagnostics);
        } else {
            const PuzzleBook book = parseSource(contents, diagnostics);
            checkPuzzleText(book, diagnostics);
            // A source may have any name; what counts is the name that build would give its puzzle
            // file by default. The message names that file, since it is printed under the name of
            // the source.
            const std::string output = defaultOutputName(path);
            checkGameFileName(output, "the name of its puzzle file, " + output + ",", diagnostics);
        }
        report(path, diagnostics, err);
        if (hasErrors(diagnostics)) status = ToolFileErrors;
    }
    return status;
}

}  // namespace

// The first argument has to be the command, without the program's name before it. A help request
// after the command goes to that command and prints its own text.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "which command: build, dump or check?");
    const std::string& command = args[0];
    // The list is not empty at this point, so begin() + 1 is at most end(), and a command without
    // arguments gets an empty list.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (isHelp(command)) {
        out << ToolHelp;
        return ToolOk;
    }
    if (command == "--version") {
        out << ProgramName << " (Tavrinel " TAVRINEL_VERSION ")\n";
        return ToolOk;
    }
    if (command == "build") return build(rest, out, err);
    if (command == "dump") return dump(rest, out, err);
    if (command == "check") return check(rest, out, err);
    return usageError(err, "unknown command '" + command + "'");
}
