#include "screens/names.h"

#include <cstring>

#include "game/state/state.h"
#include "input/wait.h"
#include "input/wholekey.h"
#include "platform/console.h"

namespace {

constexpr int MaxNameLength = PlayerNameBytes - 1;

// Player n's default: "Player " with its blank replaced by the digit n.
void setDefaultName(char* name, int number) {
    std::memcpy(name, "Player ", 8);
    name[6] = static_cast<char>('0' + number);
}

// Reads one name into `name`, starting from the first key already read.
// Backspace moves the cursor left without erasing; the 20th character ends
// the entry without Enter. Function and cursor keys are dropped whole.
void typeName(char* name, int firstKey) {
    int length = 0;
    // Stores or takes back one key; true once the name is full.
    auto take = [&](int code) {
        if (code == Backspace) {
            printFormatted("\b");
            if (length > 0) --length;
            return false;
        }
        const uint8_t byte = static_cast<uint8_t>(code);
        writeData(&byte, 1);  // a control code typed is shown, not obeyed
        name[length++] = static_cast<char>(byte);
        return length == MaxNameLength;
    };
    bool full = take(firstKey);
    while (!full) {
        WholeKey key = readWholeKey();
        if (key.extended()) continue;  // a function or cursor key
        if (key.code == Enter) break;
        full = take(key.code);
    }
    name[length] = '\0';
}

}  // namespace

void enterPlayerNames(int count) {
    setTextWindow(1, 1, 80, 25);
    setTextBackground(Brown);
    setTextColour(White);
    clearWindow();
    moveCursor(18, 1);
    printFormatted("Tavrin %3.3s", VersionText);

    setTextWindow(2, 2, 79, 24);
    setTextBackground(Black);
    setTextColour(White);
    clearWindow();
    setCursorShape(CursorUnderline);

    if (count > MaxPlayers) count = MaxPlayers;
    expectInput(InputKind::Text);
    for (int i = 0; i < count; ++i) {
        char* name = game.playerName[i];
        if (nameIsSet(name)) continue;
        moveCursor(3, i + 1);
        setDefaultName(name, i + 1);
        printFormatted("Player #%i first name [%7s]:", i + 1, name);
        moveCursor(35, i + 1);
        // The device seated as this player may type the name too.
        InputGate namer;
        namer.player = i;
        namer.allowed = PlayerInput::Everything;
        acceptInputFrom(namer);
        int first = waitKeyOrClick();
        if (first != Enter) typeName(name, first);
        acceptInputFrom(HostOnly);
        game.playerStats[i] = freshStats();
    }
    expectInput(InputKind::Keys);
    setCursorShape(CursorHidden);
}
