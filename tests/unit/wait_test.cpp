/*
 * Checks what a wait for a key or click returns, and how long a tone holds the program up. Each
 * test queues its input on the backend or sets a game setting first, then makes the call, since
 * nothing feeds input once a wait has begun. Time is read from the backend's own clock, so delays
 * can be compared exactly.
 */
#include "helpers.h"
#include "input/tones.h"
#include "input/wait.h"
#include "platform/scancodes.h"

namespace {

class WaitTest : public HeadlessTest {};

TEST_F(WaitTest, KeysComeBackAndExtendedKeysOrClicksAreEnter) {
    enum Kind { Key, Extended, Click, RightClick };
    struct Case {
        const char* what;
        Kind kind;
        int code;
        int expected;
    } cases[] = {
        {"a letter", Key, 'y', 'y'},            {"Escape", Key, Escape, Escape},
        {"Backspace", Key, Backspace, Backspace}, {"F1", Extended, ScanF1, Enter},
        {"cursor up", Extended, ScanUp, Enter}, {"Alt+Q", Extended, ScanAltQ, Enter},
        {"a click", Click, 0, Enter},           {"a right click", RightClick, 0, Enter},
    };
    for (bool mouse : {true, false}) {
        for (const Case& c : cases) {
            // With the mouse off a click does not end the wait, so these cases would have no input
            // to return.
            if (!mouse && (c.kind == Click || c.kind == RightClick)) continue;
            SCOPED_TRACE(testing::Message() << c.what << (mouse ? " with the mouse" : " keyboard only"));
            game.settings.mouseEnabled = static_cast<int16_t>(mouse ? -1 : 0);
            switch (c.kind) {
            case Key: backend.key(c.code); break;
            case Extended: backend.extendedKey(c.code); break;
            case Click: backend.click(40, 12); break;
            case RightClick: backend.click(1, 25, 1); break;
            }
            EXPECT_EQ(waitKeyOrClick(), c.expected);
            EXPECT_EQ(keyWaiting(), 0);  // no scan code is left behind
        }
    }
}

TEST_F(WaitTest, AKeyAndAClickInOnePassGiveTheKeyAndLoseTheClick) {
    backend.click(5, 5).key('n');
    EXPECT_EQ(waitKeyOrClick(), 'n');
    // Due 100 ms later, so a click still pending from the first wait would come first and give
    // Enter instead of 'z'.
    backend.key('z', 100);
    EXPECT_EQ(waitKeyOrClick(), 'z');  // the click did not count for this wait
}

TEST_F(WaitTest, KeyboardOnlyWaitsOnPastAClick) {
    game.settings.mouseEnabled = 0;
    backend.click(5, 5).key('k', 500);
    EXPECT_EQ(waitKeyOrClick(), 'k');
    // The click was due at 0 ms; a clock at 500 shows that the key ended the wait.
    EXPECT_EQ(backend.nowMs(), 500);
}

TEST_F(WaitTest, TonesPauseForTheirLengthOnlyWithTheNoiseOn) {
    struct Case {
        int soundOn;
        int frequencyHz, durationMs;
        std::vector<ToneRecord> logged;
        int pausedMs;
    } cases[] = {
        {1, 750, 250, {{750, 250, ToneKind::Signal}}, 250},
        {1, 18, 100, {}, 100},  // too low to sound, but still the pause
        {0, 750, 250, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.soundOn << " " << c.frequencyHz);
        // The whole log is compared below, so the 750 Hz tone of the first case must not linger
        // into the next.
        backend.clearTones();
        game.settings.soundOn = static_cast<int16_t>(c.soundOn);
        // The clock runs on from case to case: the second starts at least 250 ms in, so only the
        // difference counts.
        int64_t before = backend.nowMs();
        EXPECT_EQ(playTone(c.frequencyHz, c.durationMs), 0);
        EXPECT_EQ(backend.tones(), c.logged);
        EXPECT_EQ(backend.nowMs() - before, c.pausedMs);
    }
}

}  // namespace
