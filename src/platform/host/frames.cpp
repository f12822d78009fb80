/*
 * Joins wslay's event API to a ByteStream by callbacks that get the object back through the user
 * pointer. receive() sets a byte budget and lets wslay pull through recvCallback, which leads to
 * onMessage_ for each finished data message. The queue calls only store frames in wslay; bytes
 * leave when send() runs sendCallback. Once the stream ends or fails, ended_ stays set and both
 * receive() and send() return false at once.
 */
#include "platform/host/frames.h"

#include <wslay/wslay.h>

#include <cerrno>

ssize_t WebSocketFrames::recvCallback(wslay_event_context* context, uint8_t* buffer, size_t length, int,
                                      void* user) {
    auto* self = static_cast<WebSocketFrames*>(user);
    if (self->budget_ == 0) {
        // What is left waits for the next round: one device never holds
        // the game up.
        wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
        return -1;
    }
    // Caps the read at what is left of the round: with a budget of 4096 and 4000 bytes read, the
    // next read asks for 96 at most.
    if (length > self->budget_) length = self->budget_;
    const ssize_t got = self->stream_.read(buffer, length);
    if (got > 0) {
        self->budget_ -= static_cast<size_t>(got);
        return got;
    }
    // errno counts only for a negative result. A read of 0 is the end of the stream and falls
    // through to ended_.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        // wslay takes this error as nothing more for now, keeps a half-read frame and goes on with
        // it at the next receive().
        wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
        return -1;
    }
    self->ended_ = true;
    wslay_event_set_error(context, WSLAY_ERR_CALLBACK_FAILURE);
    return -1;
}

ssize_t WebSocketFrames::sendCallback(wslay_event_context* context, const uint8_t* data, size_t length, int flags,
                                      void* user) {
    auto* self = static_cast<WebSocketFrames*>(user);
    const ssize_t sent = self->stream_.write(data, length, (flags & WSLAY_MSG_MORE) != 0);
    // A short write is fine: wslay keeps the rest of the frame and offers it again.
    if (sent >= 0) return sent;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
        return -1;
    }
    self->ended_ = true;
    wslay_event_set_error(context, WSLAY_ERR_CALLBACK_FAILURE);
    return -1;
}

WebSocketFrames::WebSocketFrames(ByteStream& stream, size_t maxMessageBytes, OnMessage onMessage)
    : stream_(stream), onMessage_(std::move(onMessage)) {
    wslay_event_callbacks callbacks{};
    // wslay is given `this` as user data below, so the object must stay at its address; the
    // deleted copies keep to that.
    callbacks.recv_callback = &WebSocketFrames::recvCallback;
    callbacks.send_callback = &WebSocketFrames::sendCallback;
    // Counts frames, not messages: a text sent in three fragments adds three here but reaches
    // onMessage_ once.
    callbacks.on_frame_recv_start_callback = [](wslay_event_context*, const wslay_event_on_frame_recv_start_arg*,
                                                void* user) { ++static_cast<WebSocketFrames*>(user)->framesReceived_; };
    callbacks.on_msg_recv_callback = [](wslay_event_context*, const wslay_event_on_msg_recv_arg* message,
                                        void* user) {
        auto* self = static_cast<WebSocketFrames*>(user);
        // wslay reports control frames here too; pings, pongs and closes stop at this line.
        if (message->opcode != WSLAY_TEXT_FRAME && message->opcode != WSLAY_BINARY_FRAME) return;
        if (self->onMessage_)
            self->onMessage_(message->opcode == WSLAY_TEXT_FRAME,
                             std::string_view(reinterpret_cast<const char*>(message->msg), message->msg_length));
    };
    if (wslay_event_context_server_init(&context_, &callbacks, this) != 0) {
        // The null context marks a failed start; the other methods test for it before they call
        // wslay.
        context_ = nullptr;
        ended_ = true;
        return;
    }
    wslay_event_config_set_max_recv_msg_length(context_, maxMessageBytes);
}

WebSocketFrames::~WebSocketFrames() {
    // Whatever is still queued is dropped, and the stream, which belongs to the caller, is not
    // closed.
    if (context_ != nullptr) wslay_event_context_free(context_);
}

bool WebSocketFrames::receive(size_t budget) {
    if (context_ == nullptr || ended_) return false;
    // The budget is set anew, not added to: what one round leaves unused does not carry over.
    budget_ = budget;
    if (wslay_event_recv(context_) != 0) return false;
    return !ended_;
}

bool WebSocketFrames::send() {
    if (context_ == nullptr || ended_) return false;
    // A stream that would block is no failure: the rest stays queued and wantsWrite() remains
    // true.
    if (wslay_event_send(context_) != 0) return false;
    return !ended_;
}

void WebSocketFrames::queue(uint8_t opcode, std::string_view bytes) {
    if (context_ == nullptr) return;
    wslay_event_msg message{opcode, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    // wslay copies the payload, so the caller's bytes need not outlive this call.
    wslay_event_queue_msg(context_, &message);  // refused once a close is queued: nothing more goes
}

void WebSocketFrames::queueText(std::string_view text) { queue(WSLAY_TEXT_FRAME, text); }
void WebSocketFrames::queueBinary(std::string_view bytes) { queue(WSLAY_BINARY_FRAME, bytes); }
void WebSocketFrames::queuePing() { queue(WSLAY_PING, {}); }

void WebSocketFrames::queueClose(int code, std::string_view reason) {
    if (context_ == nullptr) return;
    // A control frame carries at most 125 bytes and the close code takes two of them, so a reason
    // cut to 122 fits; one of 200 bytes loses its last 78.
    if (reason.size() > 122) reason = reason.substr(0, 122);
    wslay_event_queue_close(context_, static_cast<uint16_t>(code), reinterpret_cast<const uint8_t*>(reason.data()),
                            reason.size());
}

// Both tests are false once the stream has ended, so a poll loop built on them does not wait on a
// dead connection.
bool WebSocketFrames::wantsRead() const { return context_ != nullptr && !ended_ && wslay_event_want_read(context_); }
bool WebSocketFrames::wantsWrite() const {
    return context_ != nullptr && !ended_ && wslay_event_want_write(context_);
}
size_t WebSocketFrames::queuedBytes() const {
    return context_ == nullptr ? 0 : wslay_event_get_queued_msg_length(context_);
}
// Unlike the tests above, this and closeReceived() ignore ended_, so the state of the closing
// handshake can still be read after the stream is gone.
bool WebSocketFrames::closeSent() const { return context_ != nullptr && wslay_event_get_close_sent(context_); }
bool WebSocketFrames::closeReceived() const {
    return context_ != nullptr && wslay_event_get_close_received(context_);
}
