#pragma once
// The tone output of the terminal backend: the PC speaker, the console's tone
// ioctl, a sound card, the terminal bell or silence, whichever reaches the
// player (chosen by tonechoice.h's rules, TAVRINEL_SOUND may override).

#include <memory>

#include "platform/backend.h"  // ToneKind, RealTones

class ToneOutput {
public:
    virtual ~ToneOutput() = default;
    // Starts a tone; never blocks (the caller's delay is the tone's length).
    virtual void start(int frequencyHz, ToneKind kind) = 0;
    virtual void stop() = 0;
    // Whether the tones sound as real tones: a device that opened does; the
    // output that chooses among them answers NotKnownYet until it has chosen.
    virtual RealTones realTones() { return RealTones::Yes; }
};

// Chooses the sound path (TAVRINEL_SOUND: auto, speaker, pcm, bell, off) and
// returns it. ringBell rings the terminal bell; it is called only from
// start(). The devices are opened in the background, so this returns at once;
// a tone started before they are open sounds as soon as one is. Destroying
// the output stops any tone that still sounds.
std::unique_ptr<ToneOutput> makeToneOutput(void (*ringBell)());

// Stops the PC speaker, if one is in use, from a signal handler: only
// async-signal-safe calls. A crash must not leave a tone sounding.
void silenceSpeakerFromSignal();
