#pragma once
// The host's server: libmicrohttpd in external-select mode for HTTP (the
// page's files of the fixed list, and the upgrade to WebSocket at /ws with
// its Origin check), and the device sockets it hands over, whose frames
// libwslay reads and writes. It never blocks and starts no thread: its
// descriptors and deadline join the game's one wait (addDescriptors), and
// what is ready is served after it (serve). It is the session's Outbox.

#include <poll.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/session.h"
#include "platform/host/site.h"

struct MHD_Daemon;
struct MHD_Connection;
struct MHD_UpgradeResponseHandle;

class HostServer final : public Outbox {
public:
    static constexpr int MaxDevices = 16;               // WebSocket connections
    static constexpr unsigned MaxHttpConnections = 64;  // of every kind
    static constexpr unsigned HttpIdleSeconds = 10;
    static constexpr size_t ReadBudget = 64 * 1024;     // from one socket per wake
    static constexpr size_t SendQueueLimit = 256 * 1024;
    static constexpr size_t SocketSendBuffer = 64 * 1024;  // the kernel's, per device socket
    static constexpr int PingEveryMs = 20000;
    static constexpr int SilentMs = 60000;              // nothing heard this long: gone
    static constexpr int CloseWaitMs = 1000;            // for the device's answer to a close
    static constexpr int CloseRoomFull = 1013;

    explicit HostServer(Site site);
    ~HostServer() override;
    HostServer(const HostServer&) = delete;
    HostServer& operator=(const HostServer&) = delete;

    // Listens on `address` (IPv4, empty: every interface) and `port` (0: a
    // free one). False with the reason when it cannot.
    bool start(const std::string& address, int port, std::string& reason);
    int port() const { return port_; }
    void attach(HostSession* session) { session_ = session; }

    // Appends the descriptors to wait for; returns the milliseconds until
    // serve is due whatever comes (-1: none).
    int addDescriptors(std::vector<pollfd>& descriptors, int64_t nowMs);
    // Serves what the wait found ready (its descriptors, in the order
    // addDescriptors gave them) and what is due: HTTP, the devices' frames,
    // pings, silent and stalled devices, the session's deadlines.
    void serve(std::span<const pollfd> descriptors, int64_t nowMs);
    // Sends what is queued, for at most `limitMs` (the end of the game),
    // then closes every socket and stops listening.
    void finish(int limitMs, int64_t (*clockMs)());

    // Outbox
    void sendText(ConnectionId connection, std::string_view json) override;
    void sendScreen(ConnectionId connection, std::string_view bytes) override;
    void close(ConnectionId connection, int code, std::string_view reason) override;

    // The request handlers, called by libmicrohttpd.
    int request(MHD_Connection* connection, const char* url, const char* method, size_t* uploadSize);
    void upgraded(MHD_Connection* connection, const char* extra, size_t extraSize, int socket,
                  MHD_UpgradeResponseHandle* handle);

private:
    struct Link;
    Link* link(ConnectionId id);
    void queued(Link& link);
    void endLink(Link& link, bool abortive);
    void settleClose(Link& link, int64_t nowMs);
    void drain(Link& link);
    void sweep();
    int respondUpgrade(MHD_Connection* connection);

    Site site_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    HostSession* session_ = nullptr;
    std::vector<std::unique_ptr<Link>> links_;
    ConnectionId nextLink_ = 1;
    int64_t nowMs_ = 0;
    int64_t nextPingMs_ = 0;
    size_t daemonDescriptors_ = 0;  // how many of the wait's descriptors are libmicrohttpd's
    std::vector<int> linkDescriptors_;  // the links' descriptors after them, by link id
};
