// The host mode's parts around the session: its switches, the join link's
// addresses and QR code, the page's files and their types, and the
// WebSocket frames over a stream in memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/frames.h"
#include "platform/host/host_options.h"
#include "platform/host/join_link.h"
#include "platform/host/site.h"

namespace {

// A folder of files for a test, removed afterwards.
class FilesFolder {
public:
    // mkdtemp puts the unique name in place of the six X's, so the pattern has to be a writable
    // array and not a string literal. If it fails, path_ stays empty.
    FilesFolder() {
        char pattern[] = "/tmp/tavrinel-site-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    ~FilesFolder() {
        // The overload that takes an error code reports a failed removal instead of throwing. An
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    void write(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = std::filesystem::path(path_) / name;
        // A name may hold a folder, as "xterm/xterm.js" does, and ofstream creates no folders
        // itself. The stream on the next line is a temporary, closed at the end of its statement,
        // so the text is on disk when write returns.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs takeHostOptions over a table of command lines. Where it succeeds, the host switches with
// their values are gone from the arguments, the rest keeps its order, and the options hold what
// was read: "--host 8080 animals -d" leaves "animals -d" and port 8080. The ports 0 and 65535 are
// accepted, 65536 is not.
TEST(HostOptions, TheSwitchesAreTakenOutOfTheCommandLine) {
    struct Case {
        std::vector<std::string> given;
        bool ok;
        std::vector<std::string> left;
        bool host;
        std::string address;
        int port;
        bool noTerminal;
        std::string publicUrl;
        // Only a part of the expected message, looked for inside the whole one. It is empty for
        // the lines that are accepted.
        std::string problem;
    } cases[] = {
        {{"tavrinel", "-2"}, true, {"tavrinel", "-2"}, false, "", 0, false, "", ""},
        {{"tavrinel", "--host", "8080", "animals", "-d"}, true, {"tavrinel", "animals", "-d"}, true, "", 8080, false,
         "", ""},
        {{"tavrinel", "-c", "--host=127.0.0.1:0"}, true, {"tavrinel", "-c"}, true, "127.0.0.1", 0, false, "", ""},
        {{"tavrinel", "--host", "0.0.0.0:65535", "--no-terminal"}, true, {"tavrinel"}, true, "0.0.0.0", 65535, true,
         "", ""},
        {{"tavrinel", "--host", "80", "--public-url", "https://game.example/tav/"}, true, {"tavrinel"}, true, "", 80,
         false, "https://game.example/tav/", ""},
        {{"tavrinel", "--host"}, false, {}, false, "", 0, false, "", "--host needs a value"},
        {{"tavrinel", "--host", "65536"}, false, {}, false, "", 0, false, "", "the port must be"},
        {{"tavrinel", "--host", "80a"}, false, {}, false, "", 0, false, "", "the port must be"},
        {{"tavrinel", "--host", "-1"}, false, {}, false, "", 0, false, "", "the port must be"},
        {{"tavrinel", "--host", "host.example:80"}, false, {}, false, "", 0, false, "", "IPv4 address"},
        {{"tavrinel", "--host", "127.0.0.1:"}, false, {}, false, "", 0, false, "", "the port must be"},
        {{"tavrinel", "--no-terminal"}, false, {}, false, "", 0, false, "", "--no-terminal needs --host"},
        {{"tavrinel", "--public-url", "http://x/"}, false, {}, false, "", 0, false, "", "--public-url needs --host"},
        {{"tavrinel", "--host", "1", "--public-url", "ftp://x/"}, false, {}, false, "", 0, false, "", "http://"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.given) shown += a + " ";
        SCOPED_TRACE(shown);
        // takeHostOptions removes what it takes from the vector it is given, so it works on a copy
        // and the table stays as it was.
        std::vector<std::string> arguments = c.given;
        HostOptions options;
        std::string problem;
        ASSERT_EQ(takeHostOptions(arguments, options, problem), c.ok) << problem;
        // After a refusal only the message is checked. The arguments left and the option fields in
        // such a row are fillers and promise nothing.
        if (!c.ok) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            continue;
        }
        EXPECT_EQ(arguments, c.left);
        EXPECT_EQ(options.host, c.host);
        EXPECT_EQ(options.address, c.address);
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.noTerminal, c.noTerminal);
        EXPECT_EQ(options.publicUrl, c.publicUrl);
    }
    // The empty address is what a bare port gives, and it means the same as four zeros: listen
    // everywhere.
    EXPECT_TRUE(everyInterface(""));
    EXPECT_TRUE(everyInterface("0.0.0.0"));
    EXPECT_FALSE(everyInterface("127.0.0.1"));
}

// The column names of Linux's /proc/net/route. Addresses there are hexadecimal with the bytes
// reversed on a little-endian machine, so the network 172.17 appears as 000011AC. A default route
// has a destination of zeros; in the flags, 1 means up and 2 means through a gateway.
constexpr const char* RouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// defaultRouteInterface picks the interface from the route table, and joinHosts moves that
// interface's address to the front. The others follow in the order they were listed: with wlan0 as
// the default, its address comes first, then docker0's, then eth0's. With no usable default route
// the listed order stands.
TEST(JoinLink, TheDefaultRoutesInterfaceComesFirst) {
    // The flag marks the loopback address. It is listed first here so that the expected lists show
    // it being left out, not merely sorted to the end.
    const std::vector<InterfaceAddress> addresses = {
        {"lo", "127.0.0.1", true},
        {"docker0", "172.17.0.1", false},
        {"wlan0", "192.168.1.20", false},
        {"eth0", "10.0.0.5", false},
    };
    struct Case {
        const char* what;
        std::string table;
        std::string route;
        std::vector<std::string> hosts;
    } cases[] = {
        {"the default route on wlan0",
         std::string(RouteHeader) + "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n" +
             "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n" +
             "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n",
         "wlan0", {"192.168.1.20", "172.17.0.1", "10.0.0.5"}},
        {"two default routes: the lower metric",
         std::string(RouteHeader) + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n" +
             "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "eth0", {"10.0.0.5", "172.17.0.1", "192.168.1.20"}},
        {"a default route that is down",
         std::string(RouteHeader) + "eth0\t00000000\t0100000A\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", "",
         {"172.17.0.1", "192.168.1.20", "10.0.0.5"}},
        {"no table", "", "", {"172.17.0.1", "192.168.1.20", "10.0.0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(defaultRouteInterface(c.table), c.route);
        EXPECT_EQ(joinHosts(c.table, addresses), c.hosts);
    }
    // With nothing but loopback to offer, that address is given after all, so the list is not
    // empty.
    EXPECT_EQ(joinHosts("", {{"lo", "127.0.0.1", true}}), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(joinLink("192.168.1.20", 8080, "KEY"), "http://192.168.1.20:8080/#KEY");
    EXPECT_EQ(publicJoinLink("https://game.example/tav/", "KEY"), "https://game.example/tav/#KEY");
    // A fragment already in the public address is replaced by the key, not extended: "#old"
    // becomes "#KEY".
    EXPECT_EQ(publicJoinLink("https://game.example/#old", "KEY"), "https://game.example/#KEY");
}

TEST(JoinLink, TheQrCodeIsSquareWithItsFinderPatterns) {
    QrCode code;
    ASSERT_TRUE(encodeQr("http://192.168.1.20:8080/#0123456789abcdefABCDEF", code));
    // 21 modules is the side of version 1, the smallest QR code. The checks here that stop the
    // test protect the indexing below, which would run out of bounds on a short code.
    ASSERT_GE(code.size, 21);
    EXPECT_EQ((code.size - 17) % 4, 0) << "a QR code's side is 17 + 4 x its version";
    ASSERT_EQ(code.rows.size(), static_cast<size_t>(code.size));
    for (const std::string& row : code.rows) EXPECT_EQ(row.size(), static_cast<size_t>(code.size));
    // The finder pattern at each of three corners: a dark ring of 7, a light
    // ring, a dark 3x3 core.
    const std::vector<std::string> finder = {"1111111", "1000001", "1011101", "1011101",
                                             "1011101", "1000001", "1111111"};
    // x0 is a column and y0 a row: top left, top right and bottom left. The fourth corner has no
    // finder pattern, which is how a reader tells which way up the code is.
    for (auto [x0, y0] : {std::pair{0, 0}, std::pair{code.size - 7, 0}, std::pair{0, code.size - 7}})
        for (int y = 0; y < 7; ++y)
            EXPECT_EQ(code.rows[static_cast<size_t>(y0 + y)].substr(static_cast<size_t>(x0), 7),
                      finder[static_cast<size_t>(y)])
                << "corner " << x0 << "," << y0;
}

TEST(JoinLink, TheQrCodeIsDrawnInHalfBlocksOnWhiteWithAQuietZone) {
    // A made-up code of 3x3 modules: each line holds two rows of modules.
    QrCode code;
    // No real QR code is this small, but the drawing takes any square of modules, and nine can be
    // checked by eye. With four quiet rows above and four below there are 11 rows, which makes
    // five full lines and a half one.
    code.size = 3;
    code.rows = {"101", "011", "110"};
    const std::string drawn = qrHalfBlocks(code);
    std::vector<std::string> lines;
    size_t from = 0;
    // Collects only what a line feed ends, so a last line without one would be missing and the
    // count below would fail.
    for (size_t at; (at = drawn.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(drawn.substr(from, at - from));
    ASSERT_EQ(lines.size(), 6u) << "3 rows and 8 of the quiet zone, two a line, the last row alone";
    // Black on bright white, then a reset. Dark modules are drawn in the text colour and light
    // ones are left as background, so the code keeps its contrast on a dark terminal.
    const std::string on = "\x1b[30;107m", off = "\x1b[0m";
    const std::string blank4 = "    ";
    // Every line sets and resets its own colours, so the white does not run on past the quiet
    // zone. The middle has one character a column: the upper half block where only the upper
    // module is dark, the lower half where only the lower is, the full block for both and a space
    // for neither.
    auto line = [&](const std::string& middle) { return on + blank4 + middle + blank4 + off; };
    const std::string quiet = line("   ");
    EXPECT_EQ(lines[0], quiet);
    EXPECT_EQ(lines[1], quiet);
    // Rows 4 and 5 of the drawing are the code's rows 0 and 1: "101" over "011".
    EXPECT_EQ(lines[2], line("\u2580\u2584\u2588"));
    // Row 6 is the code's row 2, "110", over a light row of the quiet zone.
    EXPECT_EQ(lines[3], line("\u2580\u2580 "));
    EXPECT_EQ(lines[4], quiet);
    EXPECT_EQ(lines[5], quiet);
    // The JSON holds the bare modules; the quiet zone belongs to the drawing only.
    EXPECT_EQ(qrJson(code), R"({"size":3,"rows":["101","011","110"]})");
}

TEST(HostSite, TheFixedListIsServedWithItsTypes) {
    const std::vector<std::string> names = siteFileNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), RootPage);
    EXPECT_NE(std::find(names.begin(), names.end(), "xterm/xterm.js"), names.end());
    // The type follows from the ending after a dot. "js" has no dot, so it gets the general type,
    // as does an ending that is not known.
    struct Case {
        const char* name;
        const char* type;
    } types[] = {
        {"remote.html", "text/html; charset=utf-8"}, {"a/b.js", "text/javascript; charset=utf-8"},
        {"page.css", "text/css; charset=utf-8"},     {"icon.svg", "image/svg+xml"},
        {"x.wasm", "application/octet-stream"},      {"js", "application/octet-stream"},
    };
    for (const Case& c : types) EXPECT_EQ(contentType(c.name), c.type) << c.name;
    // The site is found from the program's own path: its folder is swapped for share/tavrinel/site
    // beside it, so "/usr/games" leads to "/usr/share".
    EXPECT_EQ(siteFolderFor("/usr/games/tavrinel"), "/usr/share/tavrinel/site");
    EXPECT_EQ(siteFolderFor("/home/a/build/src/tavrinel"), "/home/a/build/share/tavrinel/site");

    // Read from a folder holding the list; "/" is the remote page, and a
    // path off the list is nothing, the folder's other files included.
    FilesFolder dir;
    // Each body carries its own name, so a lookup that returned the wrong file would show.
    for (const std::string& name : names) dir.write(name, "<" + name + ">");
    dir.write("secret.txt", "no");
    Site site;
    std::string reason;
    ASSERT_TRUE(loadSite(dir.path(), site, reason)) << reason;
    ASSERT_NE(site.find("/"), nullptr);
    EXPECT_EQ(site.find("/")->body, "<remote.html>");
    ASSERT_NE(site.find("/xterm/xterm.js"), nullptr);
    EXPECT_EQ(site.find("/xterm/xterm.js")->type, "text/javascript; charset=utf-8");
    // Paths are matched as they stand: no dots are resolved, no double slash is merged, no case is
    // folded and the leading slash is required.
    for (const char* path : {"/secret.txt", "", "remote.html", "/../remote.html", "/xterm/../remote.html", "//remote.html",
                             "/REMOTE.HTML"})
        EXPECT_EQ(site.find(path), nullptr) << path;

    // A folder that lacks one of them is refused, naming it.
    FilesFolder partial;
    // With only the first name present, names[1] is the first one missing and so the one the
    // reason must give.
    partial.write(RootPage, "x");
    EXPECT_FALSE(loadSite(partial.path(), site, reason));
    EXPECT_NE(reason.find(names[1]), std::string::npos) << reason;
    // The same site was filled by the successful load above, so this also shows that a refused
    // load keeps no old files.
    EXPECT_TRUE(site.files.empty());
}

// A stream in memory: what the device sent, and what the host wrote.
class MemoryStream : public ByteStream {
public:
    // Behaves like a non-blocking socket: what is waiting is handed out first, then 0 if the
    // stream has ended, or -1 with EAGAIN if there is merely nothing yet. A test may therefore set
    // ended while input is still unread.
    ssize_t read(uint8_t* buffer, size_t size) override {
        if (input.empty()) {
            if (ended) return 0;
            errno = EAGAIN;
            return -1;
        }
        const size_t n = std::min(size, input.size());
        std::copy(input.begin(), input.begin() + static_cast<long>(n), buffer);
        input.erase(0, n);
        return static_cast<ssize_t>(n);
    }
    // Takes all the bytes or, while stalled, none; it does not write a part.
    ssize_t write(const uint8_t* bytes, size_t size, bool) override {
        if (stalled) {
            errno = EAGAIN;
            return -1;
        }
        output.append(reinterpret_cast<const char*>(bytes), size);
        return static_cast<ssize_t>(size);
    }
    std::string input, output;
    bool ended = false, stalled = false;
};

// A frame as a client sends it: masked (with a mask of zeros, so that the
// payload reads as it is), or unmasked where a test breaks the rule.
std::string clientFrame(uint8_t opcode, const std::string& payload, bool fin = true, bool masked = true) {
    std::string frame;
    frame += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const uint8_t mask = masked ? 0x80 : 0;
    // The three length forms of a WebSocket frame: below 126 in the byte itself, then 126 with two
    // bytes, then 127 with eight, high byte first. A payload of 4097 bytes is sent as 126, 0x10,
    // 0x01.
    if (payload.size() < 126) {
        frame += static_cast<char>(mask | payload.size());
    } else if (payload.size() < 65536) {
        frame += static_cast<char>(mask | 126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xFF);
    } else {
        frame += static_cast<char>(mask | 127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((payload.size() >> shift) & 0xFF);
    }
    // The payload is XORed with the mask, and zeros leave it unchanged.
    if (masked) frame += std::string(4, '\0');
    return frame + payload;
}

// The order of the members matters: frames works on stream and its callback fills messages, so
// both must be built before it and outlive it. The callback holds this, so a fixture must not be
// copied or moved. Messages above 4096 bytes are too large.
struct FramesFixture {
    MemoryStream stream;
    std::vector<std::pair<bool, std::string>> messages;
    WebSocketFrames frames{stream, 4096, [this](bool text, std::string_view m) { messages.emplace_back(text, m); }};
};

TEST(HostFrames, MessagesArriveWholeAndPingsAreAnswered) {
    FramesFixture f;
    // The ping sits between the two halves of "world": a control frame may come in the middle of a
    // fragmented message and must not disturb it. That makes five frames but three messages.
    f.stream.input = clientFrame(0x1, "hello") + clientFrame(0x1, "wo", false) + clientFrame(0x9, "p") +
                     clientFrame(0x0, "rld") + clientFrame(0x2, std::string("\x00\x01", 2));
    ASSERT_TRUE(f.frames.receive(1 << 16));
    ASSERT_EQ(f.messages.size(), 3u);
    EXPECT_EQ(f.messages[0], std::make_pair(true, std::string("hello")));
    EXPECT_EQ(f.messages[1], std::make_pair(true, std::string("world"))) << "a fragmented message, whole";
    EXPECT_EQ(f.messages[2], std::make_pair(false, std::string("\x00\x01", 2)));
    EXPECT_EQ(f.frames.framesReceived(), 5u);
    ASSERT_TRUE(f.frames.send());
    // 0x8a is the final bit with opcode 0xA, a pong, and 0x01 is the length without a mask bit.
    // The ping's payload comes back unchanged. Receiving only queues the answer; send writes it.
    EXPECT_EQ(f.stream.output, std::string("\x8a\x01p", 3)) << "the pong, unmasked from the server";
}

TEST(HostFrames, AMessageTooLargeClosesWith1009) {
    FramesFixture f;
    // One byte over the fixture's limit.
    f.stream.input = clientFrame(0x1, std::string(4097, 'x'));
    f.frames.receive(1 << 16);
    EXPECT_TRUE(f.messages.empty());
    f.frames.send();
    ASSERT_GE(f.stream.output.size(), 4u);
    EXPECT_EQ(static_cast<uint8_t>(f.stream.output[0]), 0x88) << "a close frame";
    // The close code follows the two header bytes, high byte first: 0x03 and 0xF1 are 3 x 256 +
    // 241 = 1009.
    EXPECT_EQ(static_cast<uint8_t>(f.stream.output[2]) << 8 | static_cast<uint8_t>(f.stream.output[3]), 1009);
    EXPECT_FALSE(f.frames.wantsRead());
}

// The raw byte strings are given with their lengths, since they hold zeros that would otherwise
// end them. 0xc1 is a final text frame with one reserved bit set. In the last case 0xff means
// masked with an eight-byte length, whose top bit the protocol requires to be clear.
TEST(HostFrames, BrokenFramesEndTheConnection) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"unmasked", clientFrame(0x1, "hi", true, false)},
        {"a reserved opcode", clientFrame(0x3, "hi")},
        {"a reserved bit", std::string("\xc1\x82\0\0\0\0hi", 8)},
        {"a fragmented ping", clientFrame(0x9, "p", false)},
        {"a continuation without a start", clientFrame(0x0, "hi")},
        {"a length of 2^63", std::string("\x81\xff\x80\0\0\0\0\0\0\0\0\0\0\0", 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramesFixture f;
        // A valid frame follows the broken one. It must not be delivered, because after a protocol
        // error the rest of the stream cannot be relied on.
        f.stream.input = c.bytes + clientFrame(0x1, "after");
        f.frames.receive(1 << 16);
        f.frames.send();
        EXPECT_TRUE(f.messages.empty());
        EXPECT_FALSE(f.frames.wantsRead()) << "nothing more is read";
    }
}

TEST(HostFrames, TheReadStopsAtItsBudgetAndTheEndOfTheStreamEndsIt) {
    FramesFixture f;
    for (int i = 0; i < 100; ++i) f.stream.input += clientFrame(0x1, "0123456789");
    // Two header bytes, four of mask and ten of payload. The budget covers ten such frames, and
    // the checks allow the tenth to be still incomplete.
    ASSERT_TRUE(f.frames.receive(160));  // 16 bytes a frame
    EXPECT_LE(f.messages.size(), 10u);
    EXPECT_GE(f.messages.size(), 9u);
    // The second call goes on where the first stopped, so no frame is lost or delivered twice at
    // the boundary.
    ASSERT_TRUE(f.frames.receive(1 << 16));
    EXPECT_EQ(f.messages.size(), 100u);
    // Set only now that the input is used up, so the next read returns 0 and receive reports the
    // end.
    f.stream.ended = true;
    EXPECT_FALSE(f.frames.receive(1 << 16));
    EXPECT_TRUE(f.frames.ended());
}

TEST(HostFrames, WhatIsQueuedWaitsForTheStreamAndIsCounted) {
    FramesFixture f;
    f.stream.stalled = true;
    f.frames.queueText("abc");
    f.frames.queueBinary(std::string(1000, 'x'));
    // A stream that takes nothing for now is not a failure: send still succeeds and the bytes stay
    // queued.
    EXPECT_TRUE(f.frames.send());
    EXPECT_TRUE(f.frames.wantsWrite());
    // A lower bound, because the other message and the frame headers may be counted too.
    EXPECT_GE(f.frames.queuedBytes(), 1000u);
    f.stream.stalled = false;
    EXPECT_TRUE(f.frames.send());
    EXPECT_FALSE(f.frames.wantsWrite());
    EXPECT_EQ(f.frames.queuedBytes(), 0u);
    // The literal is split because "\x03abc" would be read as one long hexadecimal escape.
    EXPECT_EQ(f.stream.output.substr(0, 5), "\x81\x03" "abc");
    f.frames.queueClose(1001, "The game has ended");
    f.frames.send();
    EXPECT_TRUE(f.frames.closeSent());
    // The close frame must be the last one sent, so text queued after it is dropped.
    f.frames.queueText("late");
    f.frames.send();
    EXPECT_EQ(f.stream.output.find("late"), std::string::npos) << "nothing after the close";
}

}  // namespace
