#pragma once
// The secrets of a room: the room key, which the join link carries in its
// fragment, and the device tokens, which give a device its seat back. Both
// are 128 random bits from the operating system, written in base64url
// (22 characters, no padding), so that they fit a URL's fragment as they are.

#include <string>
#include <string_view>

constexpr int SecretBytes = 16;
constexpr int SecretCharacters = 22;

// A fresh secret in `secret`. False, leaving it empty, when the operating
// system gives no random bytes (the host cannot start then).
bool makeSecret(std::string& secret);

// The base64url text (no padding) of `length` bytes.
std::string base64Url(const unsigned char* bytes, size_t length);

// True when `given` is `expected`, in a time that depends on their lengths
// only, never on where they first differ.
bool secretMatches(std::string_view expected, std::string_view given);
