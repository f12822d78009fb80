#pragma once
// Whose keys and clicks count for the read that follows. The host (the
// terminal that started the game, or the device that holds the host's role)
// always counts; besides, the gate may name one player whose seated device
// counts too, for one kind of input. The game names it before each read
// that a player may answer (the guess, the money wheel, that player's name),
// and every other read answers the host alone.

#include <cstdint>

#include "platform/backend.h"

// What the device of the player a gate names may press.
enum class PlayerInput : uint8_t {
    Nothing,     // nothing: the host alone
    Letters,     // the letters A..Z in either case, and clicks on the gate's span
    Everything,  // every key and click
};

// Cells of one row, 1-based and inclusive: where a click counts for Letters.
struct ClickSpan {
    int16_t row = 0;
    int16_t firstColumn = 0;
    int16_t lastColumn = 0;
    bool operator==(const ClickSpan&) const = default;
};

struct InputGate {
    int player = -1;  // 0..3: the player whose device counts too; -1 none
    PlayerInput allowed = PlayerInput::Nothing;
    ClickSpan letterClicks;  // with Letters: the clicks that count

    bool operator==(const InputGate&) const = default;
};

// The gate of every read that no player may answer.
constexpr InputGate HostOnly{};

// True when `event`, pressed by `event.player` (-1 the host), counts under
// `gate`. An event of kind None never counts.
bool inputAllowed(const InputGate& gate, const InputEvent& event);
