#pragma once

#include "platform/backend.h"

// Sounds frequencyHz for durationMs when game.settings.soundOn is set; the
// game pauses for the tone's length. With the noise off nothing happens at
// all: no tone and no pause. Returns 0.
int playTone(int frequencyHz, int durationMs, ToneKind kind = ToneKind::Signal);

// The game's cues, each a fixed run of tones.
enum class Cue : unsigned char {
    ClueHit,         // a letter found in a clue
    ClueMiss,        // a letter not in the clue
    SolutionHit,     // a letter found in the solution
    SolutionMiss,    // the buzzer of a miss on the solution
    Fanfare,         // the solution completed
    LockedVowel,     // the buzzer of a vowel guessed while it is locked
    RepeatedLetter,  // a letter guessed before
    Failure,         // a save or a restore that did not happen
    WheelTick,       // one step of the turning wheel
};

// Plays the tones of `cue` one after the other, as playTone does.
void playCue(Cue cue);
