#pragma once
// Captions on the game screen's title bar: what just happened, in the room
// between the title and "Elapsed:" (columns 29 to 64), in the title bar's
// colours, for CaptionShownMs of the game clock.

#include "game/state/captions.h"

constexpr int CaptionFirstColumn = 29;
constexpr int CaptionLastColumn = 64;
static_assert(CaptionLastColumn - CaptionFirstColumn + 1 == CaptionColumns);

// Tells `facts` on the title bar now, in place of any caption before it,
// when captions are shown (captionsShown with the game's setting, its noise
// and the backend's tones); else does nothing at all. Leaves the window,
// the attribute and the cursor as they were.
void showCaption(const CaptionFacts& facts);

// Draws game.caption while it lasts; the menu bar's drawing calls it after
// it has cleared the title bar. Every wait takes it away, with the title
// bar's blanks, once its time is up. Leaves the window, the attribute and
// the cursor as they were.
void drawCaption();
