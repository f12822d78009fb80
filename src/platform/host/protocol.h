#pragma once
// The messages between the host and the remote page (docs/architecture.md,
// "The WebSocket protocol"): what a device sends, read from one text frame,
// and the JSON the host writes. The reader takes one flat JSON object of at
// most MaxMessageBytes (strings, integers, true, false and null as values;
// no nested object or array) and never trusts a length, an escape or a
// number it has not checked.

#include <cstdint>
#include <string>
#include <string_view>

// The largest message a device may send, in bytes.
constexpr size_t MaxMessageBytes = 4096;

enum class DeviceMessageType : uint8_t {
    Unknown,  // a JSON object that is no message the host knows, or lacks a field
    Hello,    // "room" and "token" (strings; the token may be missing)
    Seat,     // "seat": 0 (watch) to 4
    Input,    // "d": the bytes the terminal or the pad sent, as UTF-8
    Tones,    // "on": true or false
    Host,     // "to": the device to hand the host's role to, 1 or more
};

struct DeviceMessage {
    DeviceMessageType type = DeviceMessageType::Unknown;
    std::string room;
    std::string token;
    int seat = 0;
    std::string input;
    bool on = false;
    int to = 0;
};

// Reads `text` into `message`. False when it is not one flat JSON object
// (or is too long): then nothing of it counts. True with type Unknown for an
// object the host does not know.
bool readDeviceMessage(std::string_view text, DeviceMessage& message);

// One JSON object, written field by field in the order given.
class JsonWriter {
public:
    JsonWriter& field(std::string_view name, std::string_view text);  // a string, escaped
    JsonWriter& field(std::string_view name, const char* text) { return field(name, std::string_view(text)); }
    JsonWriter& field(std::string_view name, int number);
    JsonWriter& field(std::string_view name, bool value);
    // A value already written as JSON (an array or an object).
    JsonWriter& rawField(std::string_view name, std::string_view json);
    // The object's text; the writer starts again empty.
    std::string finish();

private:
    void name(std::string_view name);
    std::string text_;
};

// `text` as a JSON string, quotes included: quote, backslash and control
// characters escaped, the rest (UTF-8) as it is.
std::string jsonString(std::string_view text);
