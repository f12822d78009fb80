/*
 * Plays a queue of scripted entries against a virtual clock that moves only when the game waits,
 * sleeps or is suspended by the script. The builder calls append entries, and the head falls due
 * once its idle time has run from the moment it became the head. Resize entries are taken by
 * present, and suspensions and inputs by pollInput, so a due entry holds back those behind it
 * until the game makes the matching call. Presents and tones are logged with times from the same
 * clock.
 */
#include "platform/headless.h"

namespace {
// A game that keeps pausing this long with nothing left in its script would
// never stop on its own (the wheel turns until a key is pressed).
constexpr int64_t MaxIdleWithoutScriptMs = 60LL * 60 * 1000;
}  // namespace

HeadlessBackend::HeadlessBackend() {
    // Before the first present, lastPresented() gives this blank screen.
    for (auto& row : last_.cells)
        for (auto& cell : row) cell = Cell{' ', 0x07};
}

// Cells are told apart as a terminal with the PC palette shows them, or in
// the attributes alone without colour; rows go whole without direct output.
void HeadlessBackend::setRendering(VideoMode videoMode, bool direct) {
    videoMode_ = videoMode;
    direct_ = direct;
    diff_.setLooks({videoMode, videoMode == VideoColour ? ColourScheme::Pc : ColourScheme::None});
    diff_.setWholeRows(!direct);
}

HeadlessBackend& HeadlessBackend::enqueue(const Entry& entry) {
    // An empty script has no head, so the idle time runs from now, not from when the last entry
    // was taken: emptied at 100, an entry with 50 ms idle added at 300 is due at 350.
    if (script_.empty()) headSinceMs_ = nowMs_;
    script_.push_back(entry);
    // Idle time adds up: idle(200) and then a key with idleMs 50 gives an entry due after 250 ms.
    script_.back().idleMs += pendingIdleMs_;
    script_.back().before = std::move(pendingAction_);
    pendingIdleMs_ = 0;
    // A moved-from std::function holds an unspecified value, so it is cleared here lest the next
    // entry carry an action too.
    pendingAction_ = nullptr;
    return *this;
}

HeadlessBackend& HeadlessBackend::enqueue(const InputEvent& event, int idleMs) {
    Entry entry;
    entry.event = event;
    entry.event.player = typist_;
    entry.idleMs = idleMs;
    return enqueue(entry);
}

HeadlessBackend& HeadlessBackend::resize(int columns, int rows, int idleMs) {
    Entry entry;
    entry.kind = Entry::Resize;
    entry.columns = columns;
    entry.rows = rows;
    entry.idleMs = idleMs;
    return enqueue(entry);
}

HeadlessBackend& HeadlessBackend::suspend(int stoppedMs, int idleMs) {
    Entry entry;
    entry.kind = Entry::Suspend;
    entry.stoppedMs = stoppedMs;
    entry.idleMs = idleMs;
    return enqueue(entry);
}

void HeadlessBackend::popHead() {
    script_.pop_front();
    // The next entry's idle time starts here, so entries are timed relative to each other and a
    // late take shifts all that follow.
    headSinceMs_ = nowMs_;
    idleSinceInputMs_ = 0;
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
    for (char c : text) {
        // Only the first byte carries the idle time; the rest are due as soon as the one before is
        // taken. An empty text queues nothing.
        key(static_cast<unsigned char>(c), first ? idleMs : 0);  // the byte, not a negative char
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
    // Callers may use front() only after this returned true, as it also covers the empty script.
    return !script_.empty() && nowMs_ >= headSinceMs_ + script_.front().idleMs;
}

bool HeadlessBackend::present(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape) {
    // A new size is found when the screen is next shown, as a terminal's is.
    while (headReady() && script_.front().kind == Entry::Resize) {
        columns_ = script_.front().columns;
        rows_ = script_.front().rows;
        popHead();
        diff_.invalidate();  // the whole screen is shown again
    }
    if (columns_ < ScreenColumns || rows_ < ScreenRows) {
        // A refused present leaves the diff, the last screen and the frame log as they were.
        ++notices_;
        return false;
    }
    ++presents_;
    // Runs before last_ and the frame log are updated, so within the action lastPresented() still
    // gives the frame before.
    if (onPresent_) onPresent_();
    if (keepFrames_) frames_.push_back({screen, cursorColumn, cursorRow, cursorShape, nowMs_});
    const ScreenChanges changes = diff_.update(screen);
    lastCellsSent_ = changes.cellsInRuns();
    lastCellsChanged_ = changes.changedCells;
    last_ = screen;
    cursorShape_ = cursorShape;
    return true;
}

InputEvent HeadlessBackend::pollInput() {
    while (headReady() && script_.front().kind == Entry::Suspend) {
        int stopped = script_.front().stoppedMs;
        // The clock moves before popHead, so the next entry's idle time counts from the end of the
        // stop and is not used up by it.
        nowMs_ += stopped;
        suspendedMs_ += stopped;
        popHead();
    }
    // A new size waits for the next present.
    if (!headReady() || script_.front().kind != Entry::Input) return InputEvent{};
    // Both are taken out before popHead destroys the entry. The action runs after the pop, so it
    // can script further entries without disturbing this one.
    std::function<void()> before = std::move(script_.front().before);
    InputEvent e = script_.front().event;
    popHead();
    if (before) before();
    return e;
}

void HeadlessBackend::waitInput(int timeoutMs) {
    ++waits_;
    // A due resize also returns here without moving the clock; it stays at the head until the game
    // presents.
    if (headReady()) return;
    if (script_.empty())
        throw ScriptExhausted("the game waits for input but the test script has none left");
    // The clock jumps to the head's due time or the timeout, whichever is first. With the head
    // since 1000, 500 ms idle and the clock at 1200, a timeout of 100 gives 1300 and a negative
    // one, meaning no limit, gives 1500.
    int64_t due = headSinceMs_ + script_.front().idleMs;
    if (timeoutMs >= 0 && nowMs_ + timeoutMs < due) due = nowMs_ + timeoutMs;
    nowMs_ = due;
}

void HeadlessBackend::sleepMs(int ms) {
    if (ms <= 0) return;
    nowMs_ += ms;
    if (script_.empty()) {
        // Pauses add up only while the script is empty, and popHead starts the count again.
        idleSinceInputMs_ += ms;
        if (idleSinceInputMs_ > MaxIdleWithoutScriptMs)
            throw ScriptExhausted("the game keeps pausing but the test script has no input left");
    }
}

void HeadlessBackend::toneOn(int frequencyHz, ToneKind kind) {
    // Closes the sounding tone first, so that it is logged with its own length.
    if (toneSounding_) toneOff();
    toneSounding_ = true;
    toneHz_ = frequencyHz;
    toneKind_ = kind;
    toneStartMs_ = nowMs_;
}

void HeadlessBackend::toneOff() {
    if (!toneSounding_) return;
    toneSounding_ = false;
    // A tone enters the log when it ends, so one still sounding is not in tones() yet.
    tones_.push_back({toneHz_, static_cast<int>(nowMs_ - toneStartMs_), toneKind_});
}
