// The PC speaker, reached either through its input device or through the
// tone ioctl of a Linux virtual console.

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/terminal/sound_devices.h"

namespace {

constexpr int BitsPerLong = static_cast<int>(8 * sizeof(unsigned long));

// Whether the device's capability bits of type `type` include bit `bit`.
bool deviceHasBit(int fd, unsigned type, int bit, int maxBit) {
    std::vector<unsigned long> bits(static_cast<size_t>(maxBit / BitsPerLong + 1), 0);
    const int size = static_cast<int>(bits.size() * sizeof(unsigned long));
    if (ioctl(fd, EVIOCGBIT(type, size), bits.data()) < 0) return false;
    return (bits[static_cast<size_t>(bit / BitsPerLong)] >> (bit % BitsPerLong)) & 1UL;
}

// Opens an input device for writing when it can sound tones; -1 otherwise.
int openToneDevice(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (deviceHasBit(fd, 0, EV_SND, EV_MAX) && deviceHasBit(fd, EV_SND, SND_TONE, SND_MAX))
        return fd;
    close(fd);
    return -1;
}

// The device a crash must silence: a speaker left sounding would go on
// after the program has died. Lock-free, so the crash handler may read it.
enum SpeakerKind : int { NoSpeaker, InputDevice, ConsoleIoctl };
std::atomic<int> soundingFd{-1};
std::atomic<int> soundingKind{NoSpeaker};

// The speaker's input device takes the pitch in Hz as the event value; 0
// stops. Only write(): the crash handler calls this too.
void writeToneEvent(int fd, int value) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = value;
    // A device that went away leaves the game silent; nothing to report.
    [[maybe_unused]] const ssize_t written = write(fd, &event, sizeof event);
}

class SpeakerDeviceTone final : public ToneOutput {
public:
    explicit SpeakerDeviceTone(int fd) : fd_(fd) {
        soundingKind = InputDevice;
        soundingFd = fd;
    }
    ~SpeakerDeviceTone() override {
        soundingFd = -1;
        send(0);
        close(fd_);
    }
    void start(int frequencyHz, ToneKind) override { send(frequencyHz > 0 ? frequencyHz : 0); }
    void stop() override { send(0); }

private:
    void send(int value) { writeToneEvent(fd_, value); }
    int fd_;
};

// The console's tone ioctl takes the divisor of the 1193180 Hz timer clock;
// 0 stops. Below 19 Hz the divisor no longer fits the timer: silence.
class ConsoleTone final : public ToneOutput {
public:
    explicit ConsoleTone(int fd) : fd_(fd) {
        soundingKind = ConsoleIoctl;
        soundingFd = fd;
    }
    ~ConsoleTone() override {
        soundingFd = -1;
        stop();
        close(fd_);
    }
    void start(int frequencyHz, ToneKind) override {
        set(frequencyHz >= 19 ? TimerClockHz / static_cast<unsigned long>(frequencyHz) : 0);
    }
    void stop() override { set(0); }

private:
    static constexpr unsigned long TimerClockHz = 1193180;
    void set(unsigned long divisor) { ioctl(fd_, KIOCSOUND, divisor); }
    int fd_;
};

std::vector<std::string> speakerCandidates() {
    std::vector<std::string> paths;
    glob_t found{};
    if (glob("/dev/input/by-path/*-spkr", 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
    globfree(&found);

    std::vector<std::string> events;
    if (DIR* dir = opendir("/dev/input")) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind("event", 0) == 0) events.push_back("/dev/input/" + name);
        }
        closedir(dir);
    }
    std::sort(events.begin(), events.end());
    paths.insert(paths.end(), events.begin(), events.end());
    return paths;
}

}  // namespace

std::unique_ptr<ToneOutput> openSpeakerDevice() {
    for (const std::string& path : speakerCandidates()) {
        const int fd = openToneDevice(path);
        if (fd >= 0) return std::make_unique<SpeakerDeviceTone>(fd);
    }
    return nullptr;
}

std::unique_ptr<ToneOutput> openConsoleTone() {
    // The ioctl works on a virtual console that is our own terminal; a
    // silent "stop" shows whether it is one.
    const int fd = open("/dev/tty", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    if (ioctl(fd, KIOCSOUND, 0UL) == 0) return std::make_unique<ConsoleTone>(fd);
    close(fd);
    return nullptr;
}

void silenceSpeakerFromSignal() {
    const int fd = soundingFd.load();
    if (fd < 0) return;
    if (soundingKind.load() == InputDevice) {
        writeToneEvent(fd, 0);
    } else {
        ioctl(fd, KIOCSOUND, 0UL);
    }
}
