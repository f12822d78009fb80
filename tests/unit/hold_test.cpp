// An output too small for the screen holds the game still: what is typed or
// clicked behind the notice is dropped, no tone sounds on, and the game's
// clocks leave out the time the screen could not be seen, as they leave out
// the time the program was suspended, each stopped millisecond once (a
// suspend behind the notice as well). On the virtual clock.

#include <functional>

#include "helpers.h"
#include "input/command.h"
#include "input/tones.h"
#include "platform/scancodes.h"

namespace {

class HoldTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        game.settings.wizardLevel = 1;  // 30 seconds a guess
    }
};

TEST_F(HoldTest, KeysAndClicksBehindTheNoticeAreDropped) {
    backend.resize(70, 20)
        .key('x', 1000)
        .click(15, 3, 0, 1000)
        .extendedKey(ScanF1, 1000)
        .resize(80, 25, 1000)
        .key('a', 1000);
    EXPECT_EQ(readKey(), 'a');
    EXPECT_GT(backend.noticesShown(), 0);
    EXPECT_EQ(mousePressInfo(0).count, 0);
    EXPECT_EQ(keyWaiting(), 0);
    // The whole screen is shown again once the output has grown.
    EXPECT_EQ(backend.lastPresented(), consoleScreen());
}

TEST_F(HoldTest, AGuessTimeLimitCountsOnlyTheTimeTheScreenCouldBeSeen) {
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> script;
        int expected;
        const char* shown;  // the elapsed seconds on the title bar at the end
    };
    const Case cases[] = {
        {"a minute behind the notice between 20 and 25 seen seconds",
         [](HeadlessBackend& b) {
             b.resize(70, 20, 20000).key('q', 30000).resize(80, 25, 30000).key('b', 5000);
         },
         'b', "  25"},
        {"the limit still runs out in seen time",
         [](HeadlessBackend& b) { b.resize(70, 20, 20000).resize(80, 25, 60000).key('b', 20000); },
         CmdTimeout, "  31"},
        {"a minute suspended between 20 and 25 seen seconds",
         [](HeadlessBackend& b) { b.suspend(60000, 20000).key('b', 5000); }, 'b', "  25"},
        {"without a pause the limit runs out", [](HeadlessBackend& b) { b.key('b', 40000); }, CmdTimeout,
         "  31"},
        // Ctrl+Z behind the notice: the 15 s stopped are left out once, the
        // 2 s seen behind the notice as well.
        {"15 s suspended behind the notice between 5 and 7 seen seconds",
         [](HeadlessBackend& b) {
             b.resize(40, 10, 5000).suspend(15000, 1000).resize(80, 25, 1000).key('b', 2000);
         },
         'b', "   7"},
        {"the limit runs out in seen time after a suspend behind the notice",
         [](HeadlessBackend& b) {
             b.resize(40, 10, 5000).suspend(15000, 1000).resize(80, 25, 1000).key('b', 35000);
         },
         CmdTimeout, "  31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackend fresh;
        useBackend(&fresh);
        resetGameState();
        game.settings.wizardLevel = 1;
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
        c.script(fresh);
        EXPECT_EQ(readCommand(currentTime()), c.expected);
        EXPECT_EQ(rowText(1, 75, 4), c.shown);
    }
    useBackend(&backend);
}

TEST_F(HoldTest, NoToneSoundsOnBehindTheNotice) {
    game.settings.soundOn = 1;
    backend.resize(70, 20).resize(80, 25, 5000);
    playTone(750, 250);
    int64_t sounded = 0;
    for (const ToneRecord& tone : backend.tones()) {
        EXPECT_EQ(tone.frequencyHz, 750);
        sounded += tone.durationMs;
    }
    EXPECT_EQ(sounded, 250);
    EXPECT_EQ(backend.nowMs(), 5250);
}

}  // namespace
