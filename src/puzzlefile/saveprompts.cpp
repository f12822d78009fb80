#include "puzzlefile/saveprompts.h"

#include <cstring>
#include <vector>

#include "input/wait.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/shortname.h"
#include "screens/frame.h"

namespace {

// Opens the pop-up, its texts to come in black.
void openPrompt() {
    saveScreen();
    openBox(20, 5, 60, 10, Brown, White);
    setTextColour(Black);
}

void openPromptWithHeading(const char* heading) {
    openPrompt();
    moveCursor(5, 2);
    printFormatted("%s", heading);
}

// `text` cut into lines of at most `width` columns at its blanks (a word
// longer than a line is cut), at most `lines` of them; the rest is dropped.
std::vector<std::string> wrapText(const std::string& text, size_t width, size_t lines) {
    std::vector<std::string> result;
    std::string line;
    size_t i = 0;
    while (i < text.size() && result.size() < lines) {
        size_t end = text.find(' ', i);
        std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            result.push_back(line);
            line.clear();
            if (result.size() == lines) break;
        }
        if (!line.empty()) line += ' ';
        line += word;
        if (line.size() > width) line.resize(width);
    }
    if (!line.empty() && result.size() < lines) result.push_back(line);
    return result;
}

}  // namespace

int askSaveSuffix(const char* name) {
    openPromptWithHeading("Enter Character for Suffix");
    moveCursor(5, 4);
    char shown[ShortNameFieldBytes];
    cp437FromUtf8(name, shown, sizeof shown);
    printData("%s", shown);
    moveCursor(4 + static_cast<int>(std::strlen(shown)), 4);
    expectInput(InputKind::Character);
    int key = waitKeyOrClick();
    expectInput(InputKind::Keys);
    restoreScreen();
    return key == Enter ? DefaultSuffix : key;
}

bool askRestorePlayers() {
    openPromptWithHeading("Restore players from saved file");
    moveCursor(5, 4);
    printFormatted("No");
    moveCursor(5, 4);
    expectInput(InputKind::YesNo);
    int key = waitKeyOrClick();
    expectInput(InputKind::Keys);
    restoreScreen();
    return key == 'Y' || key == 'y';
}

// The name and the reason inside the frame, where the save prompt was (no
// line wraps or scrolls).
void showSaveFailure(const std::string& name, const std::string& reason) {
    constexpr int TextColumn = 4;
    constexpr size_t TextWidth = 35;  // columns 4 to 38, inside the frame's 2 and 40
    openPrompt();
    moveCursor(TextColumn, 2);
    printFormatted("Could not write ");
    char shown[ShortNameFieldBytes];
    cp437FromUtf8(name.c_str(), shown, sizeof shown);
    printData("%s", shown);
    int row = 3;
    for (const std::string& line : wrapText(reason, TextWidth, 2)) {
        moveCursor(TextColumn, row++);
        writeData(reinterpret_cast<const uint8_t*>(line.data()), static_cast<int>(line.size()));
    }
    moveCursor(8, 6);
    printFormatted(" Press any key to continue ");
    waitKeyOrClick();
    restoreScreen();
}
