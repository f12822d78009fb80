/*
 * Runs the devices' side of the game: it binds connections to devices, gives out seats, and queues
 * the devices' keys for the game. A device outlives its connection and is found again by its
 * token, so a reload keeps the seat. Bytes enter through received, wait in inputs_, and are judged
 * by the gate in takeInput. Going out, present sends each connection its screen changes, while
 * changes of seats and state raise flags that flush turns into one message each. Erasing from the
 * lists may move their entries, so much of the order below is about pointers.
 */
#include "platform/host/session.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/host/protocol.h"
#include "platform/host/room_key.h"
#include "platform/utf8.h"

namespace {

// Before the first whole screen a connection's terminal is reset: the page
// may show what an earlier connection left.
constexpr const char* ScreenReset = "\x1b[0m\x1b[2J";

// Widens each CP437 byte to its Unicode character, since JSON text must be UTF-8: byte 0x82
// becomes é, which takes two bytes.
std::string utf8FromCp437(std::string_view bytes) {
    std::string text;
    for (char c : bytes) appendUtf8(text, cp437ToUnicode[static_cast<uint8_t>(c)]);
    return text;
}

const char* expectedName(InputKind kind) {
    switch (kind) {
    case InputKind::Text: return "text";
    case InputKind::Character: return "character";
    case InputKind::YesNo: return "yesno";
    case InputKind::Number: return "number";
    case InputKind::Keys: break;
    }
    return "keys";
}

const char* allowedName(PlayerInput allowed) {
    switch (allowed) {
    case PlayerInput::Letters: return "letters";
    case PlayerInput::Everything: return "all";
    case PlayerInput::Nothing: break;
    }
    return "none";
}

}  // namespace

// times_ is a ring of the accepted times; once it is full, next_ points at the oldest, which the
// new time replaces. With a limit of 3 and a window of 1000 ms, after calls at 0, 100 and 200 one
// at 900 is refused and one at 1000 passes. A refused call is not recorded, so a flood does not
// prolong its own refusal.
bool RateWindow::allow(int64_t nowMs) {
    // Held between 1 and the ring's size, so that next_ stays inside times_ and the modulo below
    // never divides by zero.
    const int limit = std::clamp(limit_, 1, static_cast<int>(times_.size()));
    if (counted_ == limit) {
        // The oldest of the last `limit` must have left the window.
        if (nowMs - times_[static_cast<size_t>(next_)] < windowMs_) return false;
    } else {
        ++counted_;
    }
    times_[static_cast<size_t>(next_)] = nowMs;
    next_ = (next_ + 1) % limit;
    return true;
}

HostSession::HostSession(Outbox& outbox, SessionSettings settings) : outbox_(outbox), settings_(std::move(settings)) {
    for (auto& row : screen_.cells)
        for (auto& cell : row) cell = Cell{' ', 0x07};
}

// The pointer may be stale after connections_ gains or loses an entry; look the connection up
// again then.
HostSession::Connection* HostSession::connection(ConnectionId id) {
    for (Connection& c : connections_)
        if (c.id == id) return &c;
    return nullptr;
}

HostSession::Device* HostSession::device(int id) {
    for (Device& d : devices_)
        if (d.id == id) return &d;
    return nullptr;
}

const HostSession::Device* HostSession::device(int id) const {
    for (const Device& d : devices_)
        if (d.id == id) return &d;
    return nullptr;
}

// 0 means no device: the connection is unknown, or has not said a valid hello yet.
int HostSession::deviceOf(ConnectionId id) const {
    for (const Connection& c : connections_)
        if (c.id == id && c.welcomed) return c.device;
    return 0;
}

int HostSession::seatOf(int id) const {
    const Device* d = device(id);
    return d ? d->seat : 0;
}

// A repeated id changes nothing. openedMs starts the HelloMs within which the hello must come, or
// serveDue drops the connection.
void HostSession::opened(ConnectionId id, int64_t nowMs) {
    lastNowMs_ = nowMs;
    if (connection(id) != nullptr) return;
    Connection c;
    c.id = id;
    c.openedMs = nowMs;
    c.writer.setVideoMode(videoMode_);
    connections_.push_back(std::move(c));
}

// The device of a connection that is gone keeps its seat (and the host's
// role) for a while; one with neither is forgotten.
void HostSession::closed(ConnectionId id, int64_t nowMs) {
    lastNowMs_ = nowMs;
    auto it = std::find_if(connections_.begin(), connections_.end(), [id](const Connection& c) { return c.id == id; });
    if (it == connections_.end()) return;
    // Read before the erase, which ends the iterator. The 0 of an unwelcomed connection finds no
    // device below.
    const int deviceId = it->welcomed ? it->device : 0;
    connections_.erase(it);
    if (Device* d = device(deviceId); d != nullptr && d->connection == id) {
        d->connection = -1;
        d->goneSinceMs = nowMs;
        // The connection must be cleared first, as forgetIfIdle spares a device that has one. The
        // device may be erased here, so `d` is not used afterwards.
        forgetIfIdle(d->id);
        seatsChanged_ = true;
    }
}

// The outbox does not report back a connection closed from this side (HostServer::close marks it
// as unknown to the session), so closed is called here. The Connection is erased by then: callers
// must not touch a reference to it afterwards.
void HostSession::drop(ConnectionId id, int code, std::string_view reason) {
    outbox_.close(id, code, reason);
    closed(id, lastNowMs_);
}

// A forgotten device's token no longer matches, so its browser joins as a new device. The erase
// may move the other devices, which makes Device pointers and references held by a caller stale.
void HostSession::forgetIfIdle(int id) {
    const Device* d = device(id);
    if (d == nullptr || d->connection >= 0 || d->seat != 0 || d->id == hostDevice_) return;
    devices_.erase(std::find_if(devices_.begin(), devices_.end(), [id](const Device& x) { return x.id == id; }));
}

void HostSession::received(ConnectionId id, std::string_view text, int64_t nowMs) {
    lastNowMs_ = nowMs;
    Connection* c = connection(id);
    if (c == nullptr) return;
    // A flood of messages is dropped, whatever they say: reading them costs
    // the game, and a device has no need of so many.
    if (!c->messages.allow(nowMs)) return;
    DeviceMessage message;
    const bool read = readDeviceMessage(text, message);
    if (!c->welcomed) {
        // Nothing is answered before a hello with the right room key.
        if (!read || message.type != DeviceMessageType::Hello || !secretMatches(settings_.roomKey, message.room)) {
            // `c` points at an erased connection after this, hence the immediate return.
            drop(id, ClosePolicy, "Wrong room key");
            return;
        }
        hello(*c, message.room, message.token, nowMs);
        return;
    }
    // Once welcomed, a device is not dropped for a message that cannot be read; the message is
    // just ignored.
    if (!read) return;
    Device* d = device(c->device);
    if (d == nullptr) return;
    switch (message.type) {
    case DeviceMessageType::Seat: seat(*d, message.seat, nowMs); break;
    case DeviceMessageType::Input: input(*c, *d, message.input, nowMs); break;
    case DeviceMessageType::Tones:
        d->tones = message.on;
        // A tone may be sounding now, and with `tones` off the later toneOff would skip this
        // device, so the silence is sent here.
        if (!message.on) outbox_.sendText(id, JsonWriter().field("t", "tone").field("hz", 0).finish());
        break;
    case DeviceMessageType::Host: handHost(*d, message.to); break;
    case DeviceMessageType::Hello:
    case DeviceMessageType::Unknown: break;
    }
}

// Binds a connection to a device. A known token brings back the old device with its seat and role;
// an empty or unknown one makes a new device with a token of its own.
void HostSession::hello(Connection& c, std::string_view, std::string_view token, int64_t nowMs) {
    Device* d = nullptr;
    if (!token.empty())
        for (Device& known : devices_)
            if (secretMatches(known.token, token)) d = &known;
    if (d != nullptr && d->connection >= 0) {
        // The same device again (a phone back from sleep before its old
        // socket was seen to be gone, or the tab opened twice): the newer
        // connection has the seat.
        const ConnectionId old = d->connection;
        d->connection = -1;
        outbox_.close(old, CloseReplaced, "Opened again elsewhere");
        // Erased directly, not through closed, which would mark the device as gone and might
        // forget it just before it is bound again.
        connections_.erase(std::find_if(connections_.begin(), connections_.end(),
                                        [old](const Connection& x) { return x.id == old; }));
    }
    Connection* live = connection(c.id);  // the erase above may have moved it
    if (live == nullptr) return;
    if (d == nullptr) {
        Device fresh;
        fresh.id = nextDevice_++;
        // Drawn before the device joins the list, so that a failure leaves no device without a
        // token behind.
        if (!makeSecret(fresh.token)) {
            drop(live->id, 1011, "No random bytes for a token");
            return;
        }
        devices_.push_back(std::move(fresh));
        d = &devices_.back();
    }
    d->connection = live->id;
    d->joinedMs = nowMs;
    // Cleared so that the device's next absence is again announced when its KeptMs run out.
    d->freeTold = false;
    live->welcomed = true;
    live->device = d->id;
    if (settings_.hostIsDevice) {
        const Device* host = device(hostDevice_);
        // A returning host keeps its role however long it was away, if nobody took it meanwhile:
        // its connection is already set above, so the role does not count as free.
        const bool roleFree = host == nullptr || (host->connection < 0 && nowMs - host->goneSinceMs >= KeptMs);
        if (hostDevice_ == 0 || roleFree) makeHost(*d);
    }
    seatsChanged_ = true;
    // Comes last because the welcome tells the seat and the host's role, which are settled only
    // now.
    sendWelcome(*live, *d);
}

void HostSession::sendWelcome(Connection& c, const Device& d) {
    outbox_.sendText(c.id, JsonWriter()
                               .field("t", "welcome")
                               .field("token", d.token)
                               .field("device", d.id)
                               .field("seat", d.seat)
                               .field("host", d.id == hostDevice_)
                               .field("tones", d.tones)
                               .finish());
    // The opening and the reset travel ahead of the picture in the same message, since a reset
    // arriving later would wipe it.
    std::string first = WebTerminalOpening;
    first += ScreenReset;
    // This is the connection's own writer, which present goes on using, so both write one
    // continuous stream.
    if (screenShown_) first += c.writer.update(screen_, cursorColumn_, cursorRow_, cursorShape_, wholeRows_);
    outbox_.sendScreen(c.id, first);
    outbox_.sendText(c.id, stateMessage());  // the seats follow with the next flush, to every device
    if (d.id == hostDevice_) sendLink(d);
}

// qrJson is JSON already and goes in raw; as a text field it would arrive quoted. When it is empty
// the field is left out.
void HostSession::sendLink(const Device& d) {
    if (!settings_.hostIsDevice || d.connection < 0) return;
    JsonWriter link;
    link.field("t", "link").field("url", settings_.joinLink);
    if (!settings_.qrJson.empty()) link.rawField("qr", settings_.qrJson);
    outbox_.sendText(d.connection, link.finish());
}

void HostSession::sendNotice(ConnectionId id, std::string_view text) {
    outbox_.sendText(id, JsonWriter().field("t", "notice").field("text", text).finish());
}

// Changes the role only. The caller sends the join link, after this call, because the new host
// needs it; the other devices learn of the change from the seats message.
void HostSession::makeHost(Device& d) {
    hostDevice_ = d.id;
    seatsChanged_ = true;
}

// A seat may be taken when nobody holds it, or its device has been gone for
// KeptMs.
bool HostSession::seatFree(const Device& holder, int64_t nowMs) const {
    return holder.connection < 0 && nowMs - holder.goneSinceMs >= KeptMs;
}

// Seat 0 makes the device a watcher. Since d.seat is overwritten, taking a new seat gives up the
// old one, and a device holds at most one.
void HostSession::seat(Device& d, int seat, int64_t nowMs) {
    if (seat == d.seat) return;
    if (seat != 0) {
        for (Device& holder : devices_) {
            if (holder.seat != seat || holder.id == d.id) continue;
            if (!seatFree(holder, nowMs)) {
                sendNotice(d.connection, "That seat is taken");
                return;
            }
            // The absent holder loses the seat before the new one gets it, so two devices never
            // share it. With no seat left, the holder may be forgotten too.
            holder.seat = 0;
            const int id = d.id;
            forgetIfIdle(holder.id);  // may move the devices: find this one again
            Device* again = device(id);
            if (again == nullptr) return;
            again->seat = seat;
            seatsChanged_ = true;
            return;
        }
    }
    d.seat = seat;
    seatsChanged_ = true;
}

// Only the present host can pass the role on, and only to a connected device. The old host keeps
// its seat, if it has one.
void HostSession::handHost(Device& from, int to) {
    if (!settings_.hostIsDevice || from.id != hostDevice_ || to == from.id) return;
    Device* target = device(to);
    if (target == nullptr || target->connection < 0) {
        sendNotice(from.connection, "That device is not here");
        return;
    }
    makeHost(*target);
    sendLink(*target);
}

// Keys and clicks, decoded whole: each message holds whole sequences (an
// Escape alone in one is Escape). What a watcher sends, and what comes
// beyond the device's rate, is dropped at once; the rest waits for the read
// that decides it.
void HostSession::input(Connection& c, Device& d, std::string_view bytes, int64_t nowMs) {
    c.decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nowMs);
    // Expiring as if the escape delay had passed settles a trailing Escape now; otherwise it could
    // join with the first bytes of the next message.
    c.decoder.expire(nowMs + KeyDecoder::DefaultEscapeDelayMs);
    const bool host = d.id == hostDevice_ && settings_.hostIsDevice;
    InputEvent event;
    // Dropped events use `continue`, not `break`: the decoder is run empty, so that nothing left
    // over surfaces with a later message.
    while (c.decoder.next(event)) {
        if (!d.keys.allow(nowMs)) continue;
        if (!host && d.seat == 0) continue;
        // Seats count from 1 and players from 0, so seat 3 plays as player 2. The host acts as
        // HostPlayer even when it holds a seat.
        event.player = host ? HostPlayer : static_cast<int8_t>(d.seat - 1);
        // When the queue is full the newest events are lost and the older ones keep their order.
        if (inputs_.size() >= QueuedInputs) continue;
        inputs_.push_back(event);
    }
}

// A gone device that holds a seat or the host's role has something due
// once: the moment its seat (or role) becomes free.
bool HostSession::freeingDue(const Device& d) const {
    // freeTold ends the matter: without it a device whose time has passed would make msUntilDue
    // return 0 on every call, and the wait would never sleep.
    return d.connection < 0 && !d.freeTold && (d.seat != 0 || d.id == hostDevice_);
}

// The nearest deadline, as time left: at 5000, deadlines of 5900 and 5200 give 200. One already
// past gives 0, and -1 means there is none.
int HostSession::msUntilDue(int64_t nowMs) const {
    int64_t due = -1;
    auto consider = [&](int64_t at) {
        const int64_t left = std::max<int64_t>(0, at - nowMs);
        if (due < 0 || left < due) due = left;
    };
    for (const Connection& c : connections_)
        if (!c.welcomed) consider(c.openedMs + HelloMs);
    for (const Device& d : devices_)
        if (freeingDue(d)) consider(d.goneSinceMs + KeptMs);
    return due < 0 ? -1 : static_cast<int>(std::min<int64_t>(due, 1 << 30));
}

void HostSession::serveDue(int64_t nowMs) {
    lastNowMs_ = nowMs;
    // Collected first, because drop erases from connections_, which the loop is still walking.
    std::vector<ConnectionId> late;
    for (const Connection& c : connections_)
        if (!c.welcomed && nowMs - c.openedMs >= HelloMs) late.push_back(c.id);
    for (ConnectionId id : late) drop(id, ClosePolicy, "No hello");
    // A seat kept for a gone device becomes free: the devices are told.
    for (Device& d : devices_)
        if (freeingDue(d) && nowMs - d.goneSinceMs >= KeptMs) {
            d.freeTold = true;
            seatsChanged_ = true;
        }
    // A host's role whose device is gone passes to the device connected
    // longest; with none connected, to the next that joins.
    if (!settings_.hostIsDevice) return;
    const Device* host = device(hostDevice_);
    // With no host at all nothing passes on here; hello gives the role to the next device that
    // joins.
    if (host == nullptr || host->connection >= 0 || nowMs - host->goneSinceMs < KeptMs) return;
    Device* next = nullptr;
    // joinedMs is set anew at each hello, so a device that reconnected counts from its return.
    for (Device& d : devices_)
        if (d.connection >= 0 && (next == nullptr || d.joinedMs < next->joinedMs)) next = &d;
    if (next == nullptr) return;
    const int gone = hostDevice_;
    makeHost(*next);
    sendLink(*next);
    // Only after the role has passed, since forgetIfIdle spares the host. A former host that holds
    // a seat stays known.
    forgetIfIdle(gone);
}

// Whether a seat is free depends on the time, not just on events, so serveDue raises seatsChanged_
// when KeptMs run out; otherwise the devices would go on showing the seat as kept.
std::string HostSession::seatsMessage(int64_t nowMs) const {
    std::string seats = "[";
    for (int s = 1; s <= Seats; ++s) {
        const Device* holder = nullptr;
        for (const Device& d : devices_)
            if (d.seat == s) holder = &d;
        const std::string& name = players_.names[static_cast<size_t>(s - 1)];
        if (s > 1) seats += ',';
        seats += JsonWriter()
                     .field("name", utf8FromCp437(name))
                     .field("device", holder ? holder->id : 0)
                     .field("away", holder != nullptr && holder->connection < 0)
                     .field("free", holder == nullptr || seatFree(*holder, nowMs))
                     .finish();
    }
    seats += ']';
    // Counts connected devices without a seat, a host without one included.
    int watching = 0;
    for (const Device& d : devices_)
        if (d.connection >= 0 && d.seat == 0) ++watching;
    return JsonWriter()
        .field("t", "seats")
        .field("players", players_.count)
        .field("current", players_.count > 0 ? players_.current + 1 : 0)
        .field("host", hostDevice_)
        .field("watching", watching)
        .rawField("seats", seats)
        .finish();
}

std::string HostSession::stateMessage() const {
    // Without a named player, or with nothing allowed, the turn is 0 and the input "none". Player
    // 0 with letters allowed gives turn 1 and "letters".
    const bool named = gate_.player >= 0 && gate_.allowed != PlayerInput::Nothing;
    return JsonWriter()
        .field("t", "state")
        .field("paused", paused_)
        .field("turn", named ? gate_.player + 1 : 0)
        .field("allow", named ? allowedName(gate_.allowed) : "none")
        .field("expect", expectedName(expected_))
        .finish();
}

void HostSession::flush() {
    if (seatsChanged_) {
        // flush is given no time, so the seats are judged at the time last passed to the session.
        const std::string seats = seatsMessage(lastNowMs_);
        for (const Connection& c : connections_)
            if (c.welcomed) outbox_.sendText(c.id, seats);
        seatsChanged_ = false;
    }
    if (stateChanged_) {
        const std::string state = stateMessage();
        for (const Connection& c : connections_)
            if (c.welcomed) outbox_.sendText(c.id, state);
        stateChanged_ = false;
    }
}

void HostSession::present(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape) {
    // Kept so that a device joining between two calls gets the picture with its welcome, without
    // waiting for the game to draw again.
    screen_ = screen;
    screenShown_ = true;
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    cursorShape_ = cursorShape;
    // Seats and state go out first, so that a device knows whose turn it is before it sees the
    // screen that belongs to it.
    flush();
    for (Connection& c : connections_) {
        if (!c.welcomed) continue;
        // Each connection has its own writer because each may have joined at a different moment
        // and needs different changes. Empty bytes mean there is nothing to send.
        const std::string bytes = c.writer.update(screen, cursorColumn, cursorRow, cursorShape, wholeRows_);
        if (!bytes.empty()) outbox_.sendScreen(c.id, bytes);
    }
}

void HostSession::setRendering(VideoMode videoMode, bool direct) {
    videoMode_ = videoMode;
    wholeRows_ = !direct;
    // Connections opened later take the mode from videoMode_ in opened.
    for (Connection& c : connections_) c.writer.setVideoMode(videoMode);
}

void HostSession::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    stateChanged_ = true;
}

// Events already queued stay there; takeInput judges them by the new gate, not by the one in force
// when they arrived.
void HostSession::acceptInputFrom(const InputGate& gate) {
    if (gate == gate_) return;
    gate_ = gate;
    stateChanged_ = true;
}

void HostSession::inputExpected(InputKind kind) {
    if (kind == expected_) return;
    expected_ = kind;
    stateChanged_ = true;
}

// Sent at once and not stored, so a device that joins later does not get the caption.
void HostSession::caption(std::string_view text) {
    const std::string message = JsonWriter().field("t", "caption").field("text", utf8FromCp437(text)).finish();
    for (const Connection& c : connections_)
        if (c.welcomed) outbox_.sendText(c.id, message);
}

void HostSession::playersChanged(const PlayersShown& players) {
    if (players == players_) return;
    players_ = players;
    seatsChanged_ = true;
}

// Refused events are discarded for good on the way to the first allowed one: if the first of three
// is refused and the second allowed, the second is returned and the third stays queued. With none
// allowed, the queue ends empty and a default event is returned.
InputEvent HostSession::takeInput() {
    while (!inputs_.empty()) {
        const InputEvent event = inputs_.front();
        inputs_.pop_front();
        if (inputAllowed(gate_, event)) return event;
    }
    return InputEvent{};
}

// Looks without removing anything, so a refused event stays and may still count if the gate
// changes before the next takeInput.
bool HostSession::inputWaiting() const {
    return std::any_of(inputs_.begin(), inputs_.end(), [this](const InputEvent& e) { return inputAllowed(gate_, e); });
}

void HostSession::sendToDevicesWithTones(const std::string& json) {
    for (const Connection& c : connections_) {
        if (!c.welcomed) continue;
        const Device* d = device(c.device);
        if (d != nullptr && d->tones) outbox_.sendText(c.id, json);
    }
}

void HostSession::toneOn(int frequencyHz, ToneKind kind) {
    sendToDevicesWithTones(
        JsonWriter().field("t", "tone").field("hz", frequencyHz).field("tick", kind == ToneKind::Tick).finish());
}

// A frequency of 0 is the message for silence, the same one that received sends when a device
// turns tones off.
void HostSession::toneOff() { sendToDevicesWithTones(JsonWriter().field("t", "tone").field("hz", 0).finish()); }

void HostSession::bell() { sendToDevicesWithTones(JsonWriter().field("t", "bell").finish()); }

void HostSession::end(int status, std::string_view text) {
    // Pending seats and state must go before the drops below, which leave no connection to send
    // them to.
    flush();
    const std::string message = JsonWriter().field("t", "end").field("status", status).field("text", text).finish();
    // The ids are copied because drop erases connections. Those still without a welcome are closed
    // too, but get no end message.
    std::vector<ConnectionId> ids;
    for (const Connection& c : connections_) {
        if (c.welcomed) outbox_.sendText(c.id, message);
        ids.push_back(c.id);
    }
    for (ConnectionId id : ids) drop(id, CloseEnded, "The game has ended");
}
