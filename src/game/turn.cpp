/*
 * Plays one guess: a clue in money mode spins the wheel first, then inputs are read in a loop
 * until one settles the turn. A letter is looked up in game.board, counted in the item and its
 * state set to Hit or Miss, with winnings and misses booked on the current player. Locked vowels,
 * repeated letters and commands that stay on the puzzle go round the loop again under the same
 * guessStart.
 */
#include "game/turn.h"

#include "game/scoreboard.h"
#include "game/state/state.h"
#include "input/command.h"
#include "input/tones.h"
#include "platform/console.h"
#include "puzzlefile/description.h"
#include "puzzlefile/savegame.h"
#include "screens/caption.h"
#include "screens/frame.h"
#include "screens/gamescreen.h"
#include "screens/help.h"
#include "screens/names.h"
#include "screens/options.h"
#include "wheel/wheel.h"

namespace {

// The Options command. Returns true when the number of players changed:
// the players start again and the puzzle is left.
bool changeOptions(int item) {
    saveScreen();
    int before = game.settings.playerCount;
    chooseOptions(OptionsInGame);
    if (game.settings.playerCount != before) {
        for (auto& name : game.playerName) name[0] = ' ';
        enterPlayerNames(game.settings.playerCount);
        game.currentPlayer = 0;
        return true;
    }
    // Only this path puts the screen back; after a change in the number of players the puzzle is
    // left anyway.
    restoreScreen();
    // Items after the current one are drawn again unrevealed: from item 1 these are 2 and 3, from
    // 3 or 4 none.
    for (int i = item + 1; i <= 3; ++i) drawItem(i, Cyan, DarkGrey, Reveal::None);
    drawItemForGuess(item);
    applyVowelLock(game.board);  // a level changed to expert locks the vowels at once
    drawAlphabet(game.board);
    return false;
}

TurnOutcome missed(TurnMissReason reason, int letter = 0) { return {TurnMiss, reason, letter}; }

void tellAboutLetter(CaptionEvent event, int letter) { showCaption({.event = event, .letter = letter}); }

}  // namespace

int countInItem(int item, int letter) {
    int n = 0;
    for (const auto& line : game.items.line[item])
        for (int p = 0; p < ShownColumns; ++p)
            if (line[p] == letter) ++n;
    return n;
}

TurnOutcome takeTurn(int item) {
    // Options may reset currentPlayer, but then the turn ends at once and this reference is not
    // used again.
    PlayerStats& player = game.playerStats[game.currentPlayer];
    // Stays 0 for the solution and outside money mode, so a hit there adds nothing to the
    // winnings.
    game.spinValue = 0;
    if (game.settings.moneyMode && item < SolutionItem) {
        game.spinValue = static_cast<int16_t>(spinWheel());
        if (game.spinValue == SpinBankrupt) {
            // Winnings fall back to the banked amount, and no miss is counted.
            player.winnings = player.bankedWinnings;
            return missed(TurnMissReason::Bankrupt);
        }
        if (game.spinValue == SpinLoseTurn) return missed(TurnMissReason::LoseTurn);
    }
    // The guess begins once the wheel has stopped. Its time limit and the
    // seconds on the title bar count from here, through every input and
    // pop-up that does not end it.
    const int64_t guessStart = currentTime();
    for (;;) {
        drawMenuBar();
        int input = readCommand(guessStart);
        if (input >= 'a' && input <= 'z') input -= 'a' - 'A';
        if (isCapital(input)) {
            // A reference, so setting Hit or Miss below changes the board itself.
            int16_t& state = game.board.state[input - 'A'];
            if (state == Locked && vowelsWaitForConsonants(game.settings)) {
                tellAboutLetter(CaptionEvent::LockedVowel, input);
                playCue(Cue::LockedVowel);
                continue;
            }
            if (state == Unguessed) {
                int n = countInItem(item, input);
                if (n > 0) {
                    state = Hit;
                    // A vowel pays nothing: T found 3 times at 500 adds 1500, E found 3 times adds
                    // 0.
                    if (isVowel(input)) game.spinValue = 0;
                    addSaturating(player.winnings, static_cast<int32_t>(n) * game.spinValue);
                    return {TurnHit, TurnMissReason::None, input, n};
                }
                state = Miss;
                addSaturating(player.misses, 1);
                return missed(TurnMissReason::LetterNotThere, input);
            }
            const bool countsAsMiss = repeatedGuessCountsAsMiss(game.settings);
            tellAboutLetter(countsAsMiss ? CaptionEvent::RepeatedLetterMissed : CaptionEvent::RepeatedLetter, input);
            playCue(Cue::RepeatedLetter);
            // The miss does not end the turn: the same player guesses on and the letter keeps its
            // state.
            if (countsAsMiss) {
                addSaturating(player.misses, 1);
                raiseListedPlayersMostMisses();
                drawScoreboard();
            }
            continue;
        }
        switch (input) {
        case CmdDescribe:
            showDescription();
            break;
        case CmdHelp:
            showHelp();
            break;
        case CmdSave:
            saveGame();
            break;
        case CmdRestore: {
            RestoreResult restored = restoreGame();
            if (restored == Restored) return {TurnNextPuzzle};
            if (restored == RestoreFailed) {
                showCaption({.event = CaptionEvent::RestoreFailed});
                playCue(Cue::Failure);
            }
            break;
        }
        case CmdNext:
            return {TurnNextPuzzle};
        case CmdPuzzles:
            // Next returns the same result; the cleared fileUsable is what sets this command
            // apart.
            game.fileUsable = 0;
            return {TurnNextPuzzle};
        case CmdQuit:
            return {TurnQuit};
        case CmdOptions:
            if (changeOptions(item)) return {TurnNextPuzzle};
            break;
        case CmdTimeout:
            // No letter was guessed, so no letter state changes; the time alone costs the miss.
            addSaturating(player.misses, 1);
            raiseListedPlayersMostMisses();
            drawScoreboard();
            return missed(TurnMissReason::TimeUp);
        default:
            break;  // any other character is ignored
        }
    }
}
