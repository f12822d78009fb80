// The choice of the sound path, the bell's "first tone of an event" rule and
// the square wave fed to a sound card. No device is opened here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "environment.h"
#include "platform/terminal/sound.h"
#include "platform/tonechoice.h"
#include "platform/terminal/tonewave.h"

namespace {

const char* pathName(SoundPath path) {
    switch (path) {
    case SoundPath::SpeakerDevice: return "speaker device";
    case SoundPath::ConsoleTone: return "console tone";
    case SoundPath::Pcm: return "pcm";
    case SoundPath::Bell: return "bell";
    case SoundPath::Silence: return "silence";
    }
    return "?";
}

std::string names(const std::vector<SoundPath>& paths) {
    std::string text;
    for (SoundPath path : paths) text += std::string(text.empty() ? "" : ", ") + pathName(path);
    return text;
}

using P = SoundPath;

const char* seatName(PlayerSeat seat) {
    switch (seat) {
    case PlayerSeat::Console: return "at the console";
    case PlayerSeat::Emulator: return "at an emulator";
    case PlayerSeat::Remote: return "over SSH";
    }
    return "?";
}

TEST(SoundChoice, PicksTheBestPathThatOpensAndOpensNothingNeedlessly) {
    using S = PlayerSeat;
    struct Case {
        const char* env;  // TAVRINEL_SOUND, nullptr when unset
        PlayerSeat seat;
        std::vector<SoundPath> available;
        SoundPath expected;
        std::vector<SoundPath> probed;  // the devices tried, in order
    };
    const std::vector<SoundPath> all = {P::SpeakerDevice, P::ConsoleTone, P::Pcm};
    const Case cases[] = {
        // At the console Auto goes down the list and stops at the first device that opens.
        {nullptr, S::Console, all, P::SpeakerDevice, {P::SpeakerDevice}},
        {nullptr, S::Console, {P::ConsoleTone, P::Pcm}, P::ConsoleTone, {P::SpeakerDevice, P::ConsoleTone}},
        {nullptr, S::Console, {P::Pcm}, P::Pcm, {P::SpeakerDevice, P::ConsoleTone, P::Pcm}},
        {nullptr, S::Console, {}, P::Bell, {P::SpeakerDevice, P::ConsoleTone, P::Pcm}},
        {"", S::Console, {P::Pcm}, P::Pcm, {P::SpeakerDevice, P::ConsoleTone, P::Pcm}},
        {"auto", S::Console, {P::ConsoleTone}, P::ConsoleTone, {P::SpeakerDevice, P::ConsoleTone}},
        {"loud", S::Console, {P::Pcm}, P::Pcm, {P::SpeakerDevice, P::ConsoleTone, P::Pcm}},
        // At an emulator the machine's speaker is not the player's: the card, then the bell.
        {nullptr, S::Emulator, all, P::Pcm, {P::Pcm}},
        {nullptr, S::Emulator, {P::SpeakerDevice, P::ConsoleTone}, P::Bell, {P::Pcm}},
        {"auto", S::Emulator, {}, P::Bell, {P::Pcm}},
        // Over SSH the local devices are not the player's: only the bell.
        {nullptr, S::Remote, all, P::Bell, {}},
        {"auto", S::Remote, all, P::Bell, {}},
        // The speaker request tries both speaker paths and never the card, wherever the player is.
        {"speaker", S::Console, all, P::SpeakerDevice, {P::SpeakerDevice}},
        {"speaker", S::Console, {P::ConsoleTone, P::Pcm}, P::ConsoleTone, {P::SpeakerDevice, P::ConsoleTone}},
        {"speaker", S::Console, {P::Pcm}, P::Silence, {P::SpeakerDevice, P::ConsoleTone}},
        {"SPEAKER", S::Emulator, {P::SpeakerDevice}, P::SpeakerDevice, {P::SpeakerDevice}},
        {"speaker", S::Remote, {P::ConsoleTone}, P::ConsoleTone, {P::SpeakerDevice, P::ConsoleTone}},
        // The card request tries the card only.
        {"pcm", S::Console, all, P::Pcm, {P::Pcm}},
        {"pcm", S::Console, {P::SpeakerDevice}, P::Silence, {P::Pcm}},
        {"pcm", S::Remote, all, P::Pcm, {P::Pcm}},
        // Bell and off open nothing at all.
        {"bell", S::Console, all, P::Bell, {}},
        {"Bell", S::Remote, all, P::Bell, {}},
        {"off", S::Emulator, all, P::Silence, {}},
        {"OFF", S::Remote, {}, P::Silence, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("TAVRINEL_SOUND=") + (c.env ? c.env : "(unset)") + " " + seatName(c.seat) +
                     ", available: " + names(c.available));
        std::vector<SoundPath> probed;
        const SoundPath chosen =
            chooseSoundPath(parseSoundRequest(c.env), c.seat, [&](SoundPath path) {
                probed.push_back(path);
                for (SoundPath a : c.available)
                    if (a == path) return true;
                return false;
            });
        EXPECT_STREQ(pathName(chosen), pathName(c.expected));
        EXPECT_EQ(names(probed), names(c.probed));
    }
}

TEST(SoundChoice, ThePlayerSitsAtTheConsoleOnlyWhenTheGamesTerminalIsAVirtualConsole) {
    struct Case {
        const char* what;
        bool overSsh;
        unsigned major, minor;  // of the game's terminal
        PlayerSeat expected;
    };
    const Case cases[] = {
        {"/dev/tty1", false, 4, 1, PlayerSeat::Console},
        {"/dev/tty63", false, 4, 63, PlayerSeat::Console},
        {"/dev/ttyS0, a serial line", false, 4, 64, PlayerSeat::Emulator},
        {"/dev/pts/0", false, 136, 0, PlayerSeat::Emulator},
        {"/dev/console", false, 5, 1, PlayerSeat::Emulator},
        {"/dev/tty1 over SSH", true, 4, 1, PlayerSeat::Remote},
        {"/dev/pts/3 over SSH", true, 136, 3, PlayerSeat::Remote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(seatName(playerSeat(c.overSsh, isVirtualConsoleDevice(c.major, c.minor))),
                     seatName(c.expected));
    }
}

TEST(SoundChoice, OnlyTheDevicesSoundRealTones) {
    struct Case {
        SoundPath path;
        RealTones expected;
    };
    const Case cases[] = {
        {P::SpeakerDevice, RealTones::Yes}, {P::ConsoleTone, RealTones::Yes}, {P::Pcm, RealTones::Yes},
        {P::Bell, RealTones::No},           {P::Silence, RealTones::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pathName(c.path));
        EXPECT_EQ(realTonesOf(c.path), c.expected);
    }
}

TEST(SoundChoice, TheTerminalsToneOutputTellsItsChoiceWhereNoDeviceIsTried) {
    // The bell and silence are chosen at once, with no device to open.
    for (const char* request : {"bell", "off"}) {
        SCOPED_TRACE(request);
        ScopedEnvironment environment;
        environment.set("TAVRINEL_SOUND", request);
        environment.set("SSH_CONNECTION", std::nullopt);
        const std::unique_ptr<ToneOutput> output = makeToneOutput(nullptr);
        EXPECT_EQ(output->realTones(), RealTones::No);
    }
}

// One step of a bell scenario: a tone starts or stops at a time.
struct ToneStep {
    bool starts;
    int64_t atMs;
    ToneKind kind = ToneKind::Signal;
    bool rings = false;  // for starts: whether the bell is expected
};

ToneStep on(int64_t atMs, bool rings, ToneKind kind = ToneKind::Signal) {
    return {true, atMs, kind, rings};
}
ToneStep off(int64_t atMs) { return {false, atMs}; }

TEST(BellGate, RingsOnlyForTheFirstSignalToneOfAnEvent) {
    using K = ToneKind;
    struct Case {
        const char* what;
        std::vector<ToneStep> steps;
    };
    const Case cases[] = {
        {"the very first tone rings, even at time 0", {on(0, true), off(250)}},
        // Tones longer than the ring interval, so that only the event rule decides.
        {"a sequence without gaps rings once",
         {on(1000, true), off(1600), on(1600, false), off(2200), on(2200, false), off(2800)}},
        {"a gap of exactly the event gap still continues the event",
         {on(1000, true), off(1600), on(1700, false), off(1800)}},
        {"a gap just longer than the event gap starts a new event",
         {on(1000, true), off(1500), on(1601, true), off(1650)}},
        {"a tone started while one sounds continues its event", {on(1000, true), on(1600, false), off(1700)}},
        {"wheel ticks never ring", {on(1000, false, K::Tick), off(1020), on(1120, false, K::Tick), off(1140)}},
        {"a tone right after the ticks continues their event",
         {on(1000, false, K::Tick), off(1020), on(1050, false), off(1350)}},
        {"a tone well after the ticks rings",
         {on(1000, false, K::Tick), off(1020), on(2270, true), off(2570)}},
        {"events closer than the ring interval ring once",
         {on(1000, true), off(1050), on(1200, false), off(1250), on(1499, false), off(1549),
          on(1700, true), off(1750)}},
        {"a stop without a tone does not start a gap", {off(0), on(10, true), off(60), off(5000), on(5050, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BellGate gate;
        for (const ToneStep& step : c.steps) {
            SCOPED_TRACE("at " + std::to_string(step.atMs) + " ms");
            if (step.starts) {
                EXPECT_EQ(gate.toneStarts(step.kind, step.atMs), step.rings);
            } else {
                gate.toneStops(step.atMs);
            }
        }
    }
}

std::vector<int16_t> renderFrames(SquareWave& wave, int frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    wave.render(samples.data(), frames);
    return samples;
}

TEST(SquareWave, HoldsThePitchAsEqualHalfPeriodsOnceFadedIn) {
    struct Case {
        int rate;
        int frequencyHz;
        int halfPeriod;  // samples per half period
    };
    const Case cases[] = {{8000, 1000, 4}, {48000, 800, 30}, {48000, 250, 96}, {44100, 441, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frequencyHz) + " Hz at " + std::to_string(c.rate));
        const int ramp = 8;
        SquareWave wave(c.rate, ramp, 1000);
        wave.setTone(c.frequencyHz);
        const std::vector<int16_t> samples = renderFrames(wave, 6 * c.halfPeriod);
        // After the fade every sample is at full level, high for a half period
        // and low for the next.
        for (int i = ramp; i < 6 * c.halfPeriod; ++i) {
            const int expected = (i / c.halfPeriod) % 2 == 0 ? 1000 : -1000;
            ASSERT_EQ(samples[static_cast<size_t>(i)], expected) << "sample " << i;
        }
    }
}

TEST(SquareWave, FadesInAndOutWithoutAJump) {
    const int ramp = 16;
    SquareWave wave(48000, ramp, 4000);
    EXPECT_TRUE(wave.silent());
    wave.setTone(250);  // a half period of 96 samples: the fades fall within one
    const std::vector<int16_t> in = renderFrames(wave, 2 * ramp);
    for (int i = 0; i < ramp; ++i) {
        SCOPED_TRACE("fade in, sample " + std::to_string(i));
        EXPECT_GT(in[static_cast<size_t>(i)], 0);
        EXPECT_LE(in[static_cast<size_t>(i)], 4000 * (i + 1) / ramp);
        if (i > 0) {
            EXPECT_GT(in[static_cast<size_t>(i)], in[static_cast<size_t>(i - 1)]);
        }
    }
    EXPECT_EQ(in[static_cast<size_t>(ramp)], 4000);
    EXPECT_FALSE(wave.silent());

    wave.setTone(0);
    const std::vector<int16_t> out = renderFrames(wave, 3 * ramp);
    int previous = 4000;
    for (int i = 0; i < ramp; ++i) {
        SCOPED_TRACE("fade out, sample " + std::to_string(i));
        EXPECT_LT(out[static_cast<size_t>(i)], previous);
        EXPECT_GE(out[static_cast<size_t>(i)], 0);
        previous = out[static_cast<size_t>(i)];
    }
    for (int i = ramp - 1; i < 3 * ramp; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 0) << "sample " << i;
    EXPECT_TRUE(wave.silent());

    // A tone after silence starts afresh, exactly like the first one.
    wave.setTone(250);
    EXPECT_EQ(renderFrames(wave, 2 * ramp), in);
}

TEST(SquareWave, EachToneAfterSilenceStartsAtTheBeginningOfAPeriod) {
    SquareWave wave(8000, 1, 1000);  // 1000 Hz: four samples high, four low
    wave.setTone(1000);
    EXPECT_EQ(renderFrames(wave, 3), (std::vector<int16_t>{1000, 1000, 1000}));
    wave.setTone(0);
    EXPECT_EQ(renderFrames(wave, 2), (std::vector<int16_t>{0, 0}));
    wave.setTone(1000);
    EXPECT_EQ(renderFrames(wave, 8),
              (std::vector<int16_t>{1000, 1000, 1000, 1000, -1000, -1000, -1000, -1000}));
}

TEST(SquareWave, BlocksOfAnySizeGiveTheSameSamples) {
    SquareWave whole(8000, 5, 1000);
    SquareWave pieces(8000, 5, 1000);
    whole.setTone(700);
    pieces.setTone(700);
    const std::vector<int16_t> expected = renderFrames(whole, 200);
    std::vector<int16_t> got;
    for (int size : {1, 7, 33, 64, 95}) {
        const std::vector<int16_t> part = renderFrames(pieces, size);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(SquareWave, ANewPitchWhileSoundingKeepsTheLevel) {
    // Tones of a sequence follow one another: stopping and starting between
    // two blocks must not fade the next tone in again.
    SquareWave wave(8000, 8, 1000);
    wave.setTone(1000);
    renderFrames(wave, 40);
    wave.setTone(0);
    wave.setTone(500);
    const std::vector<int16_t> next = renderFrames(wave, 32);
    for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(std::abs(next[i]), 1000) << "sample " << i;
}

}  // namespace
