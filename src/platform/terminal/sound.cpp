#include "platform/terminal/sound.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "platform/terminal/sound_devices.h"
#include "platform/tonechoice.h"

std::thread startQuietThread(std::function<void()> body) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

namespace {

int64_t monotonicNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<ToneOutput> openDevice(SoundPath path) {
    switch (path) {
    case SoundPath::SpeakerDevice: return openSpeakerDevice();
    case SoundPath::ConsoleTone: return openConsoleTone();
    case SoundPath::Pcm: return openPcmTone();
    case SoundPath::Bell:
    case SoundPath::Silence: break;
    }
    return nullptr;
}

// Sends the tones down the chosen path. The choice is made on a background
// thread when devices have to be opened; until it is made, tones are only
// remembered, and the one still sounding is handed to the device that opens.
class ToneSwitch final : public ToneOutput {
public:
    ToneSwitch(void (*ringBell)(), SoundRequest request, PlayerSeat seat) : ringBell_(ringBell) {
        if (devicePathsToTry(request, seat).empty()) {
            path_ = chooseSoundPath(request, seat, [](SoundPath) { return false; });
            chosen_ = true;
            return;
        }
        probe_ = startQuietThread([this, request, seat] {
            std::unique_ptr<ToneOutput> device;
            const SoundPath path = chooseSoundPath(request, seat, [&device](SoundPath p) {
                device = openDevice(p);
                return device != nullptr;
            });
            std::lock_guard lock(mutex_);
            path_ = path;
            device_ = std::move(device);
            chosen_ = true;
            if (device_ && soundingHz_ > 0) device_->start(soundingHz_, soundingKind_);
        });
    }

    ~ToneSwitch() override {
        if (probe_.joinable()) probe_.join();
        if (device_) device_->stop();
    }

    void start(int frequencyHz, ToneKind kind) override {
        const bool firstOfEvent = gate_.toneStarts(kind, monotonicNowMs());
        bool ring = false;
        {
            std::lock_guard lock(mutex_);
            soundingHz_ = frequencyHz;
            soundingKind_ = kind;
            if (!chosen_) return;
            if (device_) device_->start(frequencyHz, kind);
            ring = path_ == SoundPath::Bell && firstOfEvent;
        }
        if (ring && ringBell_ != nullptr) ringBell_();
    }

    void stop() override {
        gate_.toneStops(monotonicNowMs());
        std::lock_guard lock(mutex_);
        soundingHz_ = 0;
        if (device_) device_->stop();
    }

    RealTones realTones() override {
        std::lock_guard lock(mutex_);
        return chosen_ ? realTonesOf(path_) : RealTones::NotKnownYet;
    }

private:
    void (*ringBell_)();
    BellGate gate_;  // used by the game's thread only

    std::mutex mutex_;  // guards what the probe publishes and the tone asked for
    bool chosen_ = false;
    SoundPath path_ = SoundPath::Silence;
    std::unique_ptr<ToneOutput> device_;
    int soundingHz_ = 0;
    ToneKind soundingKind_ = ToneKind::Signal;

    std::thread probe_;  // opens the devices; joined before anything is destroyed
};

// Whether the game's own terminal is a Linux virtual console.
bool onVirtualConsole() {
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode) &&
           isVirtualConsoleDevice(major(info.st_rdev), minor(info.st_rdev));
}

}  // namespace

std::unique_ptr<ToneOutput> makeToneOutput(void (*ringBell)()) {
    const char* ssh = std::getenv("SSH_CONNECTION");
    const bool overSsh = ssh != nullptr && ssh[0] != '\0';
    return std::make_unique<ToneSwitch>(ringBell, parseSoundRequest(std::getenv("TAVRINEL_SOUND")),
                                        playerSeat(overSsh, onVirtualConsole()));
}
