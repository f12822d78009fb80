#pragma once

// Waits for any key or click. Returns the key's code 1..255, or Enter
// for a click of either button anywhere and for any extended key. Clicks
// count only while game.settings.mouseEnabled is nonzero.
int waitKeyOrClick();
