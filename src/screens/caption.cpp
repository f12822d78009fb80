/*
 * Shows a caption in the title bar for a limited time. showCaption stores text, length and end
 * time in game.caption, then calls drawCaption, which works from these alone and draws nothing
 * once the time is up.
 */
#include "screens/caption.h"

#include <cstring>

#include "game/state/state.h"
#include "platform/console.h"

namespace {

constexpr uint8_t TitleBarColours = textAttribute(White, Blue);

}  // namespace

void showCaption(const CaptionFacts& facts) {
    // The backend is told first, so it also hears of captions that the check below keeps off the
    // screen.
    activeBackend().captionTold(captionText(facts));
    const bool soundOn = game.settings.soundOn != 0;
    if (!captionsShown(game.captionSetting, soundOn, activeBackend().realTones())) return;
    const std::string text = captionText(facts, CaptionColumns);
    Caption& caption = game.caption;
    caption.length = static_cast<int>(text.size());
    std::memcpy(caption.text, text.data(), text.size());
    caption.untilMs = gameClockMs() + CaptionShownMs;
    drawCaption();
}

void drawCaption() {
    const Caption& caption = game.caption;
    if (caption.length <= 0 || gameClockMs() >= caption.untilMs) return;
    // Centred in its room; the rest of the room is the bar's blanks.
    Cell shown[CaptionColumns];
    Cell blanks[CaptionColumns];
    for (int i = 0; i < CaptionColumns; ++i) shown[i] = blanks[i] = Cell{' ', TitleBarColours};
    // With 3 columns to spare the text starts at 1, leaving 2 blanks on its right.
    const int start = (CaptionColumns - caption.length) / 2;
    for (int i = 0; i < caption.length; ++i) shown[start + i].ch = caption.text[i];
    showForAWhile(1, CaptionFirstColumn, CaptionColumns, shown, blanks, caption.untilMs);
}
