/*
 * Parses the JSON a device sends and writes the JSON the host sends. readDeviceMessage limits the
 * size and runs a Reader over the text; Reader::object collects the known fields, and only when
 * the whole text has parsed does interpret check them against the message type. Bad syntax
 * therefore gives false, while a sound object with a missing or wrong field gives true and type
 * Unknown. JsonWriter and jsonString are the writing half and share no state with the reader.
 */
#include "platform/host/protocol.h"

#include <cstdio>

#include "platform/utf8.h"

namespace {

// One value of the object, as the reader found it.
struct Value {
    enum Kind : uint8_t { String, Integer, OtherNumber, True, False, Null } kind = Null;
    std::string text;  // String: its bytes, unescaped
    int64_t integer = 0;
};

// A single forward pass over a view, so the text must outlive the reader. `at_` never passes the
// end of the text, which the subtraction in hexDigits and the substr in word rely on. A method
// that fails may leave `at_` in the middle of a token, so object gives up at the first failure.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool object(DeviceMessage& message);

private:
    bool more() const { return at_ < text_.size(); }
    // Call only after more() has said true; there is no bounds check here.
    char peek() const { return text_[at_]; }
    void skipBlanks() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }
    // Skips blanks before the character but none after it, so a string's leading blanks survive
    // when take has consumed the opening quote.
    bool take(char c) {
        skipBlanks();
        if (!more() || peek() != c) return false;
        ++at_;
        return true;
    }
    // Does not look at what follows the word: "truex" passes here and fails in object, which then
    // finds neither a comma nor a brace.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    bool hexDigits(uint32_t& value);
    bool string(std::string& out);
    bool number(Value& value);
    bool value(Value& value);

    std::string_view text_;
    size_t at_ = 0;
};

bool Reader::hexDigits(uint32_t& value) {
    if (text_.size() - at_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = text_[at_++];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        // Each digit shifts the earlier ones up four bits: "00e9" becomes 0xE9.
        value = value << 4 | digit;
    }
    return true;
}

// A string after its opening quote has been taken. Bytes pass as they are
// (what is not UTF-8 the key decoder skips); escapes are decoded, a
// surrogate only as half of a pair.
bool Reader::string(std::string& out) {
    for (;;) {
        if (!more()) return false;
        const char c = text_[at_++];
        if (c == '"') return true;
        // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
        // UTF-8 text would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (!more()) return false;
        const char e = text_[at_++];
        switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            uint32_t code;
            if (!hexDigits(code)) return false;
            // A low surrogate is valid only after a high one, and that case is consumed together
            // with its high half below.
            if (code >= 0xDC00 && code <= 0xDFFF) return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                uint32_t low;
                if (!word("\\u") || !hexDigits(low) || low < 0xDC00 || low > 0xDFFF) return false;
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, code);
            break;
        }
        default: return false;
        }
    }
}

// Follows JSON's number grammar: "-", "07", "1." and "1e" fail, while "0", "-0" and "1.5e3" pass.
// A fraction or an exponent makes the value OtherNumber even when it is whole, as in "1e2".
bool Reader::number(Value& value) {
    const size_t start = at_;
    if (more() && peek() == '-') ++at_;
    const size_t digitsStart = at_;
    while (more() && peek() >= '0' && peek() <= '9') ++at_;
    const size_t digits = at_ - digitsStart;
    if (digits == 0) return false;
    if (digits > 1 && text_[digitsStart] == '0') return false;
    bool integer = true;
    if (more() && peek() == '.') {
        ++at_;
        const size_t fraction = at_;
        while (more() && peek() >= '0' && peek() <= '9') ++at_;
        if (at_ == fraction) return false;
        integer = false;
    }
    if (more() && (peek() == 'e' || peek() == 'E')) {
        ++at_;
        if (more() && (peek() == '+' || peek() == '-')) ++at_;
        const size_t exponent = at_;
        while (more() && peek() >= '0' && peek() <= '9') ++at_;
        if (at_ == exponent) return false;
        integer = false;
    }
    // Nine digits at most: every number the protocol has is small, and a
    // longer one is no number it knows.
    if (!integer || digits > 9) {
        value.kind = Value::OtherNumber;
        return true;
    }
    int64_t n = 0;
    // Without a fraction or exponent `at_` stands just after the last digit, so this loop sees
    // digits only. For "-12" it builds 12, and the sign is applied below.
    for (size_t i = digitsStart; i < at_; ++i) n = n * 10 + (text_[i] - '0');
    value.kind = Value::Integer;
    value.integer = text_[start] == '-' ? -n : n;
    return true;
}

bool Reader::value(Value& value) {
    skipBlanks();
    if (!more()) return false;
    const char c = peek();
    if (c == '"') {
        ++at_;
        value.kind = Value::String;
        return string(value.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number(value);
    if (word("true")) {
        value.kind = Value::True;
        return true;
    }
    if (word("false")) {
        value.kind = Value::False;
        return true;
    }
    if (word("null")) {
        value.kind = Value::Null;
        return true;
    }
    return false;  // an object, an array or no value at all
}

// The fields of a message, as the object gave them.
struct Fields {
    // A Value starts out as Null, so the has flags are what tells an absent field from one sent as
    // null.
    Value t, room, token, seat, d, on, to;
    bool hasT = false, hasRoom = false, hasToken = false, hasSeat = false, hasD = false, hasOn = false,
         hasTo = false;
};

// Stores a value under its field's name. A repeated name overwrites the earlier value, and an
// unknown name is dropped, so extra fields do no harm as long as their values parse.
void keep(Fields& fields, const std::string& name, Value&& value) {
    struct Slot {
        const char* name;
        Value Fields::*value;
        bool Fields::*present;
    };
    static constexpr Slot slots[] = {
        {"t", &Fields::t, &Fields::hasT},          {"room", &Fields::room, &Fields::hasRoom},
        {"token", &Fields::token, &Fields::hasToken}, {"seat", &Fields::seat, &Fields::hasSeat},
        {"d", &Fields::d, &Fields::hasD},          {"on", &Fields::on, &Fields::hasOn},
        {"to", &Fields::to, &Fields::hasTo},
    };
    for (const Slot& slot : slots)
        if (name == slot.name) {
            fields.*slot.value = std::move(value);
            fields.*slot.present = true;
            return;
        }
}

// Each branch sets the type last, after its checks, so an early return leaves Unknown.
void interpret(const Fields& f, DeviceMessage& message) {
    message = DeviceMessage{};
    if (!f.hasT || f.t.kind != Value::String) return;
    const std::string& type = f.t.text;
    if (type == "hello") {
        if (!f.hasRoom || f.room.kind != Value::String) return;
        // A null token counts as a missing one; any other value that is not a string spoils the
        // message.
        if (f.hasToken && f.token.kind != Value::String && f.token.kind != Value::Null) return;
        message.room = f.room.text;
        if (f.hasToken && f.token.kind == Value::String) message.token = f.token.text;
        message.type = DeviceMessageType::Hello;
    } else if (type == "seat") {
        // The range is checked on the 64-bit value before it is narrowed to int. Both 0 and 4 are
        // accepted.
        if (!f.hasSeat || f.seat.kind != Value::Integer || f.seat.integer < 0 || f.seat.integer > 4) return;
        message.seat = static_cast<int>(f.seat.integer);
        message.type = DeviceMessageType::Seat;
    } else if (type == "in") {
        if (!f.hasD || f.d.kind != Value::String) return;
        message.input = f.d.text;
        message.type = DeviceMessageType::Input;
    } else if (type == "tones") {
        if (!f.hasOn || (f.on.kind != Value::True && f.on.kind != Value::False)) return;
        message.on = f.on.kind == Value::True;
        message.type = DeviceMessageType::Tones;
    } else if (type == "host") {
        if (!f.hasTo || f.to.kind != Value::Integer || f.to.integer < 1 || f.to.integer > 1'000'000'000) return;
        message.to = static_cast<int>(f.to.integer);
        message.type = DeviceMessageType::Host;
    }
}

bool Reader::object(DeviceMessage& message) {
    Fields fields;
    if (!take('{')) return false;
    skipBlanks();
    // An empty object is valid JSON; it ends up as Unknown because it has no "t".
    if (more() && peek() == '}') {
        ++at_;
    } else {
        for (;;) {
            if (!take('"')) return false;
            std::string name;
            if (!string(name)) return false;
            if (!take(':')) return false;
            Value v;
            if (!value(v)) return false;
            keep(fields, name, std::move(v));
            // After a comma the loop demands another quoted name, so a trailing comma as in
            // {"t":"in",} is refused.
            if (take(',')) continue;
            if (take('}')) break;
            return false;
        }
    }
    skipBlanks();
    if (more()) return false;  // one object and nothing after it
    interpret(fields, message);
    return true;
}

}  // namespace

bool readDeviceMessage(std::string_view text, DeviceMessage& message) {
    message = DeviceMessage{};
    // Tested before any parsing, so an oversized text costs no work; exactly MaxMessageBytes is
    // still accepted.
    if (text.size() > MaxMessageBytes) return false;
    Reader reader(text);
    if (reader.object(message)) return true;
    message = DeviceMessage{};
    return false;
}

std::string jsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// An empty `text_` means no field has been written yet, which decides between the opening brace
// and a comma. Each call must be followed by exactly one value.
void JsonWriter::name(std::string_view name) {
    text_ += text_.empty() ? '{' : ',';
    text_ += jsonString(name);
    text_ += ':';
}

JsonWriter& JsonWriter::field(std::string_view n, std::string_view text) {
    name(n);
    text_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::field(std::string_view n, int number) {
    name(n);
    text_ += std::to_string(number);
    return *this;
}

// A string literal would convert to bool before it converted to string_view; the const char*
// overload in the class keeps literals away from this one.
JsonWriter& JsonWriter::field(std::string_view n, bool value) {
    name(n);
    text_ += value ? "true" : "false";
    return *this;
}

// The text is appended unchecked, so the caller must pass one complete JSON value, as qrJson does
// with its array of rows.
JsonWriter& JsonWriter::rawField(std::string_view n, std::string_view json) {
    name(n);
    text_ += json;
    return *this;
}

std::string JsonWriter::finish() {
    std::string done = text_.empty() ? std::string("{}") : std::move(text_) + "}";
    // A moved-from string has unspecified contents, so it is cleared explicitly; name() needs it
    // empty to open the next object.
    text_.clear();
    return done;
}
