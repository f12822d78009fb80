/*
 * Decides whether one input event counts under a gate: the host's pass first, then those of the
 * one named player, narrowed by the allowed kind.
 */
#include "platform/input_gate.h"

namespace {

bool isLetter(int code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }

}  // namespace

bool inputAllowed(const InputGate& gate, const InputEvent& event) {
    if (event.kind == InputEvent::None) return false;
    if (event.player == HostPlayer) return true;
    if (gate.player < 0 || event.player != gate.player) return false;
    switch (gate.allowed) {
    case PlayerInput::Nothing: return false;
    case PlayerInput::Everything: return true;
    case PlayerInput::Letters:
        if (event.kind == InputEvent::Key) return event.code != 0 && isLetter(event.code);
        // Both ends count: with columns 10 to 12, a click at 12 passes and one at 13 fails.
        return event.row == gate.letterClicks.row && event.column >= gate.letterClicks.firstColumn &&
               event.column <= gate.letterClicks.lastColumn;
    }
    return false;
}
