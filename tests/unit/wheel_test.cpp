/*
 * Drives the wheel pop-up through a headless backend with scripted input and a virtual clock, and
 * checks what it drew, what it returned, how long it took and which input it left. The fixture's
 * SetUp prepares the screen, settings and random seed. A test then sets the item and scripts the
 * keys or clicks before it calls spin(), which runs spinWheel to its end. The frames, pointer
 * levels and spinMs describe the latest spin() alone, so they have to be read before the next one.
 * slotText supplies the expected slot texts from the game's own printing routine.
 */
#include <algorithm>
#include <set>
#include <vector>

#include "helpers.h"
#include "screens/frame.h"
#include "wheel/wheel.h"
#include "platform/scancodes.h"

namespace {

// Rows by which the pop-up moves for items 0 to 3, added to the rows it has for item 0. The
// pointer row 12 becomes 12, 15, 18 and 9, and the button row 15 becomes 15, 18, 21 and 12.
constexpr int PopupOffset[4] = {0, 3, 6, -3};

// The pause of a spin stopped in its first step with the noise off: the
// first step, eight slowing steps and the look at the result.
constexpr int64_t StoppedSpinMs = 100 + (110 + 120 + 130 + 140 + 150 + 160 + 170 + 180) + 1250;
// A spin that ends on Solve takes just the first step of 100 ms, against 100 + 1160 + 1250 = 2510
// ms for a stopped one.
constexpr int64_t SolveSpinMs = 100;

// What printWheelSlot writes for `value`; the screen, window and attribute
// are left as they were.
std::string slotText(int value) {
    // Row 25 serves as scratch space. The text has to be read before the rectangle is restored,
    // and the window and attribute go back last because setTextWindow changes them here.
    const WindowAndAttribute before = windowAndAttribute();
    uint8_t row[2 * ScreenColumns];
    saveRectangle(1, 25, 80, 25, row);
    setTextWindow(1, 25, 80, 25);
    printWheelSlot(value);
    std::string text = rowText(25, 1, 9);
    restoreRectangle(1, 25, 80, 25, row);
    putWindowAndAttribute(before);
    return text;
}

// Fixture for one wheel per test: the backend records each presented frame, and spin() wraps
// spinWheel with the measurements the tests compare.
class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameState();
        useBackend(&backend);
        // Every frame presented, with the mouse pointer's level at that
        // moment, so that the wheel can be seen turning.
        backend.keepFrames(true);
        // Adds one level for each presented frame, so pointerLevels[k] belongs to frames()[k] as
        // long as both lists are emptied together, as spin() does.
        backend.onPresent([this] { pointerLevels.push_back(mousePointerLevel()); });
        setVideoMode(VideoColour);
        // A fixed seed makes the wheels, and with them the results, the same on each run.
        seedRandom(12345);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseReset());
        game.settings.moneyMode = 1;
        // With the sound on each step lasts 20 ms longer, which would break the comparisons with
        // StoppedSpinMs.
        game.settings.soundOn = 0;
        // With 0 here spinWheel shows the vowels message, or nothing, in place of the wheel.
        game.consonantsRemain = 1;
        // Something under the pop-up, to see it put back.
        setTextWindow(1, 1, 80, 25);
        setTextAttribute(0x3E);
        for (int row = 1; row <= 25; ++row) {
            moveCursor(1, row);
            printFormatted("%-79.79s", "underneath the wheel the game screen stays as it was drawn...");
        }
        // A small window and an unusual attribute are left active, so that a spin which ended with
        // a full-screen window or its own colours would fail the comparison of
        // windowAndAttribute().
        setTextWindow(3, 4, 40, 9);
        setTextAttribute(0x52);
    }

    HeadlessBackend& script() { return backend; }
    const std::vector<FrameRecord>& frames() const { return backend.frames(); }

    // Spins and returns the result; spinMs is the virtual time it took.
    int spin() {
        // Dropping the old frames and levels first makes index 0 the first step of this spin and
        // keeps the two lists in step.
        backend.clearFrames();
        pointerLevels.clear();
        int64_t before = script().nowMs();
        int result = spinWheel();
        spinMs = script().nowMs() - before;
        return result;
    }

    // A prepared wheel for item 1 that spinWheel keeps.
    void prepareWheel(int pointerValue) {
        // spinWheel keeps a wheel whose wheelBuiltForItem equals itemIndex. Without this pair it
        // would build its own over the values set below.
        game.itemIndex = 1;
        game.wheelBuiltForItem = 1;
        for (int i = 0; i < 30; ++i) {
            game.wheelValue[i] = 300;
            game.wheelColour[i] = static_cast<TextColour>(i % 8);
        }
        // A spin stopped in its first step ends with entry 10 at the pointer, so this one entry
        // decides the result while the others stay at 300.
        game.wheelValue[10] = static_cast<int16_t>(pointerValue);
    }

    HeadlessBackend backend;
    std::vector<int> pointerLevels;  // beside each frame
    int64_t spinMs = 0;
};

TEST_F(WheelTest, SlotTexts) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {{50, " BANKRUPT"}, {100, "LOSE TURN"}, {150, "    150  "}, {850, "    850  "},
                 {2500, "   2500  "}, {5000, "   5000  "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(slotText(c.value), c.text);
    }
}

// Runs one spin for each item and checks the first frame cell by cell, shifted by PopupOffset,
// then that the screen, window and attribute are back as they were.
TEST_F(WheelTest, ThePopupSitsByTheClueBeingPlayed) {
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(testing::Message() << "item " << item);
        game.itemIndex = static_cast<int16_t>(item);
        const int o = PopupOffset[item];
        // Taken anew for each item: it gives the cells expected just outside the box and the whole
        // screen expected after the spin.
        const Screen before = consoleScreen();
        const WindowAndAttribute windowBefore = windowAndAttribute();
        script().key('g');
        int result = spin();
        ASSERT_GE(frames().size(), 9u);
        const Screen& s = frames()[0].screen;

        EXPECT_EQ(s.at(16, 8 + o).ch, FrameTopLeft);
        EXPECT_EQ(s.at(54, 8 + o).ch, FrameTopRight);
        EXPECT_EQ(s.at(16, 16 + o).ch, FrameBottomLeft);
        EXPECT_EQ(s.at(54, 16 + o).ch, FrameBottomRight);
        EXPECT_EQ(s.at(16, 8 + o).attr, 0x4F);
        EXPECT_EQ(s.at(15, 12 + o).attr, 0x4F);  // the box's edge columns are red
        EXPECT_EQ(s.at(55, 12 + o).attr, 0x4F);
        // Columns 14 and 56 and rows 7 and 17 lie one cell outside the box and must still show
        // what was underneath.
        EXPECT_EQ(s.at(14, 12 + o), before.at(14, 12 + o));
        EXPECT_EQ(s.at(56, 12 + o), before.at(56, 12 + o));
        EXPECT_EQ(s.at(30, 7 + o), before.at(30, 7 + o));
        EXPECT_EQ(s.at(30, 17 + o), before.at(30, 17 + o));

        // Byte 0x10 is the right-pointing triangle of code page 437. It stands in column 41 of the
        // row where the third of the five visible slots appears.
        EXPECT_EQ(screenText(s, 12 + o, 24, 18), "Consonants worth \x10");
        EXPECT_EQ(s.at(24, 12 + o).attr, 0x4F);
        EXPECT_EQ(s.at(41, 12 + o).attr, 0x4F);

        EXPECT_EQ(screenText(s, 15 + o, 22, 20), " Guess   or   Solve ");
        // The 20 characters fill columns 22 to 41 and change colour inside the words: the first
        // letter of Guess and of Solve differs from the rest. Columns 35 to 41 are the Solve
        // button that the click test aims at.
        struct Span {
            int from, to, attr;
        } spans[] = {{22, 23, 0x1C}, {24, 28, 0x1F}, {29, 34, 0x4F}, {35, 36, 0x2C}, {37, 41, 0x2F}};
        for (const Span& span : spans)
            for (int column = span.from; column <= span.to; ++column)
                EXPECT_EQ(s.at(column, 15 + o).attr, span.attr) << "column " << column;

        // The five slots of the first step: entries 0 to 4 in their colours.
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(testing::Message() << "slot row " << k);
            EXPECT_EQ(screenText(s, 10 + o + k, 44, 9), slotText(game.wheelValue[k]));
            // The slot's colour number is the background in the high four bits, under a bright
            // white foreground: slot 4 gives 0x4F.
            EXPECT_EQ(s.at(44, 10 + o + k).attr, ((k % 8) << 4) | 0x0F);
            EXPECT_EQ(s.at(52, 10 + o + k).attr, ((k % 8) << 4) | 0x0F);
        }

        EXPECT_EQ(result, game.wheelValue[10] / 50);
        EXPECT_TRUE(consoleScreen() == before) << "the screen was not put back";
        EXPECT_EQ(windowAndAttribute(), windowBefore);
    }
}

// The key is already waiting when the wheel starts, so it takes effect in the first step, with
// entry 2 at the pointer. Eight slowing steps then move it on to entry 10.
TEST_F(WheelTest, ATypedAheadKeyStopsEightSlotsLaterAtEntryTen) {
    game.itemIndex = 2;
    script().key('g');
    int result = spin();
    EXPECT_EQ(result, game.wheelValue[10] / 50);
    EXPECT_EQ(game.solveChosen, 0);
    EXPECT_EQ(spinMs, StoppedSpinMs);
    EXPECT_EQ(keyWaiting(), 0);
    // Step k shows entry k + 2 at the pointer, one slot further each step.
    ASSERT_GE(frames().size(), 9u);
    for (size_t k = 0; k < 9; ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k);
        // The pointer row is 12 + 6 for item 2. Step 0 shows entry 2 there and step 8 shows entry
        // 10, the one that gives the result.
        EXPECT_EQ(screenText(frames()[k].screen, 12 + 6, 44, 9), slotText(game.wheelValue[k + 2]));
    }
}

// An amount comes back in units of 50, so 600 gives 12 and 5000 gives 100, while the slots 50 and
// 100 must give the named results.
TEST_F(WheelTest, TheResultIsTheSlotAtThePointer) {
    struct Case {
        int value, result;
    } cases[] = {{50, SpinBankrupt}, {100, SpinLoseTurn}, {150, SpinLowestWorth}, {600, 12},
                 {850, 17},          {2500, 50},          {3500, 70},              {5000, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        prepareWheel(c.value);
        script().key(' ');
        EXPECT_EQ(spin(), c.result);
        // Entry 9 was set to 300 by prepareWheel, so another value here means spinWheel replaced
        // the prepared wheel.
        EXPECT_EQ(game.wheelValue[9], 300) << "the wheel was built again";
    }
}

TEST_F(WheelTest, TheWheelIsBuiltOncePerItemWithItsRepeatsAndColours) {
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(testing::Message() << "item " << item);
        seedRandom(static_cast<uint32_t>(100 + item));
        game.itemIndex = static_cast<int16_t>(item);
        script().key('g');
        spin();
        EXPECT_EQ(game.wheelBuiltForItem, item);
        int16_t built[34];
        std::copy(std::begin(game.wheelValue), std::end(game.wheelValue), built);
        for (int i = 0; i < 34; ++i) {
            // The array holds 30 slots and then the first four again, so five slots in a row can
            // be read even from entry 29, which ends at 33. The colours repeat with the slots:
            // entry 30 has colour 0 like entry 0, not 30 % 8 = 6.
            EXPECT_EQ(game.wheelValue[i], game.wheelValue[i % 30]) << "entry " << i;
            EXPECT_EQ(game.wheelColour[i], (i % 30) % 8) << "entry " << i;
        }
        // Another spin on the same item shows the same wheel, whatever the
        // generator says now.
        seedRandom(999);
        script().key('g');
        spin();
        EXPECT_TRUE(std::equal(std::begin(built), std::end(built), std::begin(game.wheelValue)));
    }
}

// Looks through 480 wheels, 120 seeds for each of four items. The item differs from the one before
// on each pass, also from 3 back to 0, so a new wheel is built from the new seed each time.
TEST_F(WheelTest, BankruptLoseTurnAndTheJackpotLieTenAndEighteenApart) {
    // The jackpot by item; item 0 has none, so its 0 is not compared with a slot.
    const int jackpot[4] = {0, 2500, 3500, 5000};
    std::set<int> amounts;
    std::set<int> bankruptSlots;
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        for (int item = 0; item < 4; ++item) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " item " << item);
            seedRandom(seed * 7919);
            game.itemIndex = static_cast<int16_t>(item);
            script().key('g');
            spin();
            // -1 stands for not found yet. The checks inside the loop use it to catch a second
            // slot of the same kind.
            int bankrupt = -1, loseTurn = -1, prize = -1;
            for (int i = 0; i < 30; ++i) {
                int v = game.wheelValue[i];
                if (v == 50) {
                    EXPECT_EQ(bankrupt, -1);
                    bankrupt = i;
                } else if (v == 100) {
                    EXPECT_EQ(loseTurn, -1);
                    loseTurn = i;
                } else if (v > 850) {
                    EXPECT_EQ(prize, -1);
                    EXPECT_EQ(v, jackpot[item]);
                    prize = i;
                } else {
                    EXPECT_GE(v, 150);
                    EXPECT_EQ(v % 50, 0);
                    amounts.insert(v);
                }
            }
            ASSERT_NE(bankrupt, -1);
            // The distances wrap around the 30 slots: with BANKRUPT in slot 25, LOSE TURN is in
            // slot 5 and the jackpot in slot 13.
            EXPECT_EQ(loseTurn, (bankrupt + 10) % 30);
            if (item == 0)
                EXPECT_EQ(prize, -1);
            else
                EXPECT_EQ(prize, (bankrupt + 18) % 30);
            bankruptSlots.insert(bankrupt);
        }
    }
    // From 150 to 850 in steps of 50 makes (850 - 150) / 50 + 1 = 15 amounts.
    EXPECT_EQ(amounts.size(), 15u);  // 150 to 850, every one of them turns up
    EXPECT_GE(bankruptSlots.size(), 20u);
}

// Seeds a second apart, as the clock gives them, build unrelated wheels.
TEST_F(WheelTest, SeedsASecondApartBuildUnrelatedWheels) {
    std::set<int> firstAmounts;
    std::set<int> bankruptSlots;
    for (uint32_t second = 0; second < 60; ++second) {
        seedRandom(1'700'000'040u + second);
        // The item stays 1 throughout, so the wheel has to be marked as not built or the first one
        // would be kept for all sixty seeds.
        game.wheelBuiltForItem = -1;
        game.itemIndex = 1;
        script().key('g');
        spin();
        // Slot 0 may have been given to BANKRUPT, LOSE TURN or the jackpot.
        if (game.wheelValue[0] >= 150 && game.wheelValue[0] <= 850) firstAmounts.insert(game.wheelValue[0]);
        bankruptSlots.insert(static_cast<int>(std::find(game.wheelValue, game.wheelValue + 30, 50) - game.wheelValue));
    }
    // Sixty fair draws give about 14 of the 15 amounts and 26 of the 30 slots.
    EXPECT_GE(firstAmounts.size(), 11u);
    // The limits lie well below the expected 14 and 26, so a fair generator passes while one that
    // gives similar wheels for neighbouring seeds does not.
    EXPECT_GE(bankruptSlots.size(), 20u);
}

TEST_F(WheelTest, ASecondSpinOnTheSameClueShowsTheSameWheelFromTheStart) {
    game.itemIndex = 3;
    script().key('g');
    spin();
    int16_t first[34];
    std::copy(std::begin(game.wheelValue), std::end(game.wheelValue), first);
    script().key('h');
    int result = spin();
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(game.wheelValue)));
    EXPECT_EQ(result, first[10] / 50);
    ASSERT_FALSE(frames().empty());
    // The second spin starts again with entry 2 at the pointer, on row 9 for item 3, and does not
    // go on from where the first one stopped.
    EXPECT_EQ(screenText(frames()[0].screen, 12 - 3, 44, 9), slotText(first[2]));

    game.itemIndex = 1;  // the next clue gets a wheel of its own
    script().key('g');
    spin();
    EXPECT_EQ(game.wheelBuiltForItem, 1);
    // Only the first 30 entries are counted, because a jackpot in slots 0 to 3 appears again in
    // the four repeated entries.
    EXPECT_EQ(std::count(std::begin(game.wheelValue), std::begin(game.wheelValue) + 30, 2500), 1);
}

TEST_F(WheelTest, SolveTypedAheadEndsTheSpinAtOnce) {
    for (int key : {'s', 'S'}) {
        SCOPED_TRACE(static_cast<char>(key));
        // The choice made in the pass before has to be cleared, or spinWheel would return without
        // showing a wheel.
        game.solveChosen = 0;
        game.itemIndex = 1;
        script().key(key);
        EXPECT_EQ(spin(), SpinNoMoney);
        EXPECT_EQ(game.solveChosen, 1);
        EXPECT_EQ(spinMs, SolveSpinMs);  // one step and no look at the result
    }
}

TEST_F(WheelTest, OnceSolveIsChosenNoWheelIsShown) {
    game.solveChosen = 1;
    const Screen before = consoleScreen();
    EXPECT_EQ(spin(), SpinNoMoney);
    EXPECT_EQ(spinMs, 0);
    EXPECT_TRUE(frames().empty());
    EXPECT_TRUE(consoleScreen() == before);
    EXPECT_EQ(game.solveChosen, 1);
}

// Clicks at both ends of the button choose Solve, and clicks one column or one row outside it
// merely stop the wheel. Either mouse button will do.
TEST_F(WheelTest, ClicksStopTheWheelAndOnTheButtonChooseSolve) {
    struct Case {
        int mouseEnabled;
        int button, column, row;  // row: screen row for item 2, whose button is on row 21
        bool solve;
    } cases[] = {
        {-1, 0, 35, 21, true},  {-1, 0, 41, 21, true},  {-1, 1, 38, 21, true},
        {-1, 0, 34, 21, false}, {-1, 0, 42, 21, false}, {-1, 0, 38, 20, false},
        {-1, 0, 38, 22, false}, {-1, 1, 1, 1, false},   {-1, 0, 24, 15, false},
        // Keyboard chosen: the wheel still takes clicks.
        {0, 0, 36, 21, true},   {0, 1, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mouse " << c.mouseEnabled << " button " << c.button << " at "
                                        << c.column << "," << c.row);
        game.settings.mouseEnabled = static_cast<int16_t>(c.mouseEnabled);
        game.solveChosen = 0;
        // Item 2 moves the pop-up down by 6, which puts the button on row 15 + 6 = 21. With
        // another item the rows in the table would not fit.
        game.itemIndex = 2;
        script().click(c.column, c.row, c.button);
        int result = spin();
        EXPECT_EQ(game.solveChosen, c.solve ? 1 : 0);
        EXPECT_EQ(result, c.solve ? SpinNoMoney : game.wheelValue[10] / 50);
        EXPECT_EQ(spinMs, c.solve ? SolveSpinMs : StoppedSpinMs);
    }
}

TEST_F(WheelTest, TheLeftButtonCountsBeforeTheRight) {
    game.itemIndex = 2;
    // The right press is on the Solve button and the left one is elsewhere. Solve staying unchosen
    // shows that the left press decided, though it was scripted second.
    script().click(38, 21, 1).click(5, 5, 0);
    spin();
    EXPECT_EQ(game.solveChosen, 0);
    EXPECT_EQ(mousePressInfo(1).count, 0) << "the right press outlived the spin";
}

TEST_F(WheelTest, ThePointerIsShownForTheWholeSpinWhateverTheSetting) {
    for (int mouseEnabled : {0, -1}) {
        SCOPED_TRACE(mouseEnabled);
        game.settings.mouseEnabled = static_cast<int16_t>(mouseEnabled);
        int before = mousePointerLevel();
        script().key('g');
        spin();
        ASSERT_GE(frames().size(), 9u);
        // The pointer counts in levels, so the check is for one more than before during the spin
        // and for the same level after it, whatever level the test began with.
        for (size_t k = 0; k < 9; ++k) EXPECT_EQ(pointerLevels[k], before + 1) << "step " << k;
        EXPECT_EQ(mousePointerLevel(), before);
    }
}

// Pins down what is left in the queue after a spin. When an ordinary key or a click stops the
// wheel, one further key is dropped whole, an extended key with both its codes. When an extended
// key stops it, the keys after it stay. No click survives in either case.
TEST_F(WheelTest, InputDuringTheSpinIsDroppedOneWholeKeyAndEveryClick) {
    enum Kind { Key, Extended, Click };
    struct Entry {
        Kind kind;
        int code;
    };
    // An extended key is read as two codes, 0 and then its scan code, which is why one such key
    // left over appears as two numbers in `left`. In the last case no key arrives before the 'x',
    // so the 'x' is the one dropped.
    struct Case {
        const char* name;
        Entry stop;              // typed ahead
        Entry during;            // arrives while the wheel slows down, before an 'x'
        std::vector<int> left;   // the key codes still there after the spin
    } cases[] = {
        {"key, then an extended key", {Key, 'g'}, {Extended, ScanUp}, {'x'}},
        {"extended key, then a key", {Extended, ScanUp}, {Key, 'y'}, {'y', 'x'}},
        {"key, then a key", {Key, 'g'}, {Key, 'y'}, {'x'}},
        {"extended key, then an extended key", {Extended, ScanDown}, {Extended, ScanUp}, {0, ScanUp, 'x'}},
        {"click, then an extended key", {Click, 5}, {Extended, ScanLeft}, {'x'}},
        {"key, then a click", {Key, 'g'}, {Click, 38}, {}},
    };
    // Clicks go to row 21, the button row of item 2. Column 5 is off the button and stops the
    // wheel; column 38 is on it, yet solveChosen must stay 0 because the wheel is already slowing
    // down.
    auto add = [&](const Entry& e, int idleMs) {
        if (e.kind == Key) script().key(e.code, idleMs);
        if (e.kind == Extended) script().extendedKey(e.code, idleMs);
        if (e.kind == Click) script().click(e.code, 21, 0, idleMs);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.itemIndex = 2;
        game.solveChosen = 0;
        add(c.stop, 0);
        add(c.during, 150);
        script().key('x');
        int result = spin();
        EXPECT_EQ(result, game.wheelValue[10] / 50);
        EXPECT_EQ(game.solveChosen, 0);
        EXPECT_TRUE(script().scriptEmpty());
        for (int code : c.left) {
            // Ends the test when a code is missing, before readKey is called with nothing to read.
            ASSERT_NE(keyWaiting(), 0);
            EXPECT_EQ(readKey(), code);
        }
        EXPECT_EQ(keyWaiting(), 0);
        EXPECT_EQ(mousePressInfo(0).count, 0);
    }
}

// Follows vowelsOnlyShown through its cycle: the message sets it, it silences the next spin, a
// spin with consonants clears it, and the message can then appear again.
TEST_F(WheelTest, OnlyVowelsRemainIsSaidOncePerRunOut) {
    game.itemIndex = 1;
    game.consonantsRemain = 0;
    const Screen before = consoleScreen();
    EXPECT_EQ(spin(), SpinNoMoney);
    EXPECT_EQ(spinMs, 1000);
    ASSERT_FALSE(frames().empty());
    // Item 1 puts the message on row 12 + 3 = 15, in the columns where the consonants text stands
    // on a normal spin.
    EXPECT_EQ(screenText(frames()[0].screen, 12 + 3, 24, 18), "Only Vowels Remain");
    EXPECT_EQ(frames()[0].screen.at(24, 15).attr, 0x4F);
    EXPECT_TRUE(consoleScreen() == before);
    EXPECT_EQ(game.vowelsOnlyShown, 1);
    EXPECT_EQ(game.solveChosen, 0);

    EXPECT_EQ(spin(), SpinNoMoney);
    EXPECT_EQ(spinMs, 0);
    EXPECT_TRUE(frames().empty());

    // The next clue has consonants again; when they run out the message returns.
    game.consonantsRemain = 1;
    game.itemIndex = 2;
    script().key('g');
    spin();
    EXPECT_EQ(game.vowelsOnlyShown, 0);
    game.consonantsRemain = 0;
    spin();
    EXPECT_EQ(spinMs, 1000);
    EXPECT_EQ(game.vowelsOnlyShown, 1);
}

TEST_F(WheelTest, EachStepTicksWithTheNoiseOnAndIsShorterWithItOff) {
    game.itemIndex = 1;
    script().key('g');
    spin();
    EXPECT_TRUE(script().tones().empty());
    EXPECT_EQ(spinMs, StoppedSpinMs);

    game.settings.soundOn = 1;
    script().key('g');
    spin();
    const ToneRecord tick{250, 20, ToneKind::Tick};
    // One tick for the first step and one for each of the eight slowing steps. The spin before
    // added no tones, so the list holds just these nine.
    EXPECT_EQ(script().tones(), std::vector<ToneRecord>(9, tick));
    // Nine ticks of 20 ms add 180 ms, so the spin takes 2690 ms.
    EXPECT_EQ(spinMs, StoppedSpinMs + 9 * 20);
    EXPECT_EQ(script().bells(), 0);
}

}  // namespace
