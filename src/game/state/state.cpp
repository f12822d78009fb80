/*
 * Holds the one shared game record and the small rules that read or adjust it. Some functions work
 * only on the record passed in, while others reach into `game` directly, so a caller with a
 * different GameState cannot use those for it.
 */
#include "game/state/state.h"

GameState game;

void resetGameState() { game = GameState{}; }

// Where char is signed, a byte from 128 up would compare as negative; the cast makes accented
// first letters count.
bool nameIsSet(const char* name) { return static_cast<uint8_t>(name[0]) > ' '; }

PlayerStats freshStats() { return PlayerStats{}; }

bool isCapital(int byte) { return byte >= 'A' && byte <= 'Z'; }

bool isVowel(int letter) {
    return letter == 'A' || letter == 'E' || letter == 'I' || letter == 'O' || letter == 'U';
}

bool isConsonant(int byte) { return isCapital(byte) && !isVowel(byte); }

void addSaturating(int16_t& counter, int32_t amount) {
    // Added in 32 bits so the sum can pass the 16-bit limits before it is clamped: 32760 plus 10
    // stores 32767.
    int32_t sum = static_cast<int32_t>(counter) + amount;
    if (sum > INT16_MAX) sum = INT16_MAX;
    if (sum < INT16_MIN) sum = INT16_MIN;
    counter = static_cast<int16_t>(sum);
}

bool vowelsWaitForConsonants(const GameSettings& settings) { return settings.expertLevel != 0; }

// Only Unguessed and Locked change places, so guessed vowels keep their result and repeated calls
// do no harm.
void applyVowelLock(LetterBoard& board) {
    const bool lock = vowelsWaitForConsonants(game.settings) && game.consonantsRemain;
    for (int k = 0; k < 26; ++k) {
        if (!isVowel('A' + k)) continue;
        if (lock && board.state[k] == Unguessed) board.state[k] = Locked;
        if (!lock && board.state[k] == Locked) board.state[k] = Unguessed;
    }
}

bool repeatedGuessCountsAsMiss(const GameSettings& settings) {
    return settings.expertLevel != 0 || settings.wizardLevel != 0;
}

int guessSecondsAllowed(const GameSettings& settings) {
    // Tested first, so with both levels set the limit is 30.
    if (settings.wizardLevel != 0) return 30;
    if (settings.expertLevel != 0) return 60;
    return 0;
}

void raiseMostMisses(PlayerStats& stats) {
    if (stats.mostMisses < stats.misses) stats.mostMisses = stats.misses;
}

int32_t playerPoints(const PlayerStats& stats) {
    // With 5 clues, 2 solutions and 3 least misses: 5 + 6 + 7 = 18.
    int32_t points = static_cast<int32_t>(stats.clues) + 3 * static_cast<int32_t>(stats.solutions);
    if (stats.leastMisses < 10) points += 10 - static_cast<int32_t>(stats.leastMisses);
    return points;
}

int listedPlayerCount() {
    int count = game.settings.playerCount;
    // Keeps loops over the count inside the player arrays.
    if (count > MaxPlayers) count = MaxPlayers;
    return count;
}

void raiseListedPlayersMostMisses() {
    for (int p = 0; p < listedPlayerCount(); ++p) raiseMostMisses(game.playerStats[p]);
}

void refreshPresses() {
    game.leftPress = mousePressInfo(0);
    game.rightPress = mousePressInfo(1);
}
