// The tmux pane helper against the shell alone.

#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "tmux_pane.h"

TEST(TmuxHarness, RunsCommandsAndReadsThePaneFlags) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    TmuxPane pane(dir.path());
    EXPECT_EQ(pane.format("#{pane_width}x#{pane_height}"), "80x25");
    // The marker is written as \101LT so that the typed command line does not
    // already show it.
    pane.run("printf '%s|%s|\\033[?1049h\\033[?1000h\\033[?25l\\101LT\\n' \"$TERM\" \"$(pwd)\"");
    ASSERT_TRUE(pane.waitForText("ALT"));
    EXPECT_EQ(pane.flag("alternate_on"), 1);
    EXPECT_EQ(pane.flag("mouse_any_flag"), 1);
    EXPECT_EQ(pane.flag("cursor_flag"), 0);
    pane.run("printf '\\033[?1049l\\033[?1000l\\033[?25h'; echo \"$TERM|$(pwd)|\"");
    ASSERT_TRUE(pane.waitForText("tmux-256color|" + dir.path() + "|"));
    EXPECT_EQ(pane.flag("alternate_on"), 0);
    EXPECT_EQ(pane.flag("mouse_any_flag"), 0);
    EXPECT_EQ(pane.flag("cursor_flag"), 1);
}
