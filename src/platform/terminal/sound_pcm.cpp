// Tones as a square wave on the sound card's default device. A small worker
// thread feeds the device while a tone sounds and for a moment after, then
// lets it rest; the game's thread only sets the pitch it wants.

#include "platform/terminal/sound_devices.h"

#if TAVRINEL_HAVE_ALSA

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/terminal/tonewave.h"

namespace {

constexpr unsigned SampleRateHz = 48000;
constexpr unsigned LatencyUs = 30000;  // short, so a tone is heard when it is played
constexpr int RampMs = 3;
constexpr int16_t Amplitude = 6000;    // square waves are loud; well below full scale
constexpr int RestAfterMs = 1000;      // silence fed before the device rests

// The library reports its troubles on standard error, which belongs to the
// terminal while the game runs: they are dropped.
void dropLibraryMessage(const char*, int, const char*, int, const char*, ...) {}

class PcmTone final : public ToneOutput {
public:
    PcmTone(snd_pcm_t* pcm, snd_pcm_uframes_t bufferFrames, snd_pcm_uframes_t periodFrames)
        : pcm_(pcm),
          bufferFrames_(static_cast<int>(bufferFrames)),
          periodFrames_(static_cast<int>(periodFrames)) {
        worker_ = startQuietThread([this] { run(); });
    }

    ~PcmTone() override {
        {
            std::lock_guard lock(mutex_);
            requestedHz_ = 0;
            quit_ = true;
        }
        wake_.notify_one();
        worker_.join();
        snd_pcm_close(pcm_);
    }

    void start(int frequencyHz, ToneKind) override {
        {
            std::lock_guard lock(mutex_);
            requestedHz_ = frequencyHz > 0 ? frequencyHz : 0;
        }
        wake_.notify_one();
    }

    void stop() override { requestedHz_ = 0; }

private:
    void run() {
        SquareWave wave(static_cast<int>(SampleRateHz), static_cast<int>(SampleRateHz) * RampMs / 1000,
                        Amplitude);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || requestedHz_ > 0; });
                if (quit_) return;
            }
            if (!play(wave)) return;  // the device failed for good: silence
        }
    }

    // Feeds the device from the start of a tone until it has been quiet for
    // RestAfterMs. Returns false when the device cannot be written any more.
    bool play(SquareWave& wave) {
        if (snd_pcm_prepare(pcm_) < 0) return false;
        std::vector<int16_t> block(static_cast<size_t>(periodFrames_), 0);
        // Silence first, so that every tone, the first after a rest too, is
        // heard after the same latency and keeps its length.
        int64_t framesWritten = 0;
        for (int left = bufferFrames_ - periodFrames_; left > 0; left -= periodFrames_) {
            if (!write(block.data(), std::min(left, periodFrames_))) return false;
            framesWritten += std::min(left, periodFrames_);
        }
        const auto began = std::chrono::steady_clock::now();
        int quietFrames = 0;
        while (!quit_ && quietFrames < static_cast<int>(SampleRateHz) * RestAfterMs / 1000) {
            wave.setTone(requestedHz_);
            wave.render(block.data(), periodFrames_);
            if (!write(block.data(), periodFrames_)) return false;
            framesWritten += periodFrames_;
            quietFrames = wave.silent() ? quietFrames + periodFrames_ : 0;
            keepPace(began, framesWritten);
        }
        snd_pcm_drop(pcm_);
        return true;
    }

    bool write(const int16_t* samples, int frames) {
        while (frames > 0) {
            snd_pcm_sframes_t done = snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
            if (done < 0) {
                if (snd_pcm_recover(pcm_, static_cast<int>(done), 1) < 0) return false;
                continue;
            }
            samples += done;
            frames -= static_cast<int>(done);
        }
        return true;
    }

    // A device that takes samples as fast as they come (the null device)
    // would let the worker spin; stay at most one buffer ahead of real time.
    void keepPace(std::chrono::steady_clock::time_point began, int64_t framesWritten) {
        using namespace std::chrono;
        const auto written = microseconds(framesWritten * 1000000 / SampleRateHz);
        const auto ahead = written - duration_cast<microseconds>(steady_clock::now() - began);
        const auto buffer = microseconds(int64_t{bufferFrames_} * 1000000 / SampleRateHz);
        if (ahead > buffer) std::this_thread::sleep_for(ahead - buffer);
    }

    snd_pcm_t* pcm_;
    int bufferFrames_;
    int periodFrames_;
    std::mutex mutex_;  // with wake_, lets the worker rest until a tone starts
    std::condition_variable wake_;
    std::atomic<int> requestedHz_{0};
    std::atomic<bool> quit_{false};
    std::thread worker_;
};

}  // namespace

std::unique_ptr<ToneOutput> openPcmTone() {
    snd_lib_error_set_handler(dropLibraryMessage);
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so that a busy card fails at once instead of
    // holding the choice up; the worker then writes blocking, paced by the card.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if (snd_pcm_nonblock(pcm, 0) < 0 ||
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SampleRateHz, 1,
                           LatencyUs) < 0 ||
        snd_pcm_get_params(pcm, &bufferFrames, &periodFrames) < 0 || periodFrames == 0 ||
        bufferFrames < periodFrames) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<PcmTone>(pcm, bufferFrames, periodFrames);
}

#else

std::unique_ptr<ToneOutput> openPcmTone() { return nullptr; }

#endif
