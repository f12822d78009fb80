// What the game tells the backend it reads (Backend::inputExpected), for an
// output that offers keys of its own: checked at every read of a whole
// game, from the name entry to a restore.

#include <string>
#include <vector>

#include "game/startup.h"
#include "helpers.h"
#include "input/command.h"
#include "support/puzzle_bytes.h"
#include "tempdir.h"

namespace {

class InputKindTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        environment.set("HOME", directory.path().string()).set("XDG_DATA_HOME", std::nullopt);
        PuzzleFileContents contents;
        for (int i = 0; i < 2; ++i) contents.puzzles.push_back(onePerItem({"AB", "EF", "GH", "IJ", "CD"}));
        for (const char* name : {"a.pzl", "b.pzl"}) TemporaryDirectory::write(name, buildPuzzleFile(contents));
    }
    // The next key of the script, which the game must read while it says it
    // reads `kind`.
    void key(int code, InputKind kind, const std::string& what) {
        backend.beforeNext([this, kind, what] {
            EXPECT_EQ(static_cast<int>(backend.expectedInput()), static_cast<int>(kind)) << what;
        });
        backend.key(code, 10);
    }
    TemporaryDirectory directory;
};

TEST_F(InputKindTest, EachPromptSaysWhatItReadsAndTheScreensAfterItReadKeys) {
    const InputKind Keys = InputKind::Keys, Text = InputKind::Text, Character = InputKind::Character,
                    YesNo = InputKind::YesNo, Number = InputKind::Number;
    key('A', Text, "the first key of the name");
    key('l', Text, "the name's second key");
    key(Enter, Text, "the Enter that ends the name");
    key('2', Number, "the chooser's number");
    key(Enter, Number, "the chooser's Enter");
    key(Enter, Keys, "the description box");
    key(CmdSave, Keys, "Save on the game screen");
    key('1', Character, "the save's suffix");
    key(CmdRestore, Keys, "Restore on the game screen");
    key('1', Character, "the restore's suffix");
    key('y', YesNo, "whether to take the saved players");
    key(CmdQuit, Keys, "Quit on the next puzzle's screen");
    const char* args[] = {"tavrinel", "-1", "-n"};
    int status = -1;
    try {
        runProgram(3, args);
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(backend.scriptEmpty());
    EXPECT_STREQ(game.playerName[0], "Al");
    EXPECT_STREQ(game.puzzleFileName, "b.pzl");
    // Told once for each change, Keys again after every prompt.
    const std::vector<InputKind> told{Text, Keys, Number, Keys, Character, Keys, Character, Keys, YesNo, Keys};
    ASSERT_EQ(backend.inputKinds().size(), told.size());
    for (size_t i = 0; i < told.size(); ++i)
        EXPECT_EQ(static_cast<int>(backend.inputKinds()[i]), static_cast<int>(told[i])) << "change " << i;
}

}  // namespace
