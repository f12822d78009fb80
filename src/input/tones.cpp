#include "input/tones.h"

#include "game/state/state.h"
#include "platform/console.h"

int playTone(int frequencyHz, int durationMs, ToneKind kind) {
    if (game.settings.soundOn == 0) return 0;
    speakerOn(frequencyHz, kind);
    delayMs(durationMs);
    speakerOff();
    return 0;
}
