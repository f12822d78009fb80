#include "platform/terminal/tonewave.h"

SquareWave::SquareWave(int sampleRateHz, int rampFrames, int16_t amplitude)
    : rate_(sampleRateHz > 0 ? sampleRateHz : 1),
      rampFrames_(rampFrames > 0 ? rampFrames : 1),
      amplitude_(amplitude) {}

void SquareWave::setTone(int frequencyHz) {
    frequencyHz_ = frequencyHz > 0 ? frequencyHz : 0;
    if (frequencyHz_ > 0) soundingHz_ = frequencyHz_;
}

void SquareWave::render(int16_t* out, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (frequencyHz_ > 0) {
            if (fadeFrames_ < rampFrames_) ++fadeFrames_;
        } else if (fadeFrames_ > 0) {
            --fadeFrames_;
        }
        if (fadeFrames_ == 0) {
            // Start the next tone at the beginning of a period.
            phase_ = 0;
            out[i] = 0;
            continue;
        }
        // The first half of each period is high, the second half low.
        const int level = 2 * phase_ < rate_ ? amplitude_ : -amplitude_;
        out[i] = static_cast<int16_t>(level * fadeFrames_ / rampFrames_);
        phase_ = (phase_ + soundingHz_) % rate_;
    }
}
