#pragma once
// One room of the host mode, without sockets and without a clock of its
// own: the connections the server hands it and the devices behind them, the
// room key's check, the seats and the host's role, the screen each device
// was sent, the input the devices send and the gate it passes, and the
// limits on keys and messages. What it sends goes out through an Outbox;
// every call that depends on time takes it, so that the tests drive it on a
// virtual clock. The protocol is in docs/architecture.md.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/input_gate.h"
#include "platform/keydecode.h"
#include "platform/screen.h"
#include "platform/web/screen_writer.h"

using ConnectionId = int;

// Where the session's messages go: the server's sockets, or a test's log.
class Outbox {
public:
    virtual ~Outbox() = default;
    virtual void sendText(ConnectionId connection, std::string_view json) = 0;
    // A binary frame: terminal text for the page's xterm.js.
    virtual void sendScreen(ConnectionId connection, std::string_view bytes) = 0;
    // Closes the connection with a WebSocket close code and reason once what
    // is queued for it has gone (bounded). The session forgets it at once
    // and is told nothing more of it.
    virtual void close(ConnectionId connection, int code, std::string_view reason) = 0;
};

// At most this many events in any window of windowMs (up to 64 in a window).
class RateWindow {
public:
    RateWindow(int limit, int windowMs) : limit_(limit), windowMs_(windowMs) {}
    // True, and counted, when one more event fits; false when it would be
    // one too many.
    bool allow(int64_t nowMs);

private:
    int limit_;
    int windowMs_;
    std::array<int64_t, 64> times_{};  // the last `limit_` events counted, a ring
    int next_ = 0;
    int counted_ = 0;
};

struct SessionSettings {
    std::string roomKey;
    bool hostIsDevice = false;  // no terminal: the first device to join is the host
    std::string joinLink;       // told to the host's device
    std::string qrJson;         // the link's QR code: {"size":N,"rows":[...]}
};

class HostSession {
public:
    static constexpr int HelloMs = 5000;         // a connection's hello comes within this
    static constexpr int KeptMs = 60000;         // a gone device's seat (and role) is kept this long
    static constexpr int KeysPerSecond = 30;     // keys and clicks of one device
    static constexpr int MessagesPerSecond = 60; // messages of one connection
    static constexpr size_t QueuedInputs = 256;  // inputs waiting for the game, of all devices
    static constexpr int Seats = 4;

    // Close codes the page sees.
    static constexpr int CloseEnded = 1001;
    static constexpr int ClosePolicy = 1008;
    static constexpr int CloseReplaced = 4000;

    HostSession(Outbox& outbox, SessionSettings settings);

    // --- The server's side.
    void opened(ConnectionId connection, int64_t nowMs);
    void received(ConnectionId connection, std::string_view text, int64_t nowMs);
    // The connection is gone (closed by the device, or dropped by the server).
    void closed(ConnectionId connection, int64_t nowMs);
    // Milliseconds until serveDue has something to do (a hello's deadline, a
    // seat or the host's role becoming free), -1 for nothing.
    int msUntilDue(int64_t nowMs) const;
    void serveDue(int64_t nowMs);
    // Sends what changed since the last flush to every device, each kind
    // once (the seats, the state): after a round of the server and before
    // the game waits.
    void flush();

    // --- The game's side.
    void present(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape);
    void setRendering(VideoMode videoMode, bool direct);
    void setPaused(bool paused);
    void acceptInputFrom(const InputGate& gate);
    void playersChanged(const PlayersShown& players);
    void inputExpected(InputKind kind);
    // An event's caption (code page 437), for every device.
    void caption(std::string_view text);
    // The next input the gate lets through, dropping those before it that it
    // refuses; None when there is none.
    InputEvent takeInput();
    // True when takeInput would give an input.
    bool inputWaiting() const;
    void toneOn(int frequencyHz, ToneKind kind);
    void toneOff();
    void bell();
    // Tells every device the game has ended and closes its connection.
    void end(int status, std::string_view text);

    // --- What tests and the backend look at.
    int connections() const { return static_cast<int>(connections_.size()); }
    // The device behind a welcomed connection, 0 for none.
    int deviceOf(ConnectionId connection) const;
    // The seat of a device (1..4), 0 when it watches or is unknown.
    int seatOf(int device) const;
    // The device that holds the host's role; 0: the host's terminal.
    int hostDevice() const { return hostDevice_; }

private:
    struct Device {
        int id = 0;
        std::string token;
        int seat = 0;                 // 1..4, 0 watching
        ConnectionId connection = -1; // -1 while gone
        int64_t goneSinceMs = 0;
        int64_t joinedMs = 0;         // of its connection now
        bool tones = false;
        bool freeTold = false;        // gone: the devices were told its seat is free
        RateWindow keys{KeysPerSecond, 1000};
    };
    struct Connection {
        ConnectionId id = 0;
        bool welcomed = false;
        int64_t openedMs = 0;
        int device = 0;
        WebScreenWriter writer;
        KeyDecoder decoder{true};
        RateWindow messages{MessagesPerSecond, 1000};
    };

    Connection* connection(ConnectionId id);
    Device* device(int id);
    const Device* device(int id) const;
    void drop(ConnectionId id, int code, std::string_view reason);
    void hello(Connection& connection, std::string_view room, std::string_view token, int64_t nowMs);
    void seat(Device& device, int seat, int64_t nowMs);
    void input(Connection& connection, Device& device, std::string_view bytes, int64_t nowMs);
    void handHost(Device& from, int to);
    void makeHost(Device& device);
    bool seatFree(const Device& holder, int64_t nowMs) const;
    bool freeingDue(const Device& device) const;
    void forgetIfIdle(int id);
    void sendWelcome(Connection& connection, const Device& device);
    void sendLink(const Device& device);
    void sendNotice(ConnectionId connection, std::string_view text);
    std::string seatsMessage(int64_t nowMs) const;
    std::string stateMessage() const;
    void sendToDevicesWithTones(const std::string& json);

    Outbox& outbox_;
    SessionSettings settings_;
    std::vector<Connection> connections_;
    std::vector<Device> devices_;
    int nextDevice_ = 1;
    int hostDevice_ = 0;

    Screen screen_;
    bool screenShown_ = false;  // the game has presented a screen
    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    CursorShape cursorShape_ = CursorHidden;
    VideoMode videoMode_ = VideoColour;
    bool wholeRows_ = false;

    InputGate gate_ = HostOnly;
    PlayersShown players_;
    bool paused_ = false;
    InputKind expected_ = InputKind::Keys;
    std::deque<InputEvent> inputs_;

    bool seatsChanged_ = false;
    bool stateChanged_ = false;
    int64_t lastNowMs_ = 0;  // the latest time the server gave, for the seats' "free"
};
