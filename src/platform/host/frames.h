#pragma once
// One WebSocket connection's frames, server side, through libwslay: messages
// read whole up to a size limit (a larger one closes the connection with
// 1009), pings answered and sent, the closing handshake, and a queue of what
// is to be sent. The bytes come from and go to a ByteStream, a socket or,
// for the fuzzer, a buffer; nothing here blocks.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

struct wslay_event_context;

// Where a connection's bytes come from and go to. Both calls return the
// bytes done, or -1 with errno: EAGAIN when it would block; read returns 0
// at the end of the stream. `more` says that more bytes follow at once (a
// frame's payload after its header): a socket may hold them for one packet.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    virtual ssize_t read(uint8_t* buffer, size_t size) = 0;
    virtual ssize_t write(const uint8_t* bytes, size_t size, bool more) = 0;
};

class WebSocketFrames {
public:
    // Called for each whole text or binary message; `text` says which.
    using OnMessage = std::function<void(bool text, std::string_view message)>;

    WebSocketFrames(ByteStream& stream, size_t maxMessageBytes, OnMessage onMessage);
    ~WebSocketFrames();
    WebSocketFrames(const WebSocketFrames&) = delete;
    WebSocketFrames& operator=(const WebSocketFrames&) = delete;

    // Reads what has arrived, at most about `budget` bytes, and hands on the
    // messages it completes. False once the connection is over: the stream
    // ended or failed, or the frames broke the protocol (a close is queued
    // then where one can still go).
    bool receive(size_t budget);
    // Writes what is queued as far as the stream takes it. False when the
    // stream failed.
    bool send();

    void queueText(std::string_view text);
    void queueBinary(std::string_view bytes);
    void queuePing();
    // Queues a close frame; nothing can be queued after it.
    void queueClose(int code, std::string_view reason);

    bool wantsRead() const;
    bool wantsWrite() const;
    // Bytes of the messages queued and not yet sent.
    size_t queuedBytes() const;
    bool closeSent() const;
    bool closeReceived() const;
    // Frames received so far, pongs and closes included: the device is
    // alive while it grows.
    uint64_t framesReceived() const { return framesReceived_; }
    bool ended() const { return ended_; }

private:
    static ssize_t recvCallback(wslay_event_context* context, uint8_t* buffer, size_t length, int flags,
                                void* user);
    static ssize_t sendCallback(wslay_event_context* context, const uint8_t* data, size_t length, int flags,
                                void* user);
    void queue(uint8_t opcode, std::string_view bytes);

    ByteStream& stream_;
    OnMessage onMessage_;
    wslay_event_context* context_ = nullptr;
    size_t budget_ = 0;
    uint64_t framesReceived_ = 0;
    bool ended_ = false;  // the stream ended or failed
};
