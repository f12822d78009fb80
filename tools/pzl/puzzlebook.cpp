/*
 * Words the names and messages the puzzle tool shares: diagnosticAt puts a file place into the
 * message, while a source line stays a number until formatDiagnostic prints it after the file
 * name.
 */
#include "pzl/puzzlebook.h"

#include <algorithm>

// Source keys are matched against these names after lowering, so they have to stay in lower case
// with single blanks.
std::string itemName(size_t item) {
    return item == ItemCount - 1 ? std::string("solution") : "clue " + std::to_string(item + 1);
}

Diagnostic diagnosticAt(Severity severity, const Origin& origin, const std::string& message) {
    Diagnostic diagnostic;
    diagnostic.severity = severity;
    diagnostic.line = origin.line;
    diagnostic.message = origin.place.empty() ? message : origin.place + ": " + message;
    return diagnostic;
}

bool hasErrors(const Diagnostics& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

std::string formatDiagnostic(const std::string& fileName, const Diagnostic& diagnostic) {
    std::string text = fileName;
    if (diagnostic.line > 0) text += ":" + std::to_string(diagnostic.line);
    text += diagnostic.severity == Severity::Error ? ": error: " : ": warning: ";
    return text + diagnostic.message;
}
