#pragma once

#include "platform/backend.h"

// Sounds frequencyHz for durationMs when game.settings.soundOn is set; the
// game pauses for the tone's length. With the noise off nothing happens at
// all: no tone and no pause. Returns 0.
int playTone(int frequencyHz, int durationMs, ToneKind kind = ToneKind::Signal);
