#pragma once
// The join link the host prints and shows: http://HOST:PORT/#ROOMKEY, with
// HOST the address of the interface the default route leaves by (the one
// the players' phones most likely share), the machine's other addresses
// listed below it, and the link as a QR code.

#include <string>
#include <string_view>
#include <vector>

struct InterfaceAddress {
    std::string name;     // the interface: "eth0", "wlan0", "lo"
    std::string address;  // IPv4, dotted
    bool loopback = false;
};

// The interface of the default route in the text of /proc/net/route (the
// one of lowest metric that is up), "" when there is none.
std::string defaultRouteInterface(std::string_view routeTable);

// The hosts a link may name, best first: the default route's interface's
// address, then every other address that is not loopback; 127.0.0.1 when
// the machine has no other.
std::vector<std::string> joinHosts(std::string_view routeTable, const std::vector<InterfaceAddress>& addresses);

// This machine's: /proc/net/route ("" when it cannot be read) and the IPv4
// addresses of its interfaces (getifaddrs).
std::string systemRouteTable();
std::vector<InterfaceAddress> systemAddresses();

std::string joinLink(std::string_view host, int port, std::string_view roomKey);
// A link given with --public-url: the URL without its fragment, then the key.
std::string publicJoinLink(std::string_view url, std::string_view roomKey);

// A QR code's modules: `size` rows of `size` characters, '1' dark, '0'
// light, without the quiet zone.
struct QrCode {
    int size = 0;
    std::vector<std::string> rows;
};

// The QR code of `text` (error correction level M), from libqrencode.
// False when it cannot be made (a text too long).
bool encodeQr(const std::string& text, QrCode& code);

// The code drawn for a UTF-8 terminal: two module rows a line in half
// blocks, dark modules in black on an explicit bright white background, a
// quiet zone of 4 light modules all round; each line ends with the
// attributes reset.
std::string qrHalfBlocks(const QrCode& code);

// {"size":N,"rows":[...]} for the host's device.
std::string qrJson(const QrCode& code);
