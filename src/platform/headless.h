#pragma once
// A backend without a terminal, for tests and benchmarks: inputs come from a
// script, time is virtual (waits and delays move the clock at once), tones
// are logged, and every present is recorded with the cells it would send.

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input_gate.h"
#include "platform/screen_diff.h"

// Thrown when the game waits for input and the script has none left.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by endProgram, so that a test can see how the program would end.
struct ProgramExit {
    int status;
};

// A frame the backend showed, as the frame log keeps it.
struct FrameRecord {
    Screen screen;
    int cursorColumn = 1;
    int cursorRow = 1;
    CursorShape cursorShape = CursorHidden;
    int64_t atMs = 0;  // the virtual clock when it was shown
};

struct ToneRecord {
    int frequencyHz;
    int durationMs;  // measured on the virtual clock from toneOn to toneOff
    ToneKind kind;
    bool operator==(const ToneRecord&) const = default;
};

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();

    // --- The script. Each entry becomes available idleMs milliseconds of
    // virtual time after the previous entry was taken (or after the script
    // began); the game's waits move the clock forward to it.
    HeadlessBackend& key(int code, int idleMs = 0);
    // An extended key: 0 then the scan code.
    HeadlessBackend& extendedKey(int scan, int idleMs = 0);
    // Every byte of text as a key.
    HeadlessBackend& type(const std::string& text, int idleMs = 0);
    // A press of button 0 (left) or 1 (right) on a 1-based screen cell.
    HeadlessBackend& click(int column, int row, int button = 0, int idleMs = 0);
    // Lets idleMs pass before the next entry (added to its idle time).
    HeadlessBackend& idle(int idleMs);
    // Runs `action` when the game takes the next entry, just before it gets
    // it: something that happens while the game waits (a file renamed away).
    HeadlessBackend& beforeNext(std::function<void()> action);
    // The output takes this size (it starts at 80x25). The next present
    // finds it; while it is smaller than the screen, presents show the
    // notice and return false.
    HeadlessBackend& resize(int columns, int rows, int idleMs = 0);
    // The program is suspended for stoppedMs (Ctrl+Z, then fg): the clocks
    // move on by that much, and suspendedMs grows by it; behind the
    // too-small notice too, as when Ctrl+Z is pressed while it is shown.
    HeadlessBackend& suspend(int stoppedMs, int idleMs = 0);
    bool scriptEmpty() const { return script_.empty(); }
    // The inputs scripted from now on come from the device seated as
    // `player` (0..3), or from the host (HostPlayer, the start).
    HeadlessBackend& byPlayer(int player) {
        typist_ = static_cast<int8_t>(player);
        return *this;
    }
    HeadlessBackend& byHost() { return byPlayer(HostPlayer); }

    void setMouse(bool present) { mouse_ = present; }
    // What realTones answers from now on (at first No: nothing sounds here).
    void setRealTones(RealTones answer) { realTones_ = answer; }
    void setInitialVideoMode(VideoMode mode) { initialMode_ = mode; }
    // Moves the calendar clock so that it reads `epochMs` now.
    void setCalendarMs(int64_t epochMs) { calendarBase_ = epochMs - nowMs_; }

    // --- What the game did.
    int64_t nowMs() const { return nowMs_; }
    const std::vector<ToneRecord>& tones() const { return tones_; }
    void clearTones() { tones_.clear(); }
    int bells() const { return bells_; }
    // Number of presents that showed the screen.
    int presents() const { return presents_; }
    // Number of presents that found the output too small.
    int noticesShown() const { return notices_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // What the last present sent, by the screen diff every output shares: the
    // cells of its runs (the changed ones, the gaps bridged, whole rows where
    // rows go whole), and of them the cells that looked different; both 0
    // when nothing changed the looks since the present before, the whole
    // screen after a resize or a change of video mode.
    int lastCellsSent() const { return lastCellsSent_; }
    int lastCellsChanged() const { return lastCellsChanged_; }
    // Number of times the game blocked waiting for input.
    int waits() const { return waits_; }
    VideoMode videoMode() const { return videoMode_; }
    bool direct() const { return direct_; }
    const Screen& lastPresented() const { return last_; }
    // The frame log, off until asked for: every present that showed the
    // screen (not the too-small notice), in order.
    void keepFrames(bool on) { keepFrames_ = on; }
    const std::vector<FrameRecord>& frames() const { return frames_; }
    void clearFrames() { frames_.clear(); }
    // Runs `action` at every present that shows the screen, as it shows it:
    // for a test that looks at the console beside each frame.
    void onPresent(std::function<void()> action) { onPresent_ = std::move(action); }
    CursorShape cursorShape() const { return cursorShape_; }
    // The gates the game gave, each change once (acceptInputFrom).
    const std::vector<InputGate>& gates() const { return gates_; }
    // The players the game's table showed, each change once.
    const std::vector<PlayersShown>& playersShown() const { return playersShown_; }
    // Every caption the game told, in order, shown on the title bar or not.
    const std::vector<std::string>& captionsTold() const { return captionsTold_; }

    const std::string& stdoutText() const { return stdout_; }
    const std::string& stderrText() const { return stderr_; }
    bool isOpen() const { return open_; }
    // Whether the program asked endProgram to wait for Enter (pauseAtEnd).
    bool pausesAtEnd() const { return pausesAtEnd_; }
    void refuseOpen(const std::string& reason) { refusal_ = reason; }
    // From now on keepWrittenFiles answers with `reason` (empty: kept).
    void refuseToKeepFiles(const std::string& reason) { keepRefusal_ = reason; }
    int keepRequests() const { return keepRequests_; }
    // Runs `action` at every refreshStoredFiles: what another instance of
    // the game stores meanwhile (a file that appears in a folder).
    void onRefreshStoredFiles(std::function<void()> action) { onRefresh_ = std::move(action); }
    int refreshRequests() const { return refreshRequests_; }
    // What the game said it reads, each change in order, and the last of
    // them (Keys before the first).
    const std::vector<InputKind>& inputKinds() const { return inputKinds_; }
    InputKind expectedInput() const { return inputKinds_.empty() ? InputKind::Keys : inputKinds_.back(); }

    // Backend
    bool open(std::string& reason) override {
        if (!refusal_.empty()) {
            reason = refusal_;
            return false;
        }
        open_ = true;
        return true;
    }
    void close() override { open_ = false; }
    void printStdout(const char* text) override { stdout_ += text; }
    void printStderr(const char* text) override { stderr_ += text; }
    bool present(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape) override;
    InputEvent pollInput() override;
    void waitInput(int timeoutMs) override;
    int64_t monotonicMs() override { return nowMs_; }
    int64_t calendarMs() override { return calendarBase_ + nowMs_; }
    int64_t suspendedMs() override { return suspendedMs_; }
    void sleepMs(int ms) override;
    void toneOn(int frequencyHz, ToneKind kind) override;
    void toneOff() override;
    void bell() override { ++bells_; }
    RealTones realTones() override { return realTones_; }
    bool hasMouse() override { return mouse_; }
    VideoMode initialVideoMode() override { return initialMode_; }
    void setRendering(VideoMode videoMode, bool direct) override;
    std::string keepWrittenFiles() override {
        ++keepRequests_;
        return keepRefusal_;
    }
    void refreshStoredFiles() override {
        ++refreshRequests_;
        if (onRefresh_) onRefresh_();
    }
    void acceptInputFrom(const InputGate& gate) override { gates_.push_back(gate); }
    void playersChanged(const PlayersShown& players) override { playersShown_.push_back(players); }
    void inputExpected(InputKind kind) override { inputKinds_.push_back(kind); }
    void captionTold(const std::string& text) override { captionsTold_.push_back(text); }
    [[noreturn]] void endProgram(int status) override { throw ProgramExit{status}; }
    void pauseAtEnd() override { pausesAtEnd_ = true; }

private:
    struct Entry {
        enum Kind : uint8_t { Input, Resize, Suspend } kind = Input;
        InputEvent event;  // Input
        int columns = 0;   // Resize
        int rows = 0;
        int stoppedMs = 0; // Suspend
        int idleMs = 0;
        std::function<void()> before;  // run as the game takes this entry
    };
    bool headReady() const;
    HeadlessBackend& enqueue(const Entry& entry);
    HeadlessBackend& enqueue(const InputEvent& event, int idleMs);
    void popHead();

    std::deque<Entry> script_;
    int8_t typist_ = HostPlayer;  // who the inputs scripted next come from
    std::vector<InputGate> gates_;
    std::vector<PlayersShown> playersShown_;
    std::vector<std::string> captionsTold_;
    int pendingIdleMs_ = 0;
    std::function<void()> pendingAction_;
    int64_t headSinceMs_ = 0;  // when the current head became the head
    int64_t nowMs_ = 0;
    int64_t calendarBase_ = 1'700'000'000'000;
    int64_t idleSinceInputMs_ = 0;
    int64_t suspendedMs_ = 0;
    int columns_ = ScreenColumns;
    int rows_ = ScreenRows;
    int notices_ = 0;
    bool pausesAtEnd_ = false;

    bool mouse_ = true;
    VideoMode initialMode_ = VideoColour;
    VideoMode videoMode_ = VideoColour;
    bool direct_ = true;

    std::vector<ToneRecord> tones_;
    bool toneSounding_ = false;
    int toneHz_ = 0;
    ToneKind toneKind_ = ToneKind::Signal;
    int64_t toneStartMs_ = 0;
    int bells_ = 0;
    RealTones realTones_ = RealTones::No;

    Screen last_;  // the screen as the game last presented it
    ScreenDiff diff_;
    int presents_ = 0;
    int lastCellsSent_ = 0;
    int lastCellsChanged_ = 0;
    CursorShape cursorShape_ = CursorHidden;
    bool keepFrames_ = false;
    std::vector<FrameRecord> frames_;
    std::function<void()> onPresent_;
    int waits_ = 0;

    bool open_ = false;
    std::string refusal_;
    std::string keepRefusal_;
    int keepRequests_ = 0;
    std::function<void()> onRefresh_;
    int refreshRequests_ = 0;
    std::vector<InputKind> inputKinds_;
    std::string stdout_;
    std::string stderr_;
};
