/*
 * Carries a run from the command line to the playing loop. runProgram is the driver: it deals
 * first with the endings that need no screen, then searches for puzzle files, opens the backend,
 * fills the shared record `game` from the switches or the options screen, asks for names and opens
 * the chosen file. The command line is read in several separate passes, because some switches must
 * act before the terminal is taken and others only after the defaults are set. Later steps
 * overwrite what earlier ones stored, so their order matters.
 */
#include "game/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/loop.h"
#include "game/puzzlefiles.h"
#include "game/shutdown.h"
#include "game/state/state.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dirsearch.h"
#include "platform/printable.h"
#include "puzzlefile/chooser.h"
#include "puzzlefile/reader.h"
#include "screens/names.h"
#include "screens/options.h"

// A const pointer at namespace scope is private to its source file unless it was declared extern
// before; the declarations in startup.h are what make this one and UsageText visible elsewhere.
const char* const VersionBanner = "Tavrinel " TAVRINEL_VERSION "\n";

// Adjacent literals join into one string. The switches are matched as separate literals in the
// functions below, so a switch added or renamed there has to be changed here by hand.
const char* const UsageText =
    "Usage: tavrinel [NAME] [SWITCH...]\n"
    "A word-guessing puzzle game for one to four players.\n"
    "\n"
    "NAME   play the puzzle files NAME.pzl (at most 8 characters, '*' and '?'\n"
    "       allowed; the default is every *.pzl file): those of the current\n"
    "       directory, or, when it has none, those of the puzzle folders\n"
    "\n"
    "Any switch but -c, -b and --pause-at-end skips the options screen:\n"
    "  -1 .. -4       number of players\n"
    "  -p1NAME .. -p4NAME\n"
    "                 name of player 1 to 4 (joined to the switch; -p2 to -p4\n"
    "                 raise the number of players)\n"
    "  -e             expert level (with -w: expert wizard)\n"
    "  -w             wizard level\n"
    "  -r             clues in random order\n"
    "  -d             play for dollars on the money wheel\n"
    "  -m             keyboard only (no mouse)\n"
    "  -n             no noise\n"
    "  -c             black-and-white screen\n"
    "  -b             send each changed row whole\n"
    "  --pause-at-end at the end, wait for Enter before the window closes (a\n"
    "                 desktop menu's entry starts the game with it)\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Playing together, on phones and browsers that open the link it prints\n"
    "(these count as no switch; not in the browser page):\n"
    "  --host [ADDRESS:]PORT\n"
    "                 serve the game on PORT (0: any free port), on every\n"
    "                 interface or on ADDRESS alone (127.0.0.1: this machine)\n"
    "  --no-terminal  no screen here: the first device to join is the host\n"
    "  --public-url URL\n"
    "                 the link to show, for a game behind a proxy or a tunnel\n"
    "\n"
    "Puzzle folders: ~/.local/share/tavrinel/puzzles, the installed puzzles, then\n"
    "tavrinel/puzzles in each folder of XDG_DATA_DIRS; TAVRINEL_PUZZLES (folders\n"
    "separated by ':') replaces them. Saved games stay beside a puzzle file of the\n"
    "current directory, else go to ~/.local/share/tavrinel/saves (XDG_DATA_HOME\n"
    "stands for ~/.local/share).\n"
    "Environment also: TAVRINEL_SOUND (auto, speaker, pcm, bell, off),\n"
    "TAVRINEL_CAPTIONS (auto, on, off: what just happened, on the title bar; auto\n"
    "shows it where no real tones sound), TAVRINEL_COLORS (pc, terminal),\n"
    "NO_COLOR, ESCDELAY, TERM. See tavrinel(6).\n";

namespace {

constexpr const char* DefaultPattern = "*.pzl";
constexpr const char* PauseAtEndSwitch = "--pause-at-end";
// Can be noreturn because endProgram does not come back; runProgram relies on this to go on with a
// stream that is not null.
[[noreturn]] void endWithMessage(const char* text, int status) {
    activeBackend().printStdout(text);
    endProgram(status);
}

}  // namespace

// Only argv[1] can name the files: "ANIMALS -e" searches ANIMALS.pzl, while "-e ANIMALS" searches
// *.pzl. The default is copied in first, so that each early return leaves a complete pattern.
void patternFromArguments(int argc, const char* const* argv, char pattern[ShortNameFieldBytes]) {
    std::strcpy(pattern, DefaultPattern);
    if (argc < 2) return;
    const char* first = argv[1];
    // The length test also guards the unchecked copies below: the buffer has to hold no more than
    // the longest stem, the four bytes of ".pzl" and the closing zero. A longer name is not cut
    // but ignored, and the default stands.
    if (first[0] == '-' || std::strlen(first) > ShortNameStemBytes) return;
    std::strcpy(pattern, first);
    std::strcat(pattern, ".pzl");
}

// Besides counting, this pass changes the screen at once, so it has to run when the video mode may
// be set. The count matters to runProgram only as zero or not: "-c -b" gives 0 and keeps the
// options screen, "-c -e" gives 1 and skips it.
int firstArgumentPass(int argc, const char* const* argv) {
    int options = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-c") == 0) {
            setVideoMode(VideoBlackAndWhite);
        } else if (std::strcmp(a, "-b") == 0) {
            setDirectVideo(false);
        } else if (std::strcmp(a, PauseAtEndSwitch) == 0) {
            // how the program ends, no option of the game
        } else if (a[0] == '-') {
            // No check that the switch is known: a mistyped one counts too, and so skips the
            // options screen although applyOptionTable finds nothing to apply.
            ++options;
        }
    }
    return options;
}

// Writes only the settings that a switch names; the others keep what `game` already holds. The
// tests are independent and arguments are taken left to right, so where two set the same field the
// later one wins.
void applyOptionTable(int argc, const char* const* argv) {
    GameSettings& s = game.settings;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-m") == 0) s.mouseEnabled = 0;
        if (std::strcmp(a, "-w") == 0) s.wizardLevel = 1;
        if (std::strcmp(a, "-e") == 0) s.expertLevel = 1;
        if (std::strcmp(a, "-r") == 0) s.randomClueOrder = 1;
        if (std::strcmp(a, "-d") == 0) s.moneyMode = 1;
        if (std::strcmp(a, "-n") == 0) s.soundOn = 0;
        for (int n = 1; n <= MaxPlayers; ++n) {
            char count[3] = {'-', static_cast<char>('0' + n), '\0'};
            // Sets the number outright, where a name below can only raise it. So "-2 -p4ANN" ends
            // with four players, but "-p4ANN -2" with two.
            if (std::strcmp(a, count) == 0) s.playerCount = static_cast<int16_t>(n);
            char named[4] = {'-', 'p', static_cast<char>('0' + n), '\0'};
            // Compares just the three bytes of "-pN", and the name is whatever follows: "-p3ANN"
            // stores ANN at index 2 and lifts a count of 1 to 3.
            if (std::strncmp(a, named, 3) == 0) {
                // Stored in code page 437, as a typed name is, and cut to 20 of its characters.
                cp437FromUtf8(a + 3, game.playerName[n - 1], PlayerNameBytes);
                if (s.playerCount < n) s.playerCount = static_cast<int16_t>(n);
            }
        }
    }
}

void runProgram(int argc, const char* const* argv) {
    Backend& backend = activeBackend();
    // First, so that every ending after it waits, --help's and the failures' too.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], PauseAtEndSwitch) == 0) backend.pauseAtEnd();
    // One loop tests both switches, so the one that stands first on the command line is answered.
    // It runs ahead of the search, so both work even where there are no puzzle files.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            backend.printStdout(UsageText);
            endProgram(0);
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            backend.printStdout(VersionBanner);
            endProgram(0);
        }
    }

    // The search comes before the terminal is taken, so that the message
    // reaches the shell (and scripts) as plain output.
    char puzzlePattern[ShortNameFieldBytes];
    patternFromArguments(argc, argv, puzzlePattern);
    FileSearch search;
    if (!findPuzzleFiles(puzzlePattern, search)) endNoPuzzleFiles(puzzlePattern);

    std::string reason;
    // Nothing has touched the console yet, so a failure here ends directly instead of through
    // shutDown, which would put back a state that was never remembered.
    if (!backend.open(reason)) {
        backend.printStderr(("tavrinel: " + reason + "\n").c_str());
        endProgram(1);
    }
    consoleAttach();

    game.captionSetting = parseCaptionSetting(std::getenv("TAVRINEL_CAPTIONS"));
    // Has to come before the cursor, mode and window are changed: shutDown restores exactly what
    // is saved here. The copy returned is needed below for the video mode found.
    const TextInfo found = rememberConsoleState();
    speakerOff();
    setCursorShape(CursorHidden);
    // Stores the reset status as the starting value. The option table must come later, since "-m"
    // works by clearing this field again.
    game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
    for (int16_t& letter : game.board.state) letter = Unguessed;

    // A monochrome screen keeps its mode. The colour mode is set before the first argument pass,
    // because the other way round it would override the black and white of "-c".
    if (found.videoMode != VideoMonochrome) setVideoMode(VideoColour);
    int options = firstArgumentPass(argc, argv);
    if (options == 0) {
        // shutDown does not return, so cancelling here never reaches the names.
        if (chooseOptions(OptionsAtStartup) == OptionsCancelled) shutDown();
    } else {
        applyOptionTable(argc, argv);
    }
    // By now either the options screen or the option table has had its chance to change
    // playerCount, which tells how many names to ask for.
    enterPlayerNames(game.settings.playerCount);

    // Searched again: a file added while the options and the names were
    // asked (from the page, or by another program) is listed too.
    if (!findPuzzleFiles(puzzlePattern, search)) endNoPuzzleFiles(puzzlePattern);
    // The chooser moves `search` to the entry picked, and the calls below read the choice from
    // there; a cancelled choice has to be ruled out before the entry is opened.
    choosePuzzleFile(search);
    if (choiceCancelled(search)) shutDown();

    std::FILE* stream = openChosenPuzzleFile(search);
    // Matching the pattern does not promise an open: the entry may be no regular file, or may have
    // gone since the search. This ends with status 4, as finding no files does.
    if (stream == nullptr) {
        std::string text = "Unable to open " + printableName(foundPath(currentMatch(search))) + " \n";
        endWithMessage(text.c_str(), 4);
    }
    keepPuzzleStream(stream);
    openPuzzleFile(stream);
    // runProgram is declared noreturn and has nothing after this call, so playPuzzles must end the
    // program itself and not return.
    playPuzzles();
}
