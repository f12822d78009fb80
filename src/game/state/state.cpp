#include "game/state/state.h"

GameState game;

void resetGameState() { game = GameState{}; }

bool nameIsSet(const char* name) { return static_cast<int8_t>(name[0]) > 32; }

PlayerStats freshStats() { return PlayerStats{}; }

bool isCapital(int byte) { return byte >= 'A' && byte <= 'Z'; }

bool isVowel(int letter) {
    return letter == 'A' || letter == 'E' || letter == 'I' || letter == 'O' || letter == 'U';
}

bool isConsonant(int byte) { return isCapital(byte) && !isVowel(byte); }

void addSaturating(int16_t& counter, int32_t amount) {
    int32_t sum = static_cast<int32_t>(counter) + amount;
    if (sum > INT16_MAX) sum = INT16_MAX;
    if (sum < INT16_MIN) sum = INT16_MIN;
    counter = static_cast<int16_t>(sum);
}

void refreshPresses() {
    game.leftPress = mousePressInfo(0);
    game.rightPress = mousePressInfo(1);
}
