// The game as `cmake --install --prefix` lays it out: started from an empty
// folder it lists the puzzle files of its own prefix, a game saved there
// goes to the user's save folder, and the next run restores it.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "game_fixture.h"

namespace {

// The number the chooser shows before `name`, or -1.
int entryNumber(const PtyTerminal& term, const std::string& name) {
    std::regex entry(" +([0-9]+) " + name + " ");
    for (int row = 3; row <= 22; ++row) {
        std::smatch found;
        std::string text = term.row(row);
        if (std::regex_search(text, found, entry)) return std::stoi(found[1]);
    }
    return -1;
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        Launch install;
        install.program = CMAKE_COMMAND;
        install.args = {"--install", TAVRINEL_BUILD_DIR, "--prefix", root.file("prefix")};
        PipedResult result = runPiped(install, 20000);
        ASSERT_TRUE(result.status && result.status->exited && result.status->code == 0)
            << result.out << result.err;
        std::filesystem::create_directory(root.file("empty"));
        std::filesystem::create_directory(root.file("home"));
    }

    // The installed game in the empty folder; no puzzle folder of the
    // machine counts (XDG_DATA_DIRS names a folder that does not exist).
    Launch game(const std::vector<std::string>& args) const {
        Launch launch;
        launch.program = root.file("prefix") + "/" TAVRINEL_GAME_DIR "/tavrinel";
        launch.args = args;
        launch.cwd = root.file("empty");
        launch.env = {{"TAVRINEL_PUZZLES", std::nullopt},
                      {"HOME", root.file("home")},
                      {"XDG_DATA_DIRS", root.file("nowhere")}};
        return launch;
    }

    ScratchDir root;
};

}  // namespace

TEST_F(Installed, FromAnEmptyFolderItListsItsOwnPuzzlesAndRestoresASavedGameInTheNextRun) {
    const std::string saved = root.file("home") + "/.local/share/tavrinel/saves/kitchen.SVD";
    {
        PtyTerminal t(game({"-n", "-p1Ann"}));
        ASSERT_TRUE(t.waitForText("Enter puzzle number"));
        for (const char* name : {"kitchen.pzl", "nature.pzl", "sayings.pzl"})
            EXPECT_GT(entryNumber(t, name), 0) << name << "\n" << t.dump();
        int kitchen = entryNumber(t, "kitchen.pzl");
        ASSERT_GT(kitchen, 0);
        t.type(std::to_string(kitchen));
        if (kitchen < 10) t.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(t.waitForText(" DESCRIPTION "));
        t.type("x");
        ASSERT_TRUE(t.waitForText("Letters:"));

        t.unichar('s', VTERM_MOD_ALT);
        ASSERT_TRUE(t.waitForText("kitchen.SVD"));
        t.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(t.waitFor([&] { return !t.screenContains("Enter Character for Suffix"); }, "the prompt to go"));
        EXPECT_FALSE(t.screenContains("Could not write")) << t.dump();
        t.unichar('q', VTERM_MOD_ALT);
        std::optional<ExitStatus> status = t.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->describe(), "exit status 0");
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(saved).parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::is_empty(root.file("empty"))) << "nothing is written in the folder played from";

    // The next run, with another first player: Restore with Yes brings Ann back.
    PtyTerminal t(game({"kitchen", "-n", "-p1Bo"}));  // one file: no prompt
    ASSERT_TRUE(t.waitForText(" DESCRIPTION "));
    t.type("x");
    ASSERT_TRUE(t.waitForText("* Bo "));
    t.unichar('r', VTERM_MOD_ALT);
    ASSERT_TRUE(t.waitForText("kitchen.SVD"));
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.waitForText("Restore players from saved file"));
    t.type("y");
    ASSERT_TRUE(t.waitForText("* Ann "));
    t.unichar('q', VTERM_MOD_ALT);
    std::optional<ExitStatus> status = t.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->describe(), "exit status 0");
}
