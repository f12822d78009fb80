/*
 * Turns a sound setting and the player's seat into one sound path, and limits how often tones ring
 * the bell. The request and seat give an ordered list of device paths; the caller's tryOpen tests
 * them in turn, with bell or silence as the fallback. BellGate works apart from that choice, on
 * the times its caller passes to toneStarts and toneStops.
 */
#include "platform/tonechoice.h"

#include <strings.h>

SoundRequest parseSoundRequest(const char* value) {
    if (value == nullptr) return SoundRequest::Auto;
    struct Name {
        const char* text;
        SoundRequest request;
    };
    static constexpr Name names[] = {
        {"auto", SoundRequest::Auto}, {"speaker", SoundRequest::Speaker},
        {"pcm", SoundRequest::Pcm},   {"bell", SoundRequest::Bell},
        {"off", SoundRequest::Off},
    };
    for (const Name& name : names)
        if (strcasecmp(value, name.text) == 0) return name.request;
    // Unknown text counts as Auto, just as null does.
    return SoundRequest::Auto;
}

RealTones realTonesOf(SoundPath path) {
    switch (path) {
    case SoundPath::SpeakerDevice:
    case SoundPath::ConsoleTone:
    case SoundPath::Pcm: return RealTones::Yes;
    case SoundPath::Bell:
    case SoundPath::Silence: break;
    }
    return RealTones::No;
}

PlayerSeat playerSeat(bool overSsh, bool onVirtualConsole) {
    // SSH outranks the virtual console when both flags are set.
    if (overSsh) return PlayerSeat::Remote;
    return onVirtualConsole ? PlayerSeat::Console : PlayerSeat::Emulator;
}

std::vector<SoundPath> devicePathsToTry(SoundRequest request, PlayerSeat seat) {
    switch (request) {
    case SoundRequest::Auto:
        switch (seat) {
        case PlayerSeat::Console: return {SoundPath::SpeakerDevice, SoundPath::ConsoleTone, SoundPath::Pcm};
        case PlayerSeat::Emulator: return {SoundPath::Pcm};
        case PlayerSeat::Remote: break;
        }
        return {};
    case SoundRequest::Speaker:
        return {SoundPath::SpeakerDevice, SoundPath::ConsoleTone};
    case SoundRequest::Pcm:
        return {SoundPath::Pcm};
    case SoundRequest::Bell:
    case SoundRequest::Off:
        break;
    }
    return {};
}

SoundPath chooseSoundPath(SoundRequest request, PlayerSeat seat,
                          const std::function<bool(SoundPath)>& tryOpen) {
    for (SoundPath path : devicePathsToTry(request, seat))
        if (tryOpen(path)) return path;
    // An explicit Speaker or Pcm request that cannot be opened ends in silence, not in the bell.
    if (request == SoundRequest::Auto || request == SoundRequest::Bell)
        return SoundPath::Bell;
    return SoundPath::Silence;
}

bool BellGate::toneStarts(ToneKind kind, int64_t nowMs) {
    // A tone that starts while another still sounds continues that event.
    const bool firstOfEvent =
        !sounding_ && (!anyToneYet_ || nowMs - lastStopMs_ > EventGapMs);
    sounding_ = true;
    anyToneYet_ = true;
    // The state above is updated even for tones that do not ring, so a Signal following closely on
    // another kind stays quiet.
    if (kind != ToneKind::Signal || !firstOfEvent) return false;
    // Refused rings leave lastRingMs_ alone, so the interval runs from the last actual ring.
    if (rangYet_ && nowMs - lastRingMs_ < MinRingIntervalMs) return false;
    rangYet_ = true;
    lastRingMs_ = nowMs;
    return true;
}

void BellGate::toneStops(int64_t nowMs) {
    // A repeated stop must not move lastStopMs_, which would prolong the event.
    if (!sounding_) return;
    sounding_ = false;
    lastStopMs_ = nowMs;
}
