#pragma once
// A puzzle file as the puzzle tool holds it between a source and the file:
// the description, the mode and the puzzles, all text as code page 437
// bytes with the letters in plain (not enciphered), and where each piece
// came from so that messages can point at it.

#include <array>
#include <string>
#include <vector>

#include "puzzlefile/format/layout.h"

// A line of a source (line > 0), or a place in a puzzle file described in
// words ("puzzle 3, clue 2 line 1 (byte 1234)"). Empty when the text was
// never given.
struct Origin {
    int line = 0;
    std::string place;

    bool given() const { return line > 0 || !place.empty(); }
};

struct TextLine {
    std::string text;  // code page 437 bytes, plain letters, no line feed
    Origin origin;
};

struct Puzzle {
    Origin origin;  // the "Puzzle" line, or the record in the file
    std::array<std::array<TextLine, LinesPerItem>, ItemCount> items{};
};

struct PuzzleBook {
    std::array<TextLine, DescriptionLines> description{};
    bool allClues = false;
    std::vector<Puzzle> puzzles;
};

// "clue 1" to "clue 4", "solution".
std::string itemName(size_t item);

enum class Severity { Warning, Error };

struct Diagnostic {
    Severity severity = Severity::Error;
    int line = 0;  // source line, 0 when the message has no line
    std::string message;
};

using Diagnostics = std::vector<Diagnostic>;

// A message about the text at `origin`: a file place goes in front of it.
Diagnostic diagnosticAt(Severity severity, const Origin& origin, const std::string& message);

bool hasErrors(const Diagnostics& diagnostics);

// "FILE:LINE: error: MESSAGE", or "FILE: warning: MESSAGE" without a line.
std::string formatDiagnostic(const std::string& fileName, const Diagnostic& diagnostic);
