/*
 * Draws secrets from the kernel's random source, writes them as base64url text, and compares two
 * secrets without stopping at their first difference.
 */
#include "platform/host/room_key.h"

#include <nettle/base64.h>
#include <sys/random.h>

#include <cerrno>

std::string base64Url(const unsigned char* bytes, size_t length) {
    struct base64_encode_ctx context;
    base64url_encode_init(&context);
    // Sized for the longest output: 16 bytes give 21 characters from update and 3 from final, "=="
    // included, so 22 remain once the padding is stripped.
    std::string text(BASE64_ENCODE_LENGTH(length) + BASE64_ENCODE_FINAL_LENGTH, '\0');
    size_t done = base64_encode_update(&context, text.data(), length, bytes);
    done += base64_encode_final(&context, text.data() + done);
    text.resize(done);
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

bool makeSecret(std::string& secret) {
    secret.clear();
    unsigned char bytes[SecretBytes];
    size_t filled = 0;
    // getrandom may give fewer bytes than asked, or be interrupted by a signal: the loop then goes
    // on from `filled`.
    while (filled < sizeof bytes) {
        ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0) {
            filled += static_cast<size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            return false;
        }
    }
    secret = base64Url(bytes, sizeof bytes);
    return true;
}

bool secretMatches(std::string_view expected, std::string_view given) {
    if (expected.size() != given.size() || expected.empty()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        difference = static_cast<unsigned char>(difference | (expected[i] ^ given[i]));
    return difference == 0;
}
