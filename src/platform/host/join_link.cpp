/*
 * Finds the addresses other devices can reach this machine by, builds the join link and draws it
 * as a QR code. systemRouteTable and systemAddresses ask the system; joinHosts works only on what
 * it is passed, and orders the addresses with the help of defaultRouteInterface. encodeQr fills
 * the module rows that qrHalfBlocks and qrJson then turn into terminal text or JSON.
 */
#include "platform/host/join_link.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <qrencode.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/host/protocol.h"

namespace {

constexpr int QuietZone = 4;

}  // namespace

std::string defaultRouteInterface(std::string_view routeTable) {
    std::istringstream lines{std::string(routeTable)};
    std::string line;
    std::getline(lines, line);  // the header
    std::string best;
    long bestMetric = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, mask;
        unsigned flags = 0;
        long refs = 0, use = 0, metric = 0;
        // The flags column is hexadecimal and the metric decimal, so the base is switched back
        // after the flags. A line with too few columns is skipped.
        if (!(fields >> name >> destination >> gateway >> std::hex >> flags >> std::dec >> refs >> use >> metric >> mask))
            continue;
        const bool up = (flags & 0x1) != 0;  // RTF_UP
        if (!up || destination != "00000000" || mask != "00000000") continue;
        // With metrics 600 and then 100 the second route wins; on a tie the earlier line stays.
        if (best.empty() || metric < bestMetric) {
            best = name;
            bestMetric = metric;
        }
    }
    return best;
}

// Two passes set the order: the default route's interface first, then all the others. The second
// pass meets the first one's addresses again, and `add` drops them.
std::vector<std::string> joinHosts(std::string_view routeTable, const std::vector<InterfaceAddress>& addresses) {
    std::vector<std::string> hosts;
    auto add = [&hosts](const std::string& address) {
        for (const std::string& h : hosts)
            if (h == address) return;
        hosts.push_back(address);
    };
    const std::string route = defaultRouteInterface(routeTable);
    if (!route.empty())
        for (const InterfaceAddress& a : addresses)
            if (a.name == route && !a.loopback) add(a.address);
    for (const InterfaceAddress& a : addresses)
        if (!a.loopback) add(a.address);
    if (hosts.empty()) hosts.push_back("127.0.0.1");
    return hosts;
}

std::string systemRouteTable() {
    std::ifstream in("/proc/net/route");
    if (!in) return "";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<InterfaceAddress> systemAddresses() {
    std::vector<InterfaceAddress> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN];
        const auto* address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
        found.push_back({a->ifa_name, text, (a->ifa_flags & IFF_LOOPBACK) != 0});
    }
    // The names and addresses in `found` are copies, so they outlive the list freed here.
    freeifaddrs(list);
    return found;
}

// The key goes after '#' because browsers do not send the fragment with the HTTP request.
std::string joinLink(std::string_view host, int port, std::string_view roomKey) {
    return "http://" + std::string(host) + ":" + std::to_string(port) + "/#" + std::string(roomKey);
}

std::string publicJoinLink(std::string_view url, std::string_view roomKey) {
    const size_t fragment = url.find('#');
    if (fragment != std::string_view::npos) url = url.substr(0, fragment);
    return std::string(url) + "#" + std::string(roomKey);
}

bool encodeQr(const std::string& text, QrCode& code) {
    code = QrCode{};
    // Version 0 lets the library pick the smallest size that holds the text, so the width varies
    // with its length.
    QRcode* made = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (made == nullptr) return false;
    code.size = made->width;
    for (int y = 0; y < made->width; ++y) {
        std::string row;
        // Only the lowest bit of a module's byte is its colour; the library keeps other
        // information in the rest.
        for (int x = 0; x < made->width; ++x) row += (made->data[y * made->width + x] & 1) ? '1' : '0';
        code.rows.push_back(row);
    }
    QRcode_free(made);
    return true;
}

std::string qrHalfBlocks(const QrCode& code) {
    const int side = code.size + 2 * QuietZone;
    // Takes coordinates that include the quiet zone and answers light for whatever lies outside
    // the code. A code of size 21 has side 29, so the last line asks for row 29, past the end, and
    // gets a light lower half.
    auto dark = [&code](int x, int y) {
        x -= QuietZone;
        y -= QuietZone;
        return x >= 0 && y >= 0 && x < code.size && y < code.size && code.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '1';
    };
    std::string text;
    for (int y = 0; y < side; y += 2) {
        text += "\x1b[30;107m";
        for (int x = 0; x < side; ++x) {
            const bool top = dark(x, y), bottom = dark(x, y + 1);
            text += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        text += "\x1b[0m\n";
    }
    return text;
}

std::string qrJson(const QrCode& code) {
    std::string rows = "[";
    for (size_t i = 0; i < code.rows.size(); ++i) {
        if (i > 0) rows += ',';
        rows += jsonString(code.rows[i]);
    }
    rows += ']';
    return JsonWriter().field("size", code.size).rawField("rows", rows).finish();
}
