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

// Whether a path sounds real tones (each of its pitch and length): the PC
// speaker, the console's tone and the sound card do; the bell, the same for
// every tone, and silence do not.
RealTones realTonesOf(SoundPath path);

// Reads a TAVRINEL_SOUND value (nullptr when the variable is unset); case is
// ignored. Anything unknown means Auto.
SoundRequest parseSoundRequest(const char* value);

// Where the player is, which decides what can reach their ears.
enum class PlayerSeat : uint8_t {
    Console,   // at the machine itself: the game's terminal is a Linux virtual console
    Emulator,  // at a terminal emulator (a pseudo-terminal) of this machine
    Remote     // over SSH: the machine's devices are far from the player
};

// Over SSH the player is remote; otherwise at the console when the game's
// own terminal is a virtual console, else at an emulator.
PlayerSeat playerSeat(bool overSsh, bool onVirtualConsole);

// Whether a character device of this major and minor number is a Linux
// virtual console (/dev/tty0 to /dev/tty63).
constexpr bool isVirtualConsoleDevice(unsigned major, unsigned minor) {
    return major == 4 && minor < 64;
}

// The devices worth opening for a request, best first. Auto tries the PC
// speaker only for a player at the console (from an emulator it would sound
// the machine's speaker, not the player's terminal), the sound card from the
// console or an emulator, and nothing over SSH; an explicit request is taken
// at its word.
std::vector<SoundPath> devicePathsToTry(SoundRequest request, PlayerSeat seat);

// Opens the devices of devicePathsToTry in order through tryOpen (which
// returns true when that path is ready to sound) and stops at the first that
// opens. When none does, Auto and Bell fall back to the bell; an explicit
// device request that cannot be met is silent.
SoundPath chooseSoundPath(SoundRequest request, PlayerSeat seat,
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
