// Fuzzes the key decoder with bytes cut into reads of 1 to 16 bytes, each
// arriving some milliseconds after the one before (none, a few, just under,
// at or past the Escape delay, or long after). Whatever comes, every input
// must be a key of 1..255, an extended key with its scan code, or a left or
// right press on a cell. And the cuts must not matter: the reads that follow
// each other within the Escape delay decode, together, to the inputs their
// bytes give when they arrive in one read; a pause of the delay or more
// separates them from what follows as if it came to a fresh decoder.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/keydecode.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool sameInput(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.code == b.code && a.scan == b.scan && a.button == b.button &&
           a.column == b.column && a.row == b.row;
}

void checkInput(const InputEvent& e) {
    if (e.kind == InputEvent::Key) {
        check(e.code >= 0 && e.code <= 255);
        check(e.code != 0 || (e.scan > 0 && e.scan <= 255));
    } else {
        check(e.kind == InputEvent::MousePress);
        check(e.button == 0 || e.button == 1);
        check(e.column >= 1 && e.row >= 1);
    }
}

void drain(KeyDecoder& decoder, std::vector<InputEvent>& into) {
    InputEvent e;
    while (decoder.next(e)) {
        checkInput(e);
        into.push_back(e);
    }
}

// Bytes that arrived within the Escape delay of each other.
struct Burst {
    std::vector<uint8_t> bytes;
    int64_t endMs = 0;  // when the last of them came
};

constexpr int GapsMs[] = {0, 1, 5, 24, 25, 26, 100, 1000};
constexpr int EscapeDelaysMs[] = {KeyDecoder::DefaultEscapeDelayMs, 0, 1, 100};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool utf8 = in.ConsumeBool();
    const int delayMs = in.PickValueInArray(EscapeDelaysMs);

    KeyDecoder decoder(utf8, delayMs);
    std::vector<InputEvent> chunked;
    std::vector<Burst> bursts;
    int64_t nowMs = 1000;
    bool first = true;
    while (in.remaining_bytes() > 0) {
        const size_t length = in.ConsumeIntegralInRange<size_t>(1, 16);
        const int gapMs = in.PickValueInArray(GapsMs);
        const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(length);
        nowMs += gapMs;

        // What is held, when it is to be decided and whether it may wait.
        const int until = decoder.msUntilDecision(nowMs);
        check(until >= -1 && until <= delayMs);
        if (until > 0) {
            InputEvent e;
            const size_t queued = chunked.size();
            decoder.expire(nowMs);  // not yet: nothing is decided
            drain(decoder, chunked);
            check(chunked.size() == queued && !decoder.next(e));
        }

        if (first || gapMs >= delayMs) bursts.push_back({{}, nowMs});
        first = false;
        bursts.back().bytes.insert(bursts.back().bytes.end(), bytes.begin(), bytes.end());
        bursts.back().endMs = nowMs;
        decoder.feed(bytes.data(), bytes.size(), nowMs);
        drain(decoder, chunked);
    }
    decoder.expire(nowMs + delayMs);
    drain(decoder, chunked);
    check(decoder.msUntilDecision(nowMs + delayMs) == -1);

    // Each burst in one read to a decoder of its own. More inputs than the
    // decoder queues would be dropped there: no comparison then.
    std::vector<InputEvent> whole;
    for (const Burst& burst : bursts) {
        KeyDecoder fresh(utf8, delayMs);
        fresh.feed(burst.bytes.data(), burst.bytes.size(), burst.endMs);
        fresh.expire(burst.endMs + delayMs);
        const size_t before = whole.size();
        drain(fresh, whole);
        if (whole.size() - before >= 256) return 0;
    }
    check(whole.size() == chunked.size());
    for (size_t k = 0; k < whole.size(); ++k) check(sameInput(whole[k], chunked[k]));
    return 0;
}
