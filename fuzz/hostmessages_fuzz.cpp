// Fuzzes what a device's bytes go through in the host mode: the WebSocket
// frames (libwslay, as the server reads a socket: in reads of a fuzzed
// budget) and each text message they give, and the same bytes cut at line
// ends as messages of their own, into the message reader and the session,
// on a clock that moves on between them, with the gate and the screen
// changing meanwhile. Whatever comes: nothing but a right hello is ever
// answered, an input the game takes carries a player the gate lets through,
// and what the session sends a connection is a whole JSON object or screen
// bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/host/frames.h"
#include "platform/host/protocol.h"
#include "platform/host/session.h"

namespace {

constexpr const char* Key = "0123456789abcdefABCDEF";

void check(bool condition) {
    if (!condition) std::abort();
}

// Checks each message as it goes out: a connection that never said a
// right hello is sent nothing but its close.
class CheckingOutbox : public Outbox {
public:
    void sendText(ConnectionId c, std::string_view json) override {
        check(welcomed.count(c) > 0 || json.rfind("{\"t\":\"welcome\"", 0) == 0);
        if (json.rfind("{\"t\":\"welcome\"", 0) == 0) welcomed.insert(c);
        check(json.size() >= 2 && json.front() == '{' && json.back() == '}');
        check(!closed.count(c));
    }
    void sendScreen(ConnectionId c, std::string_view) override {
        check(welcomed.count(c) > 0);
        check(!closed.count(c));
    }
    void close(ConnectionId c, int, std::string_view) override { closed.insert(c); }
    std::set<ConnectionId> welcomed, closed;
};

class BufferStream : public ByteStream {
public:
    explicit BufferStream(std::string bytes) : bytes_(std::move(bytes)) {}
    ssize_t read(uint8_t* buffer, size_t size) override {
        if (at_ == bytes_.size()) return 0;
        const size_t n = std::min({size, bytes_.size() - at_, chunk});
        std::copy(bytes_.begin() + static_cast<long>(at_), bytes_.begin() + static_cast<long>(at_ + n), buffer);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const uint8_t*, size_t size, bool) override { return static_cast<ssize_t>(size); }
    size_t chunk = 1;

private:
    std::string bytes_;
    size_t at_ = 0;
};

InputGate gateFor(uint8_t choice) {
    InputGate gate;
    gate.player = (choice & 7) < 4 ? choice & 3 : -1;
    gate.allowed = static_cast<PlayerInput>((choice >> 3) % 3);
    gate.letterClicks = {3, 15, 65};
    return gate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const uint8_t flags = input.ConsumeIntegral<uint8_t>();
    const size_t chunk = 1 + input.ConsumeIntegralInRange<size_t>(0, 255);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    CheckingOutbox outbox;
    SessionSettings settings;
    settings.roomKey = Key;
    settings.hostIsDevice = (flags & 1) != 0;
    HostSession session(outbox, settings);
    int64_t now = 1000;
    // Connection 1 said its hello (unless the input is to); connection 2
    // hears the same messages without one.
    session.opened(1, now);
    session.opened(2, now);
    if (!(flags & 2)) session.received(1, JsonWriter().field("t", "hello").field("room", Key).finish(), now);
    Screen screen;
    InputGate gate = HostOnly;
    int step = 0;
    auto deliver = [&](std::string_view message) {
        now += 1 + (message.size() % 97) * 13;
        for (ConnectionId c : {1, 2}) session.received(c, message, now);
        session.serveDue(now);
        session.flush();
        ++step;
        if (step % 3 == 0) {
            gate = gateFor(static_cast<uint8_t>(message.size() + static_cast<size_t>(step)));
            session.acceptInputFrom(gate);
        }
        if (step % 5 == 0) {
            screen.cells[step % ScreenRows][step % ScreenColumns].ch = static_cast<uint8_t>(message.size());
            session.present(screen, 1, 1, CursorHidden);
        }
        for (InputEvent event = session.takeInput(); event.kind != InputEvent::None; event = session.takeInput())
            check(inputAllowed(gate, event) && event.player >= HostPlayer && event.player < HostSession::Seats);
    };

    // The bytes as frames, read as a socket would be.
    BufferStream stream(bytes);
    stream.chunk = chunk;
    WebSocketFrames frames(stream, MaxMessageBytes, [&](bool text, std::string_view message) {
        check(message.size() <= MaxMessageBytes);
        if (text) deliver(message);
    });
    for (int round = 0; round < 1000 && frames.receive(chunk * 4); ++round) frames.send();
    frames.send();

    // The same bytes as messages cut at line ends.
    size_t from = 0;
    while (from <= bytes.size()) {
        size_t end = bytes.find('\n', from);
        if (end == std::string::npos) end = bytes.size();
        deliver(std::string_view(bytes).substr(from, end - from));
        from = end + 1;
    }
    session.end(0, "over");
    check(session.connections() == 0);
    return 0;
}
