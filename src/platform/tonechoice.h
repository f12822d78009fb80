#pragma once
// Which way the tones reach the player, and when the terminal bell stands in
// for them. Pure decisions: the devices are opened by the caller through a
// probe, and times are passed in, so that every rule can be tested as it is.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backend.h"

// What the user asked for in TAVRINEL_SOUND.
enum class SoundRequest : uint8_t {
    Auto,     // the best path that opens (unset, empty or unknown values)
    Speaker,  // the PC speaker only: its input device, then the console ioctl
    Pcm,      // the sound card only
    Bell,     // the terminal bell only
    Off       // nothing
};

enum class SoundPath : uint8_t {
    SpeakerDevice,  // tone events written to the PC speaker's input device
    ConsoleTone,    // the tone ioctl of a Linux virtual console
    Pcm,            // a square wave played on the default sound device
    Bell,           // the terminal bell, once per event
    Silence
};

// Reads a TAVRINEL_SOUND value (nullptr when the variable is unset); case is
// ignored. Anything unknown means Auto.
SoundRequest parseSoundRequest(const char* value);

// The devices worth opening for a request, best first. Over SSH the devices
// sit at the far end of the connection, so Auto tries none there; an
// explicit request is taken at its word.
std::vector<SoundPath> devicePathsToTry(SoundRequest request, bool overSsh);

// Opens the devices of devicePathsToTry in order through tryOpen (which
// returns true when that path is ready to sound) and stops at the first that
// opens. When none does, Auto and Bell fall back to the bell; an explicit
// device request that cannot be met is silent.
SoundPath chooseSoundPath(SoundRequest request, bool overSsh,
                          const std::function<bool(SoundPath)>& tryOpen);

// Decides when the bell rings in place of a tone. Only the first tone of an
// event rings: a Signal tone that starts more than EventGapMs after the
// previous tone stopped (or the first tone of all). Wheel ticks never ring,
// though they count as tones for the gap. Rings closer together than
// MinRingIntervalMs are dropped, so that a key held down does not flood the
// terminal with bells.
class BellGate {
public:
    static constexpr int64_t EventGapMs = 100;
    static constexpr int64_t MinRingIntervalMs = 500;

    // A tone starts at nowMs (a monotonic clock); true when the bell rings.
    bool toneStarts(ToneKind kind, int64_t nowMs);
    // The tone stops at nowMs. Stopping when nothing sounds changes nothing.
    void toneStops(int64_t nowMs);

private:
    bool sounding_ = false;
    bool anyToneYet_ = false;
    bool rangYet_ = false;
    int64_t lastStopMs_ = 0;
    int64_t lastRingMs_ = 0;
};
