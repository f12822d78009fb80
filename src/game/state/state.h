#pragma once
// The game's shared records. They live for the whole run in one instance,
// `game`; every subsystem reads and writes them directly. resetGameState
// puts every field back to its value at program start (tests call it).

#include <cstdint>
#include <string>

#include "game/state/captions.h"
#include "platform/console.h"
#include "platform/shortname.h"
#include "puzzlefile/format/layout.h"  // the sizes the files fix: players, names, items, lines
#include "version/version.h"

constexpr const char* VersionText = TAVRINEL_VERSION;

struct GameSettings {
    int16_t soundOn = 1;
    int16_t playerCount = 1;      // 1..4
    int16_t expertLevel = 0;
    int16_t wizardLevel = 0;
    int16_t allCluesMode = 0;     // 0 Solution Only, 1 All Clues
    int16_t randomClueOrder = 0;
    int16_t moneyMode = 0;        // 0 points, 1 dollars
    int16_t mouseEnabled = 0;     // 0, or the mouse reset status (-1)
};

// The eight statistics of a player, in their stored order.
struct PlayerStats {
    int16_t plays = 0;
    int16_t clues = 0;
    int16_t solutions = 0;
    int16_t mostMisses = -1;      // -1: none yet
    int16_t leastMisses = 999;    // 999: no solution solved yet
    int16_t misses = 0;           // misses in the current puzzle
    int16_t winnings = 0;         // units of 50 dollars, unbanked included
    int16_t bankedWinnings = 0;   // units of 50 dollars
};

enum LetterState : int16_t {
    Unguessed = 0,
    Hit = 1,
    Miss = 2,
    Locked = 5,
};

struct PuzzleItems {
    uint8_t line[ItemCount][LinesPerItem][LineBytes] = {};
};

struct LetterBoard {
    int16_t state[26] = {};
};

struct GameState {
    GameSettings settings;
    char playerName[MaxPlayers][PlayerNameBytes] = {};
    PlayerStats playerStats[MaxPlayers];

    PuzzleItems items;
    int16_t letterCount[ItemCount] = {};
    int16_t consonantsRemain = 0;
    LetterBoard board;           // the item being played
    LetterBoard solutionBoard;   // letters found on the solution this puzzle

    // Play position.
    int16_t currentPlayer = 0;
    int16_t itemIndex = 0;
    int16_t puzzlesRemaining = 0;
    int16_t fileUsable = 1;
    int16_t solveChosen = 0;
    int16_t spinValue = 0;       // the last spin: a SpinCode or the worth of each consonant
    char puzzleFileName[ShortNameFieldBytes] = {};
    // The folder the open puzzle file was found in; empty for the current
    // directory. Saved games follow it (saveGame).
    std::string puzzleFolder;

    // The mouse press records the readers refresh.
    PressRecord leftPress;
    PressRecord rightPress;

    // The elapsed seconds last drawn on the title bar; NaN once the title
    // bar was drawn again, so that the next value is drawn whatever it is.
    double lastElapsedShown = 999.0;

    // The money wheel: 30 slots and 4 repeats of the first ones, in dollars
    // (50 marks BANKRUPT, 100 LOSE TURN), and their background colours.
    int16_t wheelValue[34] = {};
    TextColour wheelColour[34] = {};
    int16_t wheelBuiltForItem = -1;
    int16_t vowelsOnlyShown = 0;

    // The chooser's default entry, advanced at every listing.
    int16_t defaultFileNumber = 0;

    // Whether captions are shown. The start-up takes it from
    // TAVRINEL_CAPTIONS (auto when unset); off until then, so that a game
    // set up without a start-up (a test's) shows no caption unless asked.
    CaptionSetting captionSetting = CaptionSetting::Off;
    // The caption on show, if any, drawn by the menu bar's drawing while it
    // lasts.
    Caption caption;
};

extern GameState game;

void resetGameState();

// A name counts as entered when its first byte, taken unsigned, is above 32:
// a letter of the upper half (an accented first letter) counts; an empty
// name, a blank and a control code first do not.
bool nameIsSet(const char* name);

PlayerStats freshStats();

bool isVowel(int letter);        // A, E, I, O, U (capitals)
bool isCapital(int byte);        // 'A'..'Z'
bool isConsonant(int byte);      // a capital that is not a vowel

// Adds `amount` to a 16-bit counter, stopping at 32767 and at -32768
// instead of wrapping.
void addSaturating(int16_t& counter, int32_t amount);

// --- The rules of the levels and of the players' table -----------------------
//
// The game loop and the turn apply these before they draw: the drawing
// shows the records as they are and changes nothing.

// At the expert level the vowels cannot be guessed while the item still has
// consonants to guess.
bool vowelsWaitForConsonants(const GameSettings& settings);

// Locks the unguessed vowels of `board` while they wait for the consonants
// (game.consonantsRemain), and frees the locked ones once they do not. Due
// before every drawing of the letters row, so that a level changed on the
// options screen shows at once.
void applyVowelLock(LetterBoard& board);

// At the expert and wizard levels a letter guessed again counts as a miss;
// at the beginner level it only sounds a warning.
bool repeatedGuessCountsAsMiss(const GameSettings& settings);

// The seconds a guess may take (the display passing it ends the guess): 60
// at the expert level, 30 at the wizard levels, 0 for no limit.
int guessSecondsAllowed(const GameSettings& settings);

// A player's most misses in a puzzle rise to the misses of this one.
void raiseMostMisses(PlayerStats& stats);

// A player's points, which the players' table shows in points mode: clues
// + 3 x solutions + (10 - leastMisses when leastMisses < 10), the bonus
// counted once, from the best puzzle.
int32_t playerPoints(const PlayerStats& stats);

// The players the players' table lists: the first playerCount of them.
int listedPlayerCount();

// raiseMostMisses for every listed player: due before every drawing of the
// players' table, which shows most misses never below the misses now (and
// so never the -1 of none yet).
void raiseListedPlayersMostMisses();

// Refreshes game.leftPress and then game.rightPress from the mouse.
void refreshPresses();
