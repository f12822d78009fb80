/*
 * Turns game events into short tone sequences. playCue looks up the cue's table and sends its
 * tones one by one through playTone, which holds the caller until each has ended, so a cue delays
 * the game by the sum of its durations: 600 ms for the fanfare.
 */
#include "input/tones.h"

#include <span>

#include "game/state/state.h"
#include "platform/console.h"

namespace {

struct Tone {
    int frequencyHz;
    int durationMs;
};

constexpr Tone ClueHitTones[] = {{750, 250}};
constexpr Tone ClueMissTones[] = {{400, 300}};
constexpr Tone SolutionHitTones[] = {{600, 125}, {600, 125}};
constexpr Tone SolutionMissTones[] = {{400, 150}, {250, 100}, {400, 150}};
constexpr Tone FanfareTones[] = {{700, 100}, {550, 200}, {400, 100}, {600, 100}, {800, 100}};
constexpr Tone LockedVowelTones[] = {{500, 50}, {250, 50}};
constexpr Tone RepeatedLetterTones[] = {{700, 50}};
constexpr Tone FailureTones[] = {{600, 500}};
constexpr Tone WheelTickTones[] = {{250, 20}};

// The spans point into the constant tables above, which live for the whole run.
std::span<const Tone> tonesOf(Cue cue) {
    switch (cue) {
    case Cue::ClueHit: return ClueHitTones;
    case Cue::ClueMiss: return ClueMissTones;
    case Cue::SolutionHit: return SolutionHitTones;
    case Cue::SolutionMiss: return SolutionMissTones;
    case Cue::Fanfare: return FanfareTones;
    case Cue::LockedVowel: return LockedVowelTones;
    case Cue::RepeatedLetter: return RepeatedLetterTones;
    case Cue::Failure: return FailureTones;
    case Cue::WheelTick: return WheelTickTones;
    }
    // A value outside the enumeration gives an empty span, so nothing sounds.
    return {};
}

}  // namespace

int playTone(int frequencyHz, int durationMs, ToneKind kind) {
    // With sound off the delay is skipped too, so cues take no time.
    if (game.settings.soundOn == 0) return 0;
    speakerOn(frequencyHz, kind);
    delayMs(durationMs);
    speakerOff();
    return 0;
}

void playCue(Cue cue) {
    // Ticks never ring the bell in place of a tone; every other cue may.
    const ToneKind kind = cue == Cue::WheelTick ? ToneKind::Tick : ToneKind::Signal;
    for (const Tone& tone : tonesOf(cue)) playTone(tone.frequencyHz, tone.durationMs, kind);
}
