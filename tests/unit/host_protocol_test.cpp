// The host mode's messages: what the reader makes of a device's text
// frames, well formed or not, and the JSON the host writes.

#include <gtest/gtest.h>

#include <string>

#include "platform/host/protocol.h"

namespace {

using enum DeviceMessageType;

// The enumerator's value is the index into the names, so they must stand in the enumerators'
// order. A type added to DeviceMessageType needs its name at the same place, or the lookup reads a
// wrong entry or past the array.
const char* typeName(DeviceMessageType type) {
    const char* names[] = {"Unknown", "Hello", "Seat", "Input", "Tones", "Host"};
    return names[static_cast<int>(type)];
}

TEST(DeviceMessages, WellFormedMessagesAreRead) {
    // A row lists every field compared below, so a message must also leave the fields it does not
    // carry at their defaults: a seat message is expected with empty strings, on false and to 0. A
    // null token is read like a missing one.
    struct Case {
        std::string text;
        DeviceMessageType type;
        std::string room, token;
        int seat;
        std::string input;
        bool on;
        int to;
    } cases[] = {
        {R"({"t":"hello","room":"abc","token":"xyz"})", Hello, "abc", "xyz", 0, "", false, 0},
        {R"({"t":"hello","room":"abc"})", Hello, "abc", "", 0, "", false, 0},
        {R"({"t":"hello","room":"abc","token":null})", Hello, "abc", "", 0, "", false, 0},
        {R"( { "token" : "x" , "room":"r", "t" : "hello" } )", Hello, "r", "x", 0, "", false, 0},
        {R"({"t":"seat","seat":0})", Seat, "", "", 0, "", false, 0},
        {R"({"t":"seat","seat":4})", Seat, "", "", 4, "", false, 0},
        {R"({"t":"in","d":"a"})", Input, "", "", 0, "a", false, 0},
        {R"({"t":"in","d":"\u001bOP"})", Input, "", "", 0, "\x1bOP", false, 0},
        {R"({"t":"in","d":"\"\\\/\b\f\n\r\t"})", Input, "", "", 0, "\"\\/\b\f\n\r\t", false, 0},
        {R"({"t":"in","d":"\u00e9\u2502"})", Input, "", "", 0, "\xc3\xa9\xe2\x94\x82", false, 0},
        {R"({"t":"in","d":"\ud83d\ude00"})", Input, "", "", 0, "\xf0\x9f\x98\x80", false, 0},
        {"{\"t\":\"in\",\"d\":\"\xc3\xa9\"}", Input, "", "", 0, "\xc3\xa9", false, 0},
        {R"({"t":"in","d":"\u0000"})", Input, "", "", 0, std::string(1, '\0'), false, 0},
        {R"({"t":"tones","on":true})", Tones, "", "", 0, "", true, 0},
        {R"({"t":"tones","on":false})", Tones, "", "", 0, "", false, 0},
        {R"({"t":"host","to":3})", Host, "", "", 0, "", false, 3},
        {R"({"t":"in","d":"x","d":"y"})", Input, "", "", 0, "y", false, 0},  // the last of a name counts
        {R"({"t":"in","d":"q","extra":[1,2]})", Unknown, "", "", 0, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new message for each row, so that no field read from an earlier one can satisfy a
        // check.
        DeviceMessage m;
        const bool read = readDeviceMessage(c.text, m);
        // The bracket picks out the row with the nested array, which must be refused. An Unknown
        // row without one would go on to the checks for texts that are read.
        if (c.type == Unknown && c.text.find('[') != std::string::npos) {
            EXPECT_FALSE(read) << "a nested value is no flat object";
            continue;
        }
        ASSERT_TRUE(read);
        // The names make a failure readable, and the std::string on one side makes this compare
        // characters, not two pointers.
        EXPECT_EQ(typeName(m.type), std::string(typeName(c.type)));
        EXPECT_EQ(m.room, c.room);
        EXPECT_EQ(m.token, c.token);
        EXPECT_EQ(m.seat, c.seat);
        EXPECT_EQ(m.input, c.input);
        EXPECT_EQ(m.on, c.on);
        EXPECT_EQ(m.to, c.to);
    }
}

// Objects the host does not know are read as Unknown; what is not one flat
// JSON object is not read at all.
TEST(DeviceMessages, OtherTextsAreUnknownOrNotRead) {
    struct Case {
        // The last row is sound JSON and fails by its length alone: 17 bytes of frame around
        // MaxMessageBytes letters.
        std::string text;
        bool read;  // an object, of type Unknown
    } cases[] = {
        {R"({})", true},
        {R"({"t":"dance"})", true},
        {R"({"t":7})", true},
        {R"({"t":"seat","seat":5})", true},
        {R"({"t":"seat","seat":-1})", true},
        {R"({"t":"seat","seat":1.5})", true},
        {R"({"t":"seat","seat":1e0})", true},
        {R"({"t":"seat","seat":"1"})", true},
        {R"({"t":"seat","seat":12345678901234567890})", true},
        {R"({"t":"hello"})", true},
        {R"({"t":"hello","room":5})", true},
        {R"({"t":"hello","room":"a","token":5})", true},
        {R"({"t":"in"})", true},
        {R"({"t":"in","d":true})", true},
        {R"({"t":"tones","on":1})", true},
        {R"({"t":"host","to":0})", true},
        {R"({"t":"host","to":"2"})", true},
        {"", false},
        {"hello", false},
        {"[]", false},
        {R"("t")", false},
        {R"({"t":"in","d":"a"} {})", false},
        {R"({"t":"in","d":"a"}x)", false},
        {R"({"t":"in","d":"a")", false},
        {R"({"t":"in","d":"a})", false},
        {R"({"t":"in","d":"a",})", false},
        {R"({,"t":"in"})", false},
        {R"({"t" "in"})", false},
        {R"({t:"in"})", false},
        {R"({'t':'in'})", false},
        {R"({"t":"in","d":{"x":1}})", false},
        {R"({"t":"in","d":"\x"})", false},
        {R"({"t":"in","d":"\u12"})", false},
        {R"({"t":"in","d":"\u12G4"})", false},
        {R"({"t":"in","d":"\ud800"})", false},
        {R"({"t":"in","d":"\ud800\u0041"})", false},
        {R"({"t":"in","d":"\udc00"})", false},
        {"{\"t\":\"in\",\"d\":\"a\nb\"}", false},
        {R"({"t":"seat","seat":01})", false},
        {R"({"t":"seat","seat":-})", false},
        {R"({"t":"seat","seat":1.})", false},
        {R"({"t":"seat","seat":1e})", false},
        {R"({"t":"tones","on":tru})", false},
        {R"({"t":"tones","on":TRUE})", false},
        {"{\"t\":\"in\",\"d\":\"" + std::string(MaxMessageBytes, 'a') + "\"}", false},
    };
    for (const Case& c : cases) {
        // Cut short because the last row would flood the trace.
        SCOPED_TRACE(c.text.substr(0, 80));
        DeviceMessage m;
        // 9 is neither the default nor a seat, so the 0 expected below shows that the reader
        // resets the message, even when it returns false.
        m.seat = 9;
        EXPECT_EQ(readDeviceMessage(c.text, m), c.read);
        // This holds for refused texts too: one that begins as a good input message and then has
        // bytes after its brace must not leave Input behind.
        EXPECT_EQ(m.type, Unknown);
        EXPECT_EQ(m.seat, 0) << "nothing of it is kept";
    }
    // The longest message read is MaxMessageBytes.
    const std::string padding(MaxMessageBytes - std::string(R"({"t":"in","d":""})").size(), 'a');
    // The padding is MaxMessageBytes less the 17 bytes of the frame, which makes the text exactly
    // the limit.
    DeviceMessage m;
    EXPECT_TRUE(readDeviceMessage(R"({"t":"in","d":")" + padding + R"("})", m));
    EXPECT_EQ(m.input, padding);
}

TEST(HostMessages, StringsAreEscapedAndFieldsKeepTheirOrder) {
    EXPECT_EQ(jsonString("plain"), "\"plain\"");
    EXPECT_EQ(jsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(jsonString(std::string("\x01\x1b\n\x7f", 4)), "\"\\u0001\\u001b\\u000a\\u007f\"");
    // Bytes from 0x80 up pass unchanged, so the caller must hand over UTF-8.
    EXPECT_EQ(jsonString("\xc3\xa9"), "\"\xc3\xa9\"");
    JsonWriter writer;
    // Each value's type decides its form, with quotes only for the string. The raw field is copied
    // as it is and must already be JSON.
    EXPECT_EQ(writer.field("t", "x").field("n", -3).field("b", true).rawField("r", "[1]").finish(),
              R"({"t":"x","n":-3,"b":true,"r":[1]})");
    EXPECT_EQ(writer.finish(), "{}") << "a writer starts again empty";
}

}  // namespace
