#include "platform/headless.h"

namespace {
// A game that keeps pausing this long with nothing left in its script would
// never stop on its own (the wheel turns until a key is pressed).
constexpr int64_t MaxIdleWithoutScriptMs = 60LL * 60 * 1000;
}  // namespace

HeadlessBackend::HeadlessBackend() {
    for (auto& row : last_.cells)
        for (auto& cell : row) cell = Cell{' ', 0x07};
}

HeadlessBackend& HeadlessBackend::enqueue(const InputEvent& event, int idleMs) {
    if (script_.empty()) headSinceMs_ = nowMs_;
    script_.push_back({event, idleMs + pendingIdleMs_, std::move(pendingAction_)});
    pendingIdleMs_ = 0;
    pendingAction_ = nullptr;
    return *this;
}

HeadlessBackend& HeadlessBackend::key(int code, int idleMs) {
    InputEvent e;
    e.kind = InputEvent::Key;
    e.code = static_cast<int16_t>(code);
    return enqueue(e, idleMs);
}

HeadlessBackend& HeadlessBackend::extendedKey(int scan, int idleMs) {
    InputEvent e;
    e.kind = InputEvent::Key;
    e.code = 0;
    e.scan = static_cast<int16_t>(scan);
    return enqueue(e, idleMs);
}

HeadlessBackend& HeadlessBackend::type(const std::string& text, int idleMs) {
    bool first = true;
    for (unsigned char c : text) {
        key(c, first ? idleMs : 0);
        first = false;
    }
    return *this;
}

HeadlessBackend& HeadlessBackend::click(int column, int row, int button, int idleMs) {
    InputEvent e;
    e.kind = InputEvent::MousePress;
    e.button = static_cast<int16_t>(button);
    e.column = static_cast<int16_t>(column);
    e.row = static_cast<int16_t>(row);
    return enqueue(e, idleMs);
}

HeadlessBackend& HeadlessBackend::beforeNext(std::function<void()> action) {
    pendingAction_ = std::move(action);
    return *this;
}

HeadlessBackend& HeadlessBackend::idle(int idleMs) {
    pendingIdleMs_ += idleMs;
    return *this;
}

bool HeadlessBackend::headReady() const {
    return !script_.empty() && nowMs_ >= headSinceMs_ + script_.front().idleMs;
}

void HeadlessBackend::present(const Screen& screen, int, int, int cursorShape) {
    ++presents_;
    int changed = 0;
    for (int r = 0; r < ScreenRows; ++r)
        for (int c = 0; c < ScreenColumns; ++c)
            if (!presentedOnce_ || !(screen.cells[r][c] == last_.cells[r][c])) ++changed;
    last_ = screen;
    presentedOnce_ = true;
    lastCellsSent_ = changed;
    cursorShape_ = cursorShape;
}

InputEvent HeadlessBackend::pollInput() {
    if (!headReady()) return InputEvent{};
    Entry entry = std::move(script_.front());
    script_.pop_front();
    if (entry.before) entry.before();
    InputEvent e = entry.event;
    headSinceMs_ = nowMs_;
    idleSinceInputMs_ = 0;
    return e;
}

void HeadlessBackend::waitInput(int timeoutMs) {
    ++waits_;
    if (headReady()) return;
    if (script_.empty())
        throw ScriptExhausted("the game waits for input but the test script has none left");
    int64_t due = headSinceMs_ + script_.front().idleMs;
    if (timeoutMs >= 0 && nowMs_ + timeoutMs < due) due = nowMs_ + timeoutMs;
    nowMs_ = due;
}

void HeadlessBackend::sleepMs(int ms) {
    if (ms <= 0) return;
    nowMs_ += ms;
    if (script_.empty()) {
        idleSinceInputMs_ += ms;
        if (idleSinceInputMs_ > MaxIdleWithoutScriptMs)
            throw ScriptExhausted("the game keeps pausing but the test script has no input left");
    }
}

void HeadlessBackend::toneOn(int frequencyHz, ToneKind kind) {
    if (toneSounding_) toneOff();
    toneSounding_ = true;
    toneHz_ = frequencyHz;
    toneKind_ = kind;
    toneStartMs_ = nowMs_;
}

void HeadlessBackend::toneOff() {
    if (!toneSounding_) return;
    toneSounding_ = false;
    tones_.push_back({toneHz_, static_cast<int>(nowMs_ - toneStartMs_), toneKind_});
}
