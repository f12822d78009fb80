#pragma once
// The samples of a tone for a sound card: a square wave that fades in and out
// over a few milliseconds, so that switching it does not click. The phase and
// the fade carry over from one block of samples to the next, so a tone may be
// rendered in blocks of any size, and a change of pitch while it sounds keeps
// the level (tones of a sequence follow one another without a dip).

#include <cstdint>

class SquareWave {
public:
    // amplitude is the peak sample value once faded in; rampFrames > 0 is the
    // length of a fade in samples.
    SquareWave(int sampleRateHz, int rampFrames, int16_t amplitude);

    // The pitch to sound from the next sample on; 0 or less fades out and
    // keeps the last pitch for the fade.
    void setTone(int frequencyHz);

    // Writes the next `frames` mono samples.
    void render(int16_t* out, int frames);

    // True when the output has faded out completely and no tone is asked for.
    bool silent() const { return frequencyHz_ <= 0 && fadeFrames_ == 0; }

private:
    int rate_;
    int rampFrames_;
    int amplitude_;
    int frequencyHz_ = 0;      // asked for; 0 when off
    int soundingHz_ = 0;       // pitch of the samples, kept while fading out
    int64_t phase_ = 0;        // position in the period, in units of 1/rate_ of a period
    int fadeFrames_ = 0;       // 0 silent .. rampFrames_ full level
};
