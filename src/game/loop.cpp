#include "game/loop.h"

#include <cstdio>
#include <cstring>

#include "game/puzzlefiles.h"
#include "game/scoreboard.h"
#include "game/shutdown.h"
#include "game/state/state.h"
#include "game/turn.h"
#include "input/tones.h"
#include "input/wait.h"
#include "platform/console.h"
#include "platform/dirsearch.h"
#include "puzzlefile/chooser.h"
#include "puzzlefile/reader.h"
#include "screens/caption.h"
#include "screens/frame.h"
#include "screens/gamescreen.h"

namespace {

// The pattern of the chooser inside the game: the command line's is not used
// again.
constexpr const char* AllPuzzleFiles = "*.pzl";

// Any result other than PuzzleFileInvalid gets the "completed all puzzles" text, so a new failure
// code would need its own branch here.
void showFailureBox(int fetchResult) {
    openBox(14, 9, 60, 15, Brown, Black);
    if (fetchResult == PuzzleFileInvalid) {
        moveCursor(10, 3);
        printFormatted("The puzzle file is not valid.");
        moveCursor(10, 4);
        printFormatted("    please select another    ");
    } else {
        moveCursor(10, 3);
        printFormatted("You have completed all puzzles");
        moveCursor(10, 4);
        printFormatted("        in this file          ");
    }
    moveCursor(11, 7);
    printFormatted(" Press any key to continue ");
    if (waitKeyOrClick() == Escape) shutDown();
}

// Shows the failure box (unless the players asked for another file) and the
// chooser until a file is open and has handed out a puzzle. Returns the
// puzzle's index.
int chooseAnotherFile(int fetchResult) {
    closePuzzleStream();
    while (fetchResult < 0) {
        if (game.fileUsable) showFailureBox(fetchResult);
        FileSearch search;
        if (!findPuzzleFiles(AllPuzzleFiles, search)) endNoPuzzleFiles(AllPuzzleFiles);
        choosePuzzleFile(search);
        if (choiceCancelled(search)) shutDown();
        // A choice was made: from here on a failure shows its box, so that a
        // bad only file cannot send the chooser round without a key read.
        game.fileUsable = 1;
        std::FILE* stream = openChosenPuzzleFile(search);
        if (stream == nullptr) {
            fetchResult = PuzzleFileInvalid;
            continue;
        }
        keepPuzzleStream(stream);
        fetchResult = openPuzzleFile(stream);
        if (fetchResult >= 0) fetchResult = loadNextPuzzle(stream);
        if (fetchResult < 0) closePuzzleStream();
    }
    return fetchResult;
}

// The whole game screen at a puzzle's start, region by region, the rules
// applied first; every item masked.
void drawGameScreen(int puzzleIndex) {
    setTextWindow(1, 1, 80, 25);
    setTextAttribute(textAttribute(LightGrey, Black));
    clearWindow();
    raiseListedPlayersMostMisses();
    applyVowelLock(game.board);
    drawScoreboard();
    drawPuzzleFrame(puzzleIndex, game.puzzleFileName);
    drawMenuBar();
    for (int item = 0; item < ItemCount; ++item) drawItem(item, Cyan, DarkGrey, Reveal::None);
    drawAlphabet(game.board);
}

void clearBoard(LetterBoard& board) {
    for (int16_t& letter : board.state) letter = Unguessed;
}

// The player with the fewest solutions starts, the first of them on a tie;
// a single player keeps the turn.
void chooseStartingPlayer() {
    if (game.settings.playerCount <= 1) return;
    int fewest = 9999;
    for (int p = 0; p < game.settings.playerCount; ++p) {
        if (game.playerStats[p].solutions < fewest) {
            fewest = game.playerStats[p].solutions;
            game.currentPlayer = static_cast<int16_t>(p);
        }
    }
}

// What a puzzle keeps from one phase to the next.
struct PuzzleProgress {
    int clueHits = 0;             // letters found in the current clue
    int solutionHits = 0;         // letters found in the solution, over all its phases
    bool solutionSolved = false;
};

// How a phase of the puzzle ended.
enum class PhaseEnd {
    ItemSolved,  // the clue, or the solution, was completed
    Missed,      // a miss on the solution
    NoClueLeft,  // the four clues were done already
    LeftPuzzle,  // Next, Puzzles, a restored game or a new number of players
    Quit,
};

// How a puzzle ended.
enum class PuzzleEnd { Over, Quit };

bool allCluesDone() { return game.itemIndex == ClueCount; }

// The player who comes after the current one (nextPlayer).
int followingPlayer() { return game.currentPlayer >= game.settings.playerCount - 1 ? 0 : game.currentPlayer + 1; }

// Whose turn it is, for a caption: with one player there is nothing to tell.
const char* turnToTell(int player) { return game.settings.playerCount > 1 ? game.playerName[player] : nullptr; }

CaptionEvent eventOfMiss(TurnMissReason reason) {
    switch (reason) {
    case TurnMissReason::TimeUp: return CaptionEvent::TimeUp;
    case TurnMissReason::Bankrupt: return CaptionEvent::Bankrupt;
    case TurnMissReason::LoseTurn: return CaptionEvent::LoseTurn;
    case TurnMissReason::LetterNotThere:
    case TurnMissReason::None: break;
    }
    return CaptionEvent::LetterNotThere;
}

// The captions of a turn's end. The misses sound alike whatever the
// reason; the caption tells it, and whose turn it is next.
void tellMiss(const TurnOutcome& turn, int playerAfter) {
    showCaption({.event = eventOfMiss(turn.missReason), .letter = turn.letter, .turnOf = turnToTell(playerAfter)});
}

void tellHit(const TurnOutcome& turn) {
    showCaption({.event = CaptionEvent::LetterFound, .letter = turn.letter, .occurrences = turn.occurrences});
}

void tellTurn() {
    if (const char* name = turnToTell(game.currentPlayer)) showCaption({.event = CaptionEvent::Turn, .player = name});
}

// Before each guess: the rules for the item, then the letters row, the
// players' table and the item in its phase's colours.
void showItemForGuess(int item) {
    game.consonantsRemain = static_cast<int16_t>(itemHasUnguessedConsonant(item));
    applyVowelLock(game.board);
    raiseListedPlayersMostMisses();
    drawAlphabet(game.board);
    drawScoreboard();
    drawItemForGuess(item);
}

// The result line of the current player, who completed the puzzle, until a
// key or a click.
void showResultLine() {
    raiseMostMisses(game.playerStats[game.currentPlayer]);
    drawPlayerResult(game.currentPlayer);
    waitKeyOrClick();
}

// The solver banks the money of the clue, and everybody else loses what
// they had not banked.
void completeClue() {
    PlayerStats& solver = game.playerStats[game.currentPlayer];
    solver.bankedWinnings = solver.winnings;
    for (PlayerStats& stats : game.playerStats) stats.winnings = stats.bankedWinnings;
    addSaturating(solver.clues, 1);
    showCaption({.event = CaptionEvent::ClueSolved,
                 .clue = game.itemIndex + 1,
                 .player = game.playerName[game.currentPlayer]});
    drawItem(game.itemIndex, Cyan, Black, Reveal::Hits);
    ++game.itemIndex;
}

void completeSolution(PuzzleProgress& progress) {
    showCaption({.event = CaptionEvent::SolutionSolved, .player = game.playerName[game.currentPlayer]});
    playCue(Cue::Fanfare);
    progress.solutionSolved = true;
    PlayerStats& solver = game.playerStats[game.currentPlayer];
    addSaturating(solver.bankedWinnings, 20);
    solver.winnings = solver.bankedWinnings;
    addSaturating(solver.solutions, 1);
    for (PlayerStats& stats : game.playerStats) {
        addSaturating(stats.plays, 1);
        if (stats.leastMisses > stats.misses) stats.leastMisses = stats.misses;
    }
    drawItem(SolutionItem, Black, Red, Reveal::Hits);
    if (!game.settings.allCluesMode) showResultLine();  // Solution Only: the solution ends the puzzle
}

// A miss on a clue passes the turn; the next player spins again.
void passTurnAfterClueMiss(const TurnOutcome& turn) {
    tellMiss(turn, followingPlayer());
    playCue(Cue::ClueMiss);
    applyVowelLock(game.board);
    drawAlphabet(game.board);
    nextPlayer();
    game.solveChosen = 0;
}

// Turns on the current clue until it is completed (its solver goes on to
// the solution) or the puzzle is left; a miss passes the turn.
PhaseEnd playCluePhase(PuzzleProgress& progress) {
    if (allCluesDone()) return PhaseEnd::NoClueLeft;
    for (;;) {
        showItemForGuess(game.itemIndex);
        const TurnOutcome turn = takeTurn(game.itemIndex);
        raiseMostMisses(game.playerStats[game.currentPlayer]);
        if (turn.result == TurnNextPuzzle) return PhaseEnd::LeftPuzzle;
        if (turn.result == TurnQuit) return PhaseEnd::Quit;
        if (turn.result == TurnMiss) {
            passTurnAfterClueMiss(turn);
            continue;
        }
        tellHit(turn);
        playCue(Cue::ClueHit);
        if (++progress.clueHits == game.letterCount[game.itemIndex]) {
            completeClue();
            return PhaseEnd::ItemSolved;
        }
    }
}

// Turns of one player on the solution until a miss, its completion or the
// puzzle is left. A miss sends the same player on to the next clue, or,
// with no clue left, passes the turn.
PhaseEnd guessOnSolution(PuzzleProgress& progress) {
    for (;;) {
        showItemForGuess(SolutionItem);
        const TurnOutcome turn = takeTurn(SolutionItem);
        if (turn.result == TurnNextPuzzle) return PhaseEnd::LeftPuzzle;
        if (turn.result == TurnQuit) return PhaseEnd::Quit;
        if (turn.result == TurnMiss) {
            if (allCluesDone()) nextPlayer();
            tellMiss(turn, game.currentPlayer);  // on to the next clue, or the next player's turn
            playCue(Cue::SolutionMiss);
            return PhaseEnd::Missed;
        }
        tellHit(turn);
        playCue(Cue::SolutionHit);
        if (++progress.solutionHits == game.letterCount[SolutionItem]) {
            completeSolution(progress);
            return PhaseEnd::ItemSolved;
        }
    }
}

// The solution phase on the letters found on it so far, which it keeps;
// the solution is shown with them as the phase ends.
PhaseEnd playSolutionPhase(PuzzleProgress& progress) {
    game.board = game.solutionBoard;
    const PhaseEnd end = guessOnSolution(progress);
    game.solutionBoard = game.board;
    drawItem(SolutionItem, Cyan, DarkGrey, Reveal::Hits);
    return end;
}

// One puzzle from its first clue until it ends: each cycle a clue (unless
// all are done) and then the solution (unless it is done). Solution Only
// ends with the solution; All Clues once the solution and the four clues
// are all done, whichever comes last.
PuzzleEnd playPuzzle() {
    PuzzleProgress progress;
    game.consonantsRemain = 1;
    for (;;) {
        clearBoard(game.board);
        progress.clueHits = 0;
        const PhaseEnd clue = playCluePhase(progress);
        game.solveChosen = 0;
        if (clue == PhaseEnd::Quit) return PuzzleEnd::Quit;
        if (clue == PhaseEnd::LeftPuzzle) return PuzzleEnd::Over;

        if (!progress.solutionSolved) {
            const PhaseEnd solution = playSolutionPhase(progress);
            if (solution == PhaseEnd::Quit) return PuzzleEnd::Quit;
            if (solution == PhaseEnd::LeftPuzzle) return PuzzleEnd::Over;
        }

        if (!progress.solutionSolved) continue;
        if (!game.settings.allCluesMode) return PuzzleEnd::Over;  // its result line came with the solution
        if (allCluesDone()) {
            showResultLine();
            return PuzzleEnd::Over;
        }
    }
}

// Puts the players' misses and both boards back for a new puzzle, which
// starts at clue 1.
void resetForPuzzle() {
    for (PlayerStats& stats : game.playerStats) stats.misses = 0;
    clearBoard(game.board);
    clearBoard(game.solutionBoard);
    game.itemIndex = 0;
}

// The next puzzle of the open file, or of another file the players choose
// when this one is used up, not valid, or left with Puzzles. Returns its
// index in its file.
int fetchPuzzle() {
    int fetchResult = AllPuzzlesPlayed;
    if (game.fileUsable && puzzleStream() != nullptr) fetchResult = loadNextPuzzle(puzzleStream());
    if (fetchResult < 0) fetchResult = chooseAnotherFile(fetchResult);
    return fetchResult;
}

}  // namespace

int itemHasUnguessedConsonant(int item) {
    for (const auto& line : game.items.line[item])
        for (uint8_t byte : line)
            if (isConsonant(byte) && game.board.state[byte - 'A'] == Unguessed) return 1;
    return 0;
}

void nextPlayer() { game.currentPlayer = static_cast<int16_t>(followingPlayer()); }

void playPuzzles() {
    for (;;) {
        resetForPuzzle();
        chooseStartingPlayer();
        const int puzzleIndex = fetchPuzzle();
        drawGameScreen(puzzleIndex);
        tellTurn();
        if (playPuzzle() == PuzzleEnd::Quit) break;
    }
    mouseHide();
    shutDown();
}
