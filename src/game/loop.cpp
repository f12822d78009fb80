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
#include "screens/frame.h"
#include "screens/gamescreen.h"

namespace {

// The pattern of the chooser inside the game: the command line's is not used
// again.
constexpr const char* AllPuzzleFiles = "*.pzl";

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

struct PuzzleProgress {
    bool puzzleOver = false;
    bool quitRequested = false;
    bool solutionSolved = false;
    bool allCluesSolved = false;
    int clueHits = 0;
    int solutionHits = 0;
};

// Next and Quit end the puzzle, Quit the game too. True for those results.
bool leavesPuzzle(int result, PuzzleProgress& progress) {
    if (result != TurnNextPuzzle && result != TurnQuit) return false;
    progress.puzzleOver = true;
    if (result == TurnQuit) progress.quitRequested = true;
    return true;
}

void completeClue(PuzzleProgress& progress) {
    PlayerStats& solver = game.playerStats[game.currentPlayer];
    solver.bankedWinnings = solver.winnings;
    for (PlayerStats& stats : game.playerStats) stats.winnings = stats.bankedWinnings;
    addSaturating(solver.clues, 1);
    drawItem(game.itemIndex, Cyan, Black, Reveal::Hits);
    ++game.itemIndex;
    if (game.itemIndex == 4) progress.allCluesSolved = true;
}

void completeSolution(PuzzleProgress& progress) {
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
    if (!game.settings.allCluesMode) {
        raiseMostMisses(game.playerStats[game.currentPlayer]);
        drawPlayerResult(game.currentPlayer);
        waitKeyOrClick();
    }
}

// Turns on the current clue until it is completed or the puzzle ends.
// Returns true when the clue was completed (the solver goes on to the
// solution).
bool playCluePhase(PuzzleProgress& progress) {
    bool itemSolved = false;
    while (!progress.puzzleOver && !itemSolved && game.itemIndex < 4) {
        game.consonantsRemain = static_cast<int16_t>(itemHasUnguessedConsonant(game.itemIndex));
        applyVowelLock(game.board);
        raiseListedPlayersMostMisses();
        drawAlphabet(game.board);
        drawScoreboard();
        drawItem(game.itemIndex, Black, Yellow, Reveal::Hits);
        int result = takeTurn(game.itemIndex).result;
        raiseMostMisses(game.playerStats[game.currentPlayer]);
        if (leavesPuzzle(result, progress)) continue;
        if (result == TurnHit) {
            playCue(Cue::ClueHit);
            if (++progress.clueHits == game.letterCount[game.itemIndex]) {
                completeClue(progress);
                itemSolved = true;
            }
        } else {  // TurnMiss
            playCue(Cue::ClueMiss);
            applyVowelLock(game.board);
            drawAlphabet(game.board);
            nextPlayer();
            game.solveChosen = 0;
        }
    }
    return itemSolved;
}

// Turns on the solution until a miss, the solution is completed or the
// puzzle ends.
void playSolutionPhase(PuzzleProgress& progress) {
    game.board = game.solutionBoard;
    bool itemSolved = false;
    while (!progress.puzzleOver && !itemSolved && !progress.solutionSolved) {
        game.consonantsRemain = static_cast<int16_t>(itemHasUnguessedConsonant(SolutionItem));
        applyVowelLock(game.board);
        raiseListedPlayersMostMisses();
        drawAlphabet(game.board);
        drawScoreboard();
        drawItem(SolutionItem, Blue, Yellow, Reveal::Hits);
        int result = takeTurn(SolutionItem).result;
        if (leavesPuzzle(result, progress)) continue;
        if (result == TurnHit) {
            playCue(Cue::SolutionHit);
            if (++progress.solutionHits == game.letterCount[SolutionItem]) completeSolution(progress);
        } else {  // TurnMiss
            itemSolved = true;
            if (game.itemIndex == 4) nextPlayer();
            playCue(Cue::SolutionMiss);
        }
    }
    game.solutionBoard = game.board;
    drawItem(SolutionItem, Cyan, DarkGrey, Reveal::Hits);
}

// One puzzle from its first clue until it ends. Returns true when the
// players quit.
bool playPuzzle() {
    PuzzleProgress progress;
    game.consonantsRemain = 1;
    while (!progress.puzzleOver) {
        clearBoard(game.board);
        progress.clueHits = 0;
        playCluePhase(progress);
        game.solveChosen = 0;
        if (!progress.puzzleOver && !progress.quitRequested && !progress.solutionSolved)
            playSolutionPhase(progress);
        if (progress.solutionSolved && !game.settings.allCluesMode) progress.puzzleOver = true;
        if (game.settings.allCluesMode && progress.solutionSolved && progress.allCluesSolved) {
            raiseMostMisses(game.playerStats[game.currentPlayer]);
            drawPlayerResult(game.currentPlayer);
            progress.puzzleOver = true;
            waitKeyOrClick();
        }
    }
    return progress.quitRequested;
}

}  // namespace

int itemHasUnguessedConsonant(int item) {
    for (const auto& line : game.items.line[item])
        for (uint8_t byte : line)
            if (isConsonant(byte) && game.board.state[byte - 'A'] == Unguessed) return 1;
    return 0;
}

void nextPlayer() {
    if (game.currentPlayer >= game.settings.playerCount - 1)
        game.currentPlayer = 0;
    else
        ++game.currentPlayer;
}

void playPuzzles() {
    for (;;) {
        for (PlayerStats& stats : game.playerStats) stats.misses = 0;
        clearBoard(game.board);
        clearBoard(game.solutionBoard);
        game.itemIndex = 0;
        chooseStartingPlayer();

        int fetchResult = AllPuzzlesPlayed;
        if (game.fileUsable && puzzleStream() != nullptr) fetchResult = loadNextPuzzle(puzzleStream());
        if (fetchResult < 0) fetchResult = chooseAnotherFile(fetchResult);

        drawGameScreen(fetchResult);
        if (playPuzzle()) break;
    }
    mouseHide();
    shutDown();
}
