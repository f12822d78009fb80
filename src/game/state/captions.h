#pragma once
// What just happened, in words. The game tells its events by tones, and
// several events share one (BANKRUPT, LOSE TURN and a time-out all sound
// the miss); a caption says which it was, for players who cannot hear real
// tones. The texts are one table, for the title bar and for any other
// output that tells the events (a page's live text). Pure data and
// functions: nothing here draws.

#include <cstdint>
#include <string>

#include "platform/backend.h"  // RealTones

enum class CaptionEvent : uint8_t {
    LetterFound,           // a letter the item holds
    LetterNotThere,        // a letter it does not hold
    RepeatedLetter,        // a letter guessed before on the item
    RepeatedLetterMissed,  // the same where it counts as a miss (expert, wizard)
    LockedVowel,           // a vowel guessed while the consonants come first
    TimeUp,                // the time for a guess ran out
    Bankrupt,              // the wheel stopped on BANKRUPT
    LoseTurn,              // the wheel stopped on LOSE TURN
    ClueSolved,            // the last letter of a clue found
    SolutionSolved,        // the last letter of the solution found
    SaveFailed,            // Save wrote nothing
    RestoreFailed,         // Restore found no saved game it could take
    Turn,                  // whose turn it is now
};

// The texts, with the facts they take in braces: {letter}, {times} ("once",
// "2 times"), {clue} (1 to 4) and {player}. An event that passes the turn on
// (or leaves it where it is) is followed by ". " and the text of Turn.
struct CaptionTextEntry {
    CaptionEvent event;
    const char* text;
};

constexpr CaptionTextEntry CaptionTexts[] = {
    {CaptionEvent::LetterFound, "{letter} found {times}"},
    {CaptionEvent::LetterNotThere, "No {letter}"},
    {CaptionEvent::RepeatedLetter, "{letter} was guessed before"},
    {CaptionEvent::RepeatedLetterMissed, "{letter} was guessed before: a miss"},
    {CaptionEvent::LockedVowel, "{letter} is locked: consonants first"},
    {CaptionEvent::TimeUp, "Time up"},
    {CaptionEvent::Bankrupt, "BANKRUPT"},
    {CaptionEvent::LoseTurn, "LOSE TURN"},
    {CaptionEvent::ClueSolved, "{player} solved clue {clue}"},
    {CaptionEvent::SolutionSolved, "{player} found the solution"},
    {CaptionEvent::SaveFailed, "Save failed"},
    {CaptionEvent::RestoreFailed, "Restore failed"},
    {CaptionEvent::Turn, "{player}'s turn"},
};

// One event and what its text tells. Names are the players' names as the
// game keeps them (code page 437, at most 20 bytes and a zero); blanks at
// their end are left out.
struct CaptionFacts {
    CaptionEvent event = CaptionEvent::Turn;
    int letter = 0;                // the capital guessed
    int occurrences = 0;           // how often the item holds it (LetterFound)
    int clue = 0;                  // the clue solved, 1 to 4
    const char* player = nullptr;  // who solved it, or whose turn it is (Turn)
    const char* turnOf = nullptr;  // whose turn it is now, after the event; nullptr: not told
};

// The room a caption has on the title bar: columns 29 to 64, between the
// title and "Elapsed:".
constexpr int CaptionColumns = 36;

// The text of `facts` in code page 437, one byte a column. When it is
// longer than maxColumns (negative: no limit), the name in it is cut so
// that the whole fits, and what still does not fit is cut off the end.
std::string captionText(const CaptionFacts& facts, int maxColumns = -1);

// What TAVRINEL_CAPTIONS asks for.
enum class CaptionSetting : uint8_t {
    Auto,  // shown where the game cannot sound real tones (unset, empty or unknown values)
    On,
    Off,
};

// Reads a TAVRINEL_CAPTIONS value (nullptr when unset); case is ignored.
CaptionSetting parseCaptionSetting(const char* value);

// Whether captions are shown: Auto shows them while the noise is off or the
// backend's tones are not known to be real (the bell, silence, or its sound
// not chosen yet).
bool captionsShown(CaptionSetting setting, bool soundOn, RealTones tones);

// A caption on show: its text and when it goes, on the game clock
// (gameClockMs).
struct Caption {
    uint8_t text[CaptionColumns] = {};
    int length = 0;  // 0: none
    int64_t untilMs = 0;
};

// How long a caption stays, on the game clock.
constexpr int CaptionShownMs = 2000;
