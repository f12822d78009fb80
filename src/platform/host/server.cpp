#include "platform/host/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <nettle/base64.h>
#include <nettle/sha1.h>
#include <poll.h>
#include <strings.h>
#include <sys/select.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/frames.h"
#include "platform/host/protocol.h"

namespace {

constexpr const char* WebSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr const char* SocketPath = "/ws";
// The page loads nothing from elsewhere and is framed by nobody. xterm.js
// sets styles of its own elements, hence the inline styles.
constexpr const char* ContentSecurity =
    "default-src 'self'; connect-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// The headers every answer carries: nothing cached unchecked, no guessing of
// types, no address sent on to another site.
void addCommonHeaders(MHD_Response* response) {
    MHD_add_response_header(response, "Cache-Control", "no-cache");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "Content-Security-Policy", ContentSecurity);
}

MHD_Result respondText(MHD_Connection* connection, unsigned status, const char* text,
                       const char* extraHeader = nullptr, const char* extraValue = nullptr) {
    MHD_Response* response =
        MHD_create_response_from_buffer(std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) return MHD_NO;
    addCommonHeaders(response);
    MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
    if (extraHeader != nullptr) MHD_add_response_header(response, extraHeader, extraValue);
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

// True when the comma-separated list `header` holds `token`, in any case.
bool headerHasToken(const char* header, const char* token) {
    if (header == nullptr) return false;
    const size_t length = std::strlen(token);
    const char* at = header;
    while (*at != '\0') {
        while (*at == ' ' || *at == '\t' || *at == ',') ++at;
        const char* end = at;
        while (*end != '\0' && *end != ',') ++end;
        const char* last = end;
        while (last > at && (last[-1] == ' ' || last[-1] == '\t')) --last;
        if (static_cast<size_t>(last - at) == length && strncasecmp(at, token, length) == 0) return true;
        at = end;
    }
    return false;
}

// The Origin a browser sends is the page's scheme, host and port: only a
// page served under the very Host this request names may open the socket
// (behind a proxy that passes Host on, https and the public name).
bool originMatchesHost(const char* origin, const char* host) {
    if (origin == nullptr || host == nullptr || host[0] == '\0') return false;
    std::string_view o(origin);
    if (o.rfind("http://", 0) == 0)
        o.remove_prefix(7);
    else if (o.rfind("https://", 0) == 0)
        o.remove_prefix(8);
    else
        return false;
    const std::string_view h(host);
    return o.size() == h.size() && strncasecmp(o.data(), h.data(), h.size()) == 0;
}

// Sec-WebSocket-Accept for a Sec-WebSocket-Key: base64 of the SHA-1 of the
// key and the protocol's GUID.
std::string acceptKey(const char* key) {
    const std::string text = std::string(key) + WebSocketGuid;
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    char encoded[BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE) + 1];
    base64_encode_raw(encoded, sizeof digest, digest);
    encoded[BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE)] = '\0';
    return encoded;
}

// A key is 16 bytes in base64: 24 characters ending in "==".
bool plausibleKey(const char* key) {
    if (key == nullptr || std::strlen(key) != 24 || std::strcmp(key + 22, "==") != 0) return false;
    for (int i = 0; i < 22; ++i) {
        const char c = key[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    return true;
}

// Marks a request whose headers have come.
int HeadersRead = 0;

MHD_Result onRequest(void* server, MHD_Connection* connection, const char* url, const char* method, const char*,
                     const char*, size_t* uploadSize, void** state) {
    if (*state == nullptr) {
        // No request here has a body: one that brings one is refused at
        // once, before it is read, and its connection closed after.
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
        const bool body = (length != nullptr && std::strcmp(length, "0") != 0) ||
                          MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding") != nullptr;
        if (body) return respondText(connection, MHD_HTTP_CONTENT_TOO_LARGE, "No body here\n");
        // Otherwise the answer goes at the next call, once libmicrohttpd
        // has the request whole, so that the connection stays open for the
        // page's next file.
        *state = &HeadersRead;
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    return static_cast<HostServer*>(server)->request(connection, url, method, uploadSize) ? MHD_YES : MHD_NO;
}

void onUpgrade(void* server, MHD_Connection* connection, void*, const char* extra, size_t extraSize,
               MHD_socket socket, MHD_UpgradeResponseHandle* handle) {
    static_cast<HostServer*>(server)->upgraded(connection, extra, extraSize, socket, handle);
}

// libmicrohttpd writes nothing: the terminal belongs to the game.
void silentLog(void*, const char*, va_list) {}

}  // namespace

struct HostServer::Link final : ByteStream {
    ConnectionId id = 0;
    int fd = -1;
    MHD_UpgradeResponseHandle* handle = nullptr;
    std::string pending;  // bytes libmicrohttpd read past the request
    std::unique_ptr<WebSocketFrames> frames;
    std::vector<std::string> inbox;  // text messages of this round
    bool sessionKnows = true;   // the session has not closed it, nor been told it is gone
    bool closing = false;       // a close is on its way: the link ends once answered, or at closeByMs
    int64_t closeByMs = 0;
    bool halfClosed = false;    // our close has gone and our side is shut: what comes is drained
    bool over = false;          // to be given back to libmicrohttpd
    bool abortive = false;      // reset, not closed: what is queued is dropped
    uint64_t heard = 0;
    int64_t lastHeardMs = 0;

    ssize_t read(uint8_t* buffer, size_t size) override {
        if (!pending.empty()) {
            const size_t n = std::min(size, pending.size());
            std::memcpy(buffer, pending.data(), n);
            pending.erase(0, n);
            return static_cast<ssize_t>(n);
        }
        return recv(fd, buffer, size, 0);
    }
    ssize_t write(const uint8_t* bytes, size_t size, bool more) override {
        return ::send(fd, bytes, size, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    }
};

HostServer::HostServer(Site site) : site_(std::move(site)) {}

HostServer::~HostServer() {
    for (auto& l : links_) l->over = true;
    sweep();
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
}

bool HostServer::start(const std::string& address, int port, std::string& reason) {
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    bind.sin_port = htons(static_cast<uint16_t>(port));
    bind.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &bind.sin_addr) != 1) {
        reason = "--host " + address + ": not an IPv4 address";
        return false;
    }
    // No internal thread: external select mode, served from the game's wait.
    daemon_ = MHD_start_daemon(MHD_ALLOW_UPGRADE, static_cast<uint16_t>(port), nullptr, nullptr, &onRequest, this,
                               MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&bind),
                               MHD_OPTION_CONNECTION_LIMIT, MaxHttpConnections, MHD_OPTION_CONNECTION_TIMEOUT,
                               HttpIdleSeconds, MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u, MHD_OPTION_EXTERNAL_LOGGER,
                               &silentLog, nullptr, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        reason = "cannot listen on " + (address.empty() ? std::string("port ") : address + " port ") +
                 std::to_string(port) + " (is it in use?)";
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : port;
    return true;
}

HostServer::Link* HostServer::link(ConnectionId id) {
    for (auto& l : links_)
        if (l->id == id && !l->over) return l.get();
    return nullptr;
}

int HostServer::request(MHD_Connection* connection, const char* url, const char* method, size_t*) {
    const bool head = std::strcmp(method, "HEAD") == 0;
    if (std::strcmp(method, "GET") != 0 && !head)
        return respondText(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD\n", "Allow", "GET, HEAD");
    if (std::strcmp(url, SocketPath) == 0) return respondUpgrade(connection);
    const SiteFile* file = site_.find(url);
    if (file == nullptr) return respondText(connection, MHD_HTTP_NOT_FOUND, "Not found\n");
    MHD_Response* response = MHD_create_response_from_buffer(file->body.size(), const_cast<char*>(file->body.data()),
                                                             MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) return MHD_NO;
    addCommonHeaders(response);
    MHD_add_response_header(response, "Content-Type", file->type.c_str());
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
}

int HostServer::respondUpgrade(MHD_Connection* connection) {
    auto header = [connection](const char* name) {
        return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    };
    if (!headerHasToken(header("Upgrade"), "websocket") || !headerHasToken(header("Connection"), "upgrade"))
        return respondText(connection, MHD_HTTP_BAD_REQUEST, "A WebSocket only\n");
    if (!originMatchesHost(header("Origin"), header("Host")))
        return respondText(connection, MHD_HTTP_FORBIDDEN, "Not from this page\n");
    const char* version = header("Sec-WebSocket-Version");
    if (version == nullptr || std::strcmp(version, "13") != 0)
        return respondText(connection, 426, "WebSocket version 13 only\n", "Sec-WebSocket-Version", "13");
    const char* key = header("Sec-WebSocket-Key");
    if (!plausibleKey(key)) return respondText(connection, MHD_HTTP_BAD_REQUEST, "No WebSocket key\n");
    MHD_Response* response = MHD_create_response_for_upgrade(&onUpgrade, this);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Upgrade", "websocket");
    MHD_add_response_header(response, "Connection", "Upgrade");
    MHD_add_response_header(response, "Sec-WebSocket-Accept", acceptKey(key).c_str());
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_SWITCHING_PROTOCOLS, response);
    MHD_destroy_response(response);
    return queued;
}

void HostServer::upgraded(MHD_Connection*, const char* extra, size_t extraSize, int socket,
                          MHD_UpgradeResponseHandle* handle) {
    auto l = std::make_unique<Link>();
    l->id = nextLink_++;
    l->fd = socket;
    l->handle = handle;
    l->pending.assign(extra != nullptr ? extra : "", extra != nullptr ? extraSize : 0);
    l->lastHeardMs = nowMs_;
    const int flags = fcntl(socket, F_GETFL);
    if (flags >= 0) fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    // A key's answer goes at once, not after the delayed acknowledgement
    // of the one before; and the kernel holds little for a device that
    // stops reading, so that its own queue shows it soon.
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int sendBuffer = static_cast<int>(SocketSendBuffer);
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    Link* raw = l.get();
    l->frames = std::make_unique<WebSocketFrames>(*l, MaxMessageBytes, [raw](bool text, std::string_view message) {
        if (text && raw->sessionKnows && !raw->closing) raw->inbox.emplace_back(message);
    });
    int devices = 0;
    for (const auto& other : links_)
        if (!other->over && other->sessionKnows) ++devices;
    links_.push_back(std::move(l));
    if (devices >= MaxDevices || session_ == nullptr) {
        // The 17th: told why, in the close, and never a device.
        raw->sessionKnows = false;
        raw->frames->queueClose(CloseRoomFull, "The room is full");
        raw->closing = true;
        raw->closeByMs = nowMs_ + CloseWaitMs;
        return;
    }
    session_->opened(raw->id, nowMs_);
}

void HostServer::sendText(ConnectionId id, std::string_view json) {
    if (Link* l = link(id); l != nullptr && !l->closing) {
        l->frames->queueText(json);
        queued(*l);
    }
}

void HostServer::sendScreen(ConnectionId id, std::string_view bytes) {
    if (Link* l = link(id); l != nullptr && !l->closing) {
        l->frames->queueBinary(bytes);
        queued(*l);
    }
}

void HostServer::close(ConnectionId id, int code, std::string_view reason) {
    Link* l = link(id);
    if (l == nullptr) return;
    l->sessionKnows = false;
    if (l->closing) return;
    l->frames->queueClose(code, reason);
    l->closing = true;
    l->closeByMs = nowMs_ + CloseWaitMs;
    l->frames->send();
}

// What was queued goes out at once as far as the socket takes it; a device
// whose queue has grown past the limit has stopped reading and is dropped
// (at the next serve: the session may be sending to several just now).
void HostServer::queued(Link& l) {
    if (!l.frames->send() || l.frames->queuedBytes() > SendQueueLimit) endLink(l, !l.frames->ended());
}

void HostServer::endLink(Link& l, bool abortive) {
    if (l.over) return;
    l.over = true;
    l.abortive = abortive;
}

int HostServer::addDescriptors(std::vector<pollfd>& descriptors, int64_t nowMs) {
    nowMs_ = nowMs;
    int64_t due = -1;
    auto consider = [&](int64_t at) {
        const int64_t left = std::max<int64_t>(0, at - nowMs);
        if (due < 0 || left < due) due = left;
    };
    const size_t first = descriptors.size();
    if (daemon_ != nullptr) {
        fd_set readSet, writeSet, exceptSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&exceptSet);
        MHD_socket highest = -1;
        if (MHD_get_fdset2(daemon_, &readSet, &writeSet, &exceptSet, &highest, FD_SETSIZE) == MHD_YES) {
            for (int fd = 0; fd <= highest; ++fd) {
                short events = 0;
                if (FD_ISSET(fd, &readSet)) events |= POLLIN;
                if (FD_ISSET(fd, &writeSet)) events |= POLLOUT;
                if (FD_ISSET(fd, &exceptSet)) events |= POLLPRI;
                if (events != 0) descriptors.push_back({fd, events, 0});
            }
        }
        MHD_UNSIGNED_LONG_LONG timeout = 0;
        if (MHD_get_timeout(daemon_, &timeout) == MHD_YES)
            consider(nowMs + static_cast<int64_t>(std::min<MHD_UNSIGNED_LONG_LONG>(timeout, 1u << 30)));
    }
    daemonDescriptors_ = descriptors.size() - first;
    linkDescriptors_.clear();
    bool anyLink = false;
    for (const auto& l : links_) {
        if (l->over) {
            consider(nowMs);  // to be given back
            continue;
        }
        anyLink = true;
        short events = 0;
        if (l->frames->wantsRead() || l->halfClosed) events |= POLLIN;
        if (l->frames->wantsWrite()) events |= POLLOUT;
        if (events == 0 || !l->inbox.empty() || !l->pending.empty()) consider(nowMs);
        descriptors.push_back({l->fd, events, 0});
        linkDescriptors_.push_back(l->id);
        if (l->closing) consider(l->closeByMs);
        consider(l->lastHeardMs + SilentMs);
    }
    if (anyLink) consider(nextPingMs_);
    if (session_ != nullptr) {
        const int sessionDue = session_->msUntilDue(nowMs);
        if (sessionDue >= 0) consider(nowMs + sessionDue);
    }
    return due < 0 ? -1 : static_cast<int>(std::min<int64_t>(due, 1 << 30));
}

void HostServer::serve(std::span<const pollfd> descriptors, int64_t nowMs) {
    nowMs_ = nowMs;
    if (daemon_ != nullptr) {
        fd_set readSet, writeSet, exceptSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&exceptSet);
        const size_t daemonCount = std::min(daemonDescriptors_, descriptors.size());
        for (size_t i = 0; i < daemonCount; ++i) {
            const pollfd& p = descriptors[i];
            if (p.fd < 0 || p.fd >= FD_SETSIZE) continue;
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) FD_SET(p.fd, &readSet);
            if (p.revents & (POLLOUT | POLLERR)) FD_SET(p.fd, &writeSet);
            if (p.revents & POLLPRI) FD_SET(p.fd, &exceptSet);
        }
        MHD_run_from_select(daemon_, &readSet, &writeSet, &exceptSet);
    }
    // The links the wait watched, found by id: upgrades above may have
    // added links since, and they are served next time.
    for (size_t i = 0; i < linkDescriptors_.size() && daemonDescriptors_ + i < descriptors.size(); ++i) {
        Link* l = link(linkDescriptors_[i]);
        if (l == nullptr) continue;
        const short revents = descriptors[daemonDescriptors_ + i].revents;
        if (!(revents & (POLLIN | POLLHUP | POLLERR)) && l->pending.empty()) continue;
        if (l->frames->wantsRead()) {
            // False for the end of the stream, or for frames that broke the
            // protocol: libwslay has queued a close for those then.
            if (!l->frames->receive(ReadBudget) && l->frames->ended()) endLink(*l, false);
        } else if (l->halfClosed) {
            drain(*l);
        }
    }
    // The messages of this round, to the session, in the order of the links.
    for (auto& l : links_) {
        if (l->over) continue;
        std::vector<std::string> messages;
        messages.swap(l->inbox);
        if (session_ == nullptr) continue;
        for (const std::string& m : messages) {
            if (!l->sessionKnows) break;
            session_->received(l->id, m, nowMs);
        }
    }
    // Pings for all at once, so that they cost one wake; a device heard of
    // by nothing for too long has gone without a word.
    const bool pingNow = nowMs >= nextPingMs_;
    if (pingNow) nextPingMs_ = nowMs + PingEveryMs;
    for (auto& l : links_) {
        if (l->over) continue;
        if (l->frames->framesReceived() != l->heard) {
            l->heard = l->frames->framesReceived();
            l->lastHeardMs = nowMs;
        }
        if (nowMs - l->lastHeardMs >= SilentMs) {
            endLink(*l, true);
            continue;
        }
        if (pingNow && !l->closing) l->frames->queuePing();
    }
    if (session_ != nullptr) {
        session_->serveDue(nowMs);
        session_->flush();
    }
    for (auto& l : links_) {
        if (l->over) continue;
        if (!l->frames->send() || l->frames->queuedBytes() > SendQueueLimit) {
            endLink(*l, !l->frames->ended());
            continue;
        }
        settleClose(*l, nowMs);
    }
    sweep();
}

// A close, either side's: once ours has gone, our side is shut, so that the
// device reads it before the end of the stream, and what it still sends is
// read and dropped (a socket closed with bytes unread is reset, and the reset
// can overtake the close); the link is over once the device has answered or
// gone, or after CloseWaitMs.
void HostServer::settleClose(Link& l, int64_t nowMs) {
    if (l.frames->closeSent() && !l.halfClosed) {
        shutdown(l.fd, SHUT_WR);
        l.halfClosed = true;
        if (!l.closing) {
            l.closing = true;
            l.closeByMs = nowMs + CloseWaitMs;
        }
    }
    const bool answered = l.frames->closeSent() && (l.frames->closeReceived() || l.frames->ended());
    const bool stuck = !l.frames->closeSent() && !l.frames->wantsRead() && !l.frames->wantsWrite();
    if (answered || stuck || (l.closing && nowMs >= l.closeByMs)) endLink(l, false);
}

void HostServer::drain(Link& l) {
    uint8_t scratch[4096];
    for (size_t total = 0; total < ReadBudget;) {
        const ssize_t got = l.read(scratch, sizeof scratch);
        if (got > 0) {
            total += static_cast<size_t>(got);
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) endLink(l, false);
        return;
    }
}

// Gives the links that are over back to libmicrohttpd, which closes their
// sockets at its next run; the session hears of those it still knew.
void HostServer::sweep() {
    bool any = false;
    for (auto& l : links_) {
        if (!l->over) continue;
        any = true;
        if (l->abortive) {
            // What a device did not take is dropped with its socket at once,
            // and the kernel's buffers with it.
            linger reset{1, 0};
            setsockopt(l->fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        if (l->sessionKnows && session_ != nullptr) {
            l->sessionKnows = false;
            session_->closed(l->id, nowMs_);
        }
        MHD_upgrade_action(l->handle, MHD_UPGRADE_ACTION_CLOSE);
    }
    if (!any) return;
    links_.erase(std::remove_if(links_.begin(), links_.end(), [](const auto& l) { return l->over; }), links_.end());
    if (daemon_ != nullptr) MHD_run(daemon_);
}

void HostServer::finish(int limitMs, int64_t (*clockMs)()) {
    const int64_t end = clockMs() + limitMs;
    for (;;) {
        std::vector<pollfd> waiting;
        for (auto& l : links_) {
            if (l->over) continue;
            if (!l->frames->send()) {
                endLink(*l, false);
                continue;
            }
            if (l->frames->closeSent() || !l->frames->wantsWrite()) {
                shutdown(l->fd, SHUT_WR);  // the close, then the end of the stream
                endLink(*l, false);
                continue;
            }
            waiting.push_back({l->fd, POLLOUT, 0});
        }
        const int64_t left = end - clockMs();
        if (waiting.empty() || left <= 0) break;
        poll(waiting.data(), waiting.size(), static_cast<int>(std::min<int64_t>(left, 100)));
    }
    for (auto& l : links_) l->over = true;
    session_ = nullptr;  // the session has said its last word
    sweep();
    if (daemon_ != nullptr) {
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }
}
