// The host mode's room without sockets: the room key's check, the screen
// each device is sent, the seats on the virtual clock, the host's role, the
// input that reaches the game and the limits on it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/protocol.h"
#include "platform/host/room_key.h"
#include "platform/host/session.h"

namespace {

constexpr const char* Key = "0123456789abcdefABCDEF";

// What the session sent, connection by connection.
struct Sent {
    enum Kind { Text, Screen, Close } kind;
    std::string data;
    int code = 0;
};

class LogOutbox : public Outbox {
public:
    void sendText(ConnectionId c, std::string_view json) override { log[c].push_back({Sent::Text, std::string(json)}); }
    void sendScreen(ConnectionId c, std::string_view bytes) override {
        log[c].push_back({Sent::Screen, std::string(bytes)});
    }
    void close(ConnectionId c, int code, std::string_view reason) override {
        log[c].push_back({Sent::Close, std::string(reason), code});
    }
    // The texts of type `t` sent to `c`, in order.
    std::vector<std::string> texts(ConnectionId c, const std::string& t) const {
        std::vector<std::string> found;
        auto it = log.find(c);
        if (it == log.end()) return found;
        for (const Sent& s : it->second)
            if (s.kind == Sent::Text && s.data.find("{\"t\":\"" + t + "\"") == 0) found.push_back(s.data);
        return found;
    }
    std::vector<std::string> screens(ConnectionId c) const {
        std::vector<std::string> found;
        auto it = log.find(c);
        if (it == log.end()) return found;
        for (const Sent& s : it->second)
            if (s.kind == Sent::Screen) found.push_back(s.data);
        return found;
    }
    // The close code sent to `c`, 0 when it was not closed.
    int closedWith(ConnectionId c) const {
        auto it = log.find(c);
        if (it == log.end()) return 0;
        for (const Sent& s : it->second)
            if (s.kind == Sent::Close) return s.code;
        return 0;
    }
    size_t count(ConnectionId c) const {
        auto it = log.find(c);
        return it == log.end() ? 0 : it->second.size();
    }
    void clear() { log.clear(); }
    std::map<ConnectionId, std::vector<Sent>> log;
};

std::string hello(const std::string& key, const std::string& token = "") {
    return JsonWriter().field("t", "hello").field("room", key).field("token", token).finish();
}
std::string seat(int n) { return JsonWriter().field("t", "seat").field("seat", n).finish(); }
std::string typed(const std::string& bytes) { return JsonWriter().field("t", "in").field("d", bytes).finish(); }

// The value of a string field in a JSON text the host wrote (its writer
// escapes nothing a token or a name of these tests holds).
std::string stringField(const std::string& json, const std::string& name) {
    const std::string start = "\"" + name + "\":\"";
    const size_t at = json.find(start);
    if (at == std::string::npos) return "";
    const size_t from = at + start.size();
    return json.substr(from, json.find('"', from) - from);
}

Screen blankScreen() {
    Screen screen;
    for (auto& row : screen.cells)
        for (auto& cell : row) cell = Cell{' ', 0x07};
    return screen;
}

class SessionTest : public ::testing::Test {
protected:
    explicit SessionTest(bool hostIsDevice = false) : session(outbox, settings(hostIsDevice)) {}
    static SessionSettings settings(bool hostIsDevice) {
        SessionSettings s;
        s.roomKey = Key;
        s.hostIsDevice = hostIsDevice;
        s.joinLink = "http://192.0.2.1:8080/#" + std::string(Key);
        s.qrJson = "{\"size\":1,\"rows\":[\"1\"]}";
        return s;
    }
    // Opens connection `c` at `nowMs` and says hello; returns its token.
    std::string join(ConnectionId c, int64_t nowMs, const std::string& token = "") {
        session.opened(c, nowMs);
        session.received(c, hello(Key, token), nowMs);
        session.flush();
        auto welcomes = outbox.texts(c, "welcome");
        return welcomes.empty() ? "" : stringField(welcomes.back(), "token");
    }
    InputEvent take() { return session.takeInput(); }

    LogOutbox outbox;
    HostSession session;
};

class DeviceHostSessionTest : public SessionTest {
protected:
    DeviceHostSessionTest() : SessionTest(true) {}
};

TEST(RoomKey, SecretsAreRandomBase64UrlAndComparedWhole) {
    std::string a, b;
    ASSERT_TRUE(makeSecret(a));
    ASSERT_TRUE(makeSecret(b));
    EXPECT_EQ(a.size(), static_cast<size_t>(SecretCharacters));
    EXPECT_NE(a, b);
    for (char c : a) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << a;
    const unsigned char bytes[] = {0xFB, 0xFF, 0x00};
    EXPECT_EQ(base64Url(bytes, 3), "-_8A");
    struct Case {
        const char* given;
        bool matches;
    } cases[] = {
        {"0123456789abcdefABCDEF", true},
        {"0123456789abcdefABCDEf", false},   // the last character
        {"1123456789abcdefABCDEF", false},   // the first
        {"0123456789abcdefABCDE", false},    // one short
        {"0123456789abcdefABCDEFG", false},  // one long
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(secretMatches(Key, c.given), c.matches) << c.given;
    EXPECT_FALSE(secretMatches("", "")) << "no key is nobody's key";
}

// A connection gets nothing, no screen and no seats, until a hello with
// the right key; anything else first closes it.
TEST_F(SessionTest, OnlyTheRightRoomKeyIsAnswered) {
    session.present(blankScreen(), 1, 1, CursorHidden);
    struct Case {
        const char* what;
        std::string first;
        bool welcomed;
    } cases[] = {
        {"the right key", hello(Key), true},
        {"a wrong key", hello("0123456789abcdefABCDEx"), false},
        {"an empty key", hello(""), false},
        {"the key and more", hello(std::string(Key) + "x"), false},
        {"a seat first", seat(1), false},
        {"keys first", typed("h"), false},
        {"not JSON", "hello", false},
        {"the key without a type", "{\"room\":\"0123456789abcdefABCDEF\"}", false},
    };
    ConnectionId id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.opened(id, 0);
        session.received(id, c.first, 0);
        session.flush();
        if (c.welcomed) {
            EXPECT_EQ(outbox.texts(id, "welcome").size(), 1u);
            EXPECT_EQ(outbox.screens(id).size(), 1u);
            EXPECT_EQ(outbox.closedWith(id), 0);
            EXPECT_NE(session.deviceOf(id), 0);
        } else {
            EXPECT_EQ(outbox.closedWith(id), HostSession::ClosePolicy);
            EXPECT_EQ(outbox.count(id), 1u) << "the close and nothing else";
            EXPECT_EQ(session.deviceOf(id), 0);
        }
        ++id;
    }
}

TEST_F(SessionTest, AConnectionWithoutAHelloIsClosedAfterFiveSeconds) {
    session.opened(1, 1000);
    EXPECT_EQ(session.msUntilDue(1000), HostSession::HelloMs);
    session.serveDue(1000 + HostSession::HelloMs - 1);
    EXPECT_EQ(outbox.closedWith(1), 0);
    session.serveDue(1000 + HostSession::HelloMs);
    EXPECT_EQ(outbox.closedWith(1), HostSession::ClosePolicy);
    EXPECT_EQ(session.connections(), 0);
    EXPECT_EQ(session.msUntilDue(7000), -1);
}

// Each device is sent what changed since its own last frame; one that
// joins, or comes back, gets the whole screen at once.
TEST_F(SessionTest, EachDeviceGetsTheWholeScreenFirstThenOnlyWhatChanged) {
    Screen screen = blankScreen();
    screen.at(1, 1) = Cell{'A', 0x1E};
    session.present(screen, 1, 1, CursorHidden);
    const std::string annToken = join(1, 0);
    session.received(1, seat(1), 0);
    ASSERT_EQ(outbox.screens(1).size(), 1u);
    const std::string whole = outbox.screens(1)[0];
    EXPECT_EQ(whole.find(WebTerminalOpening), 0u);
    EXPECT_NE(whole.find('A'), std::string::npos);
    EXPECT_GT(whole.size(), 2000u) << "every cell of the screen";

    screen.at(40, 12) = Cell{'Q', 0x1E};
    session.present(screen, 1, 1, CursorHidden);
    ASSERT_EQ(outbox.screens(1).size(), 2u);
    const std::string change = outbox.screens(1)[1];
    EXPECT_LT(change.size(), 100u);
    EXPECT_NE(change.find("\x1b[12;40H"), std::string::npos);
    EXPECT_NE(change.find('Q'), std::string::npos);
    EXPECT_EQ(change.find('A'), std::string::npos);

    // Bob joins between two presents: the last screen at once, whole, and
    // Ann is sent nothing for it.
    join(2, 100);
    ASSERT_EQ(outbox.screens(2).size(), 1u);
    EXPECT_NE(outbox.screens(2)[0].find('Q'), std::string::npos);
    EXPECT_GT(outbox.screens(2)[0].size(), 2000u);
    EXPECT_EQ(outbox.screens(1).size(), 2u);

    // A change goes to both, the same few bytes; an unchanged screen to none.
    screen.at(80, 25) = Cell{'Z', 0x4F};
    session.present(screen, 1, 1, CursorHidden);
    session.present(screen, 1, 1, CursorHidden);
    ASSERT_EQ(outbox.screens(1).size(), 3u);
    ASSERT_EQ(outbox.screens(2).size(), 2u);
    EXPECT_EQ(outbox.screens(1)[2], outbox.screens(2)[1]);
    EXPECT_LT(outbox.screens(2)[1].size(), 100u);

    // Ann's phone drops and comes back with its token: the whole screen
    // again, Bob nothing.
    session.closed(1, 200);
    join(3, 300, annToken);
    ASSERT_EQ(outbox.screens(3).size(), 1u);
    EXPECT_GT(outbox.screens(3)[0].size(), 2000u);
    EXPECT_NE(outbox.screens(3)[0].find('Z'), std::string::npos);
    EXPECT_EQ(outbox.screens(2).size(), 2u);
    EXPECT_EQ(session.deviceOf(3), 1) << "Ann's device again";
    EXPECT_EQ(session.seatOf(1), 1);
}

// Seats: one device each; a gone device keeps its seat for 60 s on the
// clock, gets it back with its token, and after that another may take it.
TEST_F(SessionTest, ASeatIsKeptForItsDeviceForAMinute) {
    const std::string annToken = join(1, 0);
    join(2, 0);
    session.received(1, seat(2), 10);
    session.received(2, seat(2), 20);
    session.flush();
    EXPECT_EQ(session.seatOf(session.deviceOf(1)), 2);
    EXPECT_EQ(session.seatOf(session.deviceOf(2)), 0);
    ASSERT_EQ(outbox.texts(2, "notice").size(), 1u);
    EXPECT_NE(outbox.texts(2, "notice")[0].find("That seat is taken"), std::string::npos);

    session.closed(1, 1000);
    session.flush();
    const std::string seats = outbox.texts(2, "seats").back();
    EXPECT_NE(seats.find("\"device\":1,\"away\":true,\"free\":false"), std::string::npos) << seats;
    EXPECT_EQ(session.msUntilDue(1000), HostSession::KeptMs);

    session.received(2, seat(2), 1000 + HostSession::KeptMs - 1);
    EXPECT_EQ(session.seatOf(session.deviceOf(2)), 0) << "still kept";

    // Back within the minute with its token: the seat is its own.
    join(3, 1000 + HostSession::KeptMs - 1, annToken);
    ASSERT_FALSE(outbox.texts(3, "welcome").empty());
    EXPECT_NE(outbox.texts(3, "welcome")[0].find("\"seat\":2"), std::string::npos);

    // Gone again; a minute later the seat is free, and the devices are told.
    session.closed(3, 70000);
    outbox.clear();
    session.serveDue(70000 + HostSession::KeptMs);
    session.flush();
    ASSERT_EQ(outbox.texts(2, "seats").size(), 1u);
    EXPECT_NE(outbox.texts(2, "seats")[0].find("\"device\":1,\"away\":true,\"free\":true"), std::string::npos);
    EXPECT_EQ(session.msUntilDue(70000 + HostSession::KeptMs), -1) << "told once";
    session.received(2, seat(2), 70000 + HostSession::KeptMs);
    EXPECT_EQ(session.seatOf(session.deviceOf(2)), 2);

    // Ann comes back after all: a watcher now.
    join(4, 200000, annToken);
    EXPECT_EQ(session.seatOf(session.deviceOf(4)), 0);
}

// One device holds at most one seat, and watching gives it up.
TEST_F(SessionTest, ADeviceMovesBetweenSeatsAndToWatching) {
    join(1, 0);
    const int ann = session.deviceOf(1);
    session.received(1, seat(1), 0);
    session.received(1, seat(3), 0);
    EXPECT_EQ(session.seatOf(ann), 3);
    join(2, 0);
    session.received(2, seat(1), 0);
    EXPECT_EQ(session.seatOf(session.deviceOf(2)), 1) << "seat 1 was left";
    session.received(1, seat(0), 0);
    EXPECT_EQ(session.seatOf(ann), 0);
    session.received(2, seat(5), 0);
    EXPECT_EQ(session.seatOf(session.deviceOf(2)), 1) << "no seat 5";
}

// The same token twice: the newer connection has the seat, the older is
// closed with the code that tells the page not to come back by itself.
TEST_F(SessionTest, TheSameTokenAgainReplacesTheOlderConnection) {
    const std::string token = join(1, 0);
    session.received(1, seat(1), 0);
    join(2, 10, token);
    EXPECT_EQ(outbox.closedWith(1), HostSession::CloseReplaced);
    EXPECT_EQ(session.deviceOf(2), 1);
    EXPECT_EQ(session.seatOf(1), 1);
    EXPECT_EQ(session.connections(), 1);
    session.closed(1, 20);  // the server's late word of the old socket changes nothing
    EXPECT_EQ(session.deviceOf(2), 1);
}

// What reaches the game: a seated device's keys carry its player, a
// watcher's never come, and the gate decides at the take.
TEST_F(SessionTest, InputCarriesItsPlayerAndPassesTheGate) {
    join(1, 0);
    join(2, 0);
    join(3, 0);
    session.received(1, seat(1), 0);
    session.received(2, seat(2), 0);
    session.received(3, typed("w"), 0);  // a watcher
    EXPECT_FALSE(session.inputWaiting());
    InputGate annsGuess;
    annsGuess.player = 0;
    annsGuess.allowed = PlayerInput::Letters;
    session.acceptInputFrom(annsGuess);
    session.received(2, typed("b"), 1);
    EXPECT_FALSE(session.inputWaiting()) << "Bob's letter on Ann's turn";
    session.received(1, typed("\x1bOP" "a"), 2);  // F1, then a letter
    ASSERT_TRUE(session.inputWaiting());
    InputEvent event = take();
    EXPECT_EQ(event.kind, InputEvent::Key);
    EXPECT_EQ(event.code, 'a');
    EXPECT_EQ(event.player, 0);
    EXPECT_EQ(take().kind, InputEvent::None) << "Bob's b and Ann's F1 were dropped";
    // A click on the letters row, as xterm.js reports it.
    annsGuess.letterClicks = {3, 15, 65};
    session.acceptInputFrom(annsGuess);
    session.received(1, typed("\x1b[<0;17;3M\x1b[<0;17;3m"), 3);
    event = take();
    EXPECT_EQ(event.kind, InputEvent::MousePress);
    EXPECT_EQ(event.column, 17);
    EXPECT_EQ(event.row, 3);
    // A lone Escape in a message is Escape, decided at once.
    InputGate bobsName;
    bobsName.player = 1;
    bobsName.allowed = PlayerInput::Everything;
    session.acceptInputFrom(bobsName);
    session.received(2, typed("\x1b"), 4);
    event = take();
    EXPECT_EQ(event.code, 27);
    EXPECT_EQ(event.player, 1);
}

TEST_F(SessionTest, ADevicesKeysAreLimitedToThirtyASecond) {
    join(1, 0);
    session.received(1, seat(1), 0);
    InputGate anything;
    anything.player = 0;
    anything.allowed = PlayerInput::Everything;
    session.acceptInputFrom(anything);
    session.received(1, typed(std::string(40, 'x')), 1000);  // one message of 40 keys
    int taken = 0;
    while (take().kind != InputEvent::None) ++taken;
    EXPECT_EQ(taken, HostSession::KeysPerSecond);
    session.received(1, typed("y"), 1999);
    EXPECT_EQ(take().kind, InputEvent::None) << "still within the second";
    session.received(1, typed("z"), 2000);
    EXPECT_EQ(take().code, 'z');
}

TEST_F(SessionTest, ADevicesMessagesAreLimitedToSixtyASecond) {
    join(1, 0);
    const int ann = session.deviceOf(1);
    // Sixty messages in the window, the first of them the hello: the 60th
    // seat message is the one too many.
    for (int i = 1; i <= HostSession::MessagesPerSecond; ++i) session.received(1, seat(1 + i % 2), 10);
    EXPECT_EQ(session.seatOf(ann), 2) << "the 59 seat messages counted: 1 2 1 ... 2";
    session.received(1, seat(4), 999);
    EXPECT_EQ(session.seatOf(ann), 2);
    session.received(1, seat(4), 1010);
    EXPECT_EQ(session.seatOf(ann), 4);
}

TEST(RateWindowRule, AtMostTheLimitInAnyWindow) {
    RateWindow window(3, 1000);
    EXPECT_TRUE(window.allow(0));
    EXPECT_TRUE(window.allow(400));
    EXPECT_TRUE(window.allow(900));
    EXPECT_FALSE(window.allow(999));
    EXPECT_TRUE(window.allow(1000));   // the first left the window
    EXPECT_FALSE(window.allow(1399));
    EXPECT_TRUE(window.allow(1400));
    EXPECT_TRUE(window.allow(1900));
    EXPECT_FALSE(window.allow(1950));
}

// The state the devices are shown: whose keys count, and the pause; the
// seats with the table's names; each once per flush.
TEST_F(SessionTest, TheDevicesAreToldTheTurnThePauseAndThePlayers) {
    join(1, 0);
    outbox.clear();
    InputGate bobsGuess;
    bobsGuess.player = 1;
    bobsGuess.allowed = PlayerInput::Letters;
    session.acceptInputFrom(bobsGuess);
    session.setPaused(true);
    session.inputExpected(InputKind::Text);
    PlayersShown players;
    players.count = 2;
    players.current = 1;
    players.names[0] = "Ann";
    players.names[1] = std::string("Bj\x94rn", 5);  // o with diaeresis in code page 437
    session.playersChanged(players);
    session.flush();
    session.flush();
    ASSERT_EQ(outbox.texts(1, "state").size(), 1u);
    EXPECT_EQ(outbox.texts(1, "state")[0],
              "{\"t\":\"state\",\"paused\":true,\"turn\":2,\"allow\":\"letters\",\"expect\":\"text\"}");
    ASSERT_EQ(outbox.texts(1, "seats").size(), 1u);
    const std::string seats = outbox.texts(1, "seats")[0];
    EXPECT_NE(seats.find("\"players\":2,\"current\":2"), std::string::npos) << seats;
    EXPECT_NE(seats.find("\"name\":\"Ann\""), std::string::npos);
    EXPECT_NE(seats.find("\"name\":\"Bj\xc3\xb6rn\""), std::string::npos) << seats;
    EXPECT_NE(seats.find("\"name\":\"\",\"device\":0,\"away\":false,\"free\":true"), std::string::npos);
}

TEST_F(SessionTest, CaptionsGoToEveryDevice) {
    join(1, 0);
    join(2, 0);
    session.opened(3, 0);  // not welcomed
    session.caption(std::string("No \x8e", 4));  // A with diaeresis in code page 437
    for (ConnectionId c : {1, 2}) {
        ASSERT_EQ(outbox.texts(c, "caption").size(), 1u);
        EXPECT_EQ(outbox.texts(c, "caption")[0], "{\"t\":\"caption\",\"text\":\"No \xc3\x84\"}");
    }
    EXPECT_EQ(outbox.count(3), 0u);
}

TEST_F(SessionTest, TonesGoOnlyToDevicesThatTurnedThemOn) {
    join(1, 0);
    join(2, 0);
    session.received(2, JsonWriter().field("t", "tones").field("on", true).finish(), 0);
    session.toneOn(440, ToneKind::Signal);
    session.toneOff();
    session.bell();
    EXPECT_TRUE(outbox.texts(1, "tone").empty());
    EXPECT_TRUE(outbox.texts(1, "bell").empty());
    const auto tones = outbox.texts(2, "tone");
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0], "{\"t\":\"tone\",\"hz\":440,\"tick\":false}");
    EXPECT_EQ(tones[1], "{\"t\":\"tone\",\"hz\":0}");
    EXPECT_EQ(outbox.texts(2, "bell").size(), 1u);
}

TEST_F(SessionTest, TheEndReachesEveryDeviceAndClosesIt) {
    join(1, 0);
    join(2, 0);
    session.opened(3, 0);  // no hello yet: closed without a word
    session.end(0, "Ann wins");
    for (ConnectionId c : {1, 2}) {
        ASSERT_EQ(outbox.texts(c, "end").size(), 1u);
        EXPECT_EQ(outbox.texts(c, "end")[0], "{\"t\":\"end\",\"status\":0,\"text\":\"Ann wins\"}");
        EXPECT_EQ(outbox.closedWith(c), HostSession::CloseEnded);
    }
    EXPECT_TRUE(outbox.texts(3, "end").empty());
    EXPECT_EQ(outbox.closedWith(3), HostSession::CloseEnded);
    EXPECT_EQ(session.connections(), 0);
}

// Without a terminal the first device is the host: its keys are the
// host's, it is sent the link, and it can hand the role on.
TEST_F(DeviceHostSessionTest, TheFirstDeviceIsTheHostAndCanHandTheRoleOn) {
    join(1, 0);
    join(2, 10);
    EXPECT_EQ(session.hostDevice(), session.deviceOf(1));
    ASSERT_EQ(outbox.texts(1, "link").size(), 1u);
    EXPECT_NE(outbox.texts(1, "link")[0].find("\"qr\":{\"size\":1"), std::string::npos);
    EXPECT_TRUE(outbox.texts(2, "link").empty());
    EXPECT_NE(outbox.texts(1, "welcome")[0].find("\"host\":true"), std::string::npos);

    session.received(1, typed("\x1bOQ"), 20);  // F2, not seated: the host's
    InputEvent event = take();
    EXPECT_EQ(event.kind, InputEvent::Key);
    EXPECT_EQ(event.code, 0);
    EXPECT_EQ(event.player, HostPlayer);

    session.received(2, JsonWriter().field("t", "host").field("to", 2).finish(), 30);
    EXPECT_EQ(session.hostDevice(), 1) << "only the host hands it on";
    session.received(1, JsonWriter().field("t", "host").field("to", 2).finish(), 40);
    EXPECT_EQ(session.hostDevice(), 2);
    EXPECT_EQ(outbox.texts(2, "link").size(), 1u);
}

// A host's device that is gone keeps the role for a minute, then it passes
// to the device connected longest.
TEST_F(DeviceHostSessionTest, AGoneHostsRolePassesOnAfterAMinute) {
    const std::string token = join(1, 0);
    join(2, 10);
    join(3, 20);
    session.closed(1, 1000);
    session.serveDue(1000 + HostSession::KeptMs - 1);
    EXPECT_EQ(session.hostDevice(), 1);
    EXPECT_EQ(session.msUntilDue(1000 + HostSession::KeptMs - 1), 1);
    session.serveDue(1000 + HostSession::KeptMs);
    EXPECT_EQ(session.hostDevice(), session.deviceOf(2));
    EXPECT_EQ(outbox.texts(2, "link").size(), 1u);
    join(4, 100000, token);
    EXPECT_NE(session.hostDevice(), session.deviceOf(4)) << "back too late";
}

TEST_F(DeviceHostSessionTest, TheHostsDeviceBackInTimeIsTheHostAgain) {
    const std::string token = join(1, 0);
    join(2, 10);
    session.closed(1, 1000);
    join(3, 30000, token);
    EXPECT_EQ(session.hostDevice(), session.deviceOf(3));
    EXPECT_EQ(outbox.texts(3, "link").size(), 1u);
}

}  // namespace
