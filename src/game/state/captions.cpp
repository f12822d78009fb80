/*
 * Builds the caption for a game event and decides whether captions are shown. captionText has
 * compose pick the event's template, fill in its facts and add whose turn it is; if the result is
 * too wide, it composes again with a shortened name. The functions keep no state, so the same
 * facts give the same text.
 */
#include "game/state/captions.h"

#include <strings.h>

#include <cstring>
#include <string_view>

#include "puzzlefile/format/layout.h"  // PlayerNameBytes

namespace {

// An event without a table entry yields an empty text, not a null pointer.
const char* textOf(CaptionEvent event) {
    for (const CaptionTextEntry& entry : CaptionTexts)
        if (entry.event == event) return entry.text;
    return "";
}

// A name without the blanks at its end; empty for none.
std::string nameOf(const char* name) {
    // strnlen stops after 20 bytes, so a name field lacking its closing zero is not read past its
    // end.
    if (name == nullptr) return {};
    std::string text(name, strnlen(name, PlayerNameBytes - 1));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// `text` with each {fact} in it replaced by its value.
std::string fillIn(std::string_view text, const CaptionFacts& facts, const std::string& player) {
    // Text outside braces is copied as it is, an unknown fact is dropped, and an unclosed brace
    // leaves the rest unchanged. Inserted values are not scanned again, so a brace in a player's
    // name stays plain text. With letter 'E' and two occurrences, "{letter} found {times}" becomes
    // "E found 2 times".
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::string_view fact = text.substr(open + 1, close - open - 1);
        if (fact == "letter") {
            out += static_cast<char>(facts.letter);
        } else if (fact == "times") {
            out += facts.occurrences == 1 ? "once" : std::to_string(facts.occurrences) + " times";
        } else if (fact == "clue") {
            out += std::to_string(facts.clue);
        } else if (fact == "player") {
            out += player;
        }
        at = close + 1;
    }
    return out;
}

// The whole text, `cut` bytes shorter in its one name: the name of the
// turn where the turn is told after the event, else the player's.
std::string compose(const CaptionFacts& facts, size_t cut) {
    const bool turnTold = facts.event != CaptionEvent::Turn && facts.turnOf != nullptr;
    std::string player = nameOf(facts.player);
    std::string turnOf = nameOf(facts.turnOf);
    std::string& named = turnTold ? turnOf : player;
    // The sizes are unsigned, so a cut longer than the name must give 0 here instead of wrapping
    // to a huge length.
    named.resize(named.size() > cut ? named.size() - cut : 0);
    std::string text = fillIn(textOf(facts.event), facts, player);
    if (turnTold) text += ". " + fillIn(textOf(CaptionEvent::Turn), facts, turnOf);
    return text;
}

}  // namespace

std::string captionText(const CaptionFacts& facts, int maxColumns) {
    std::string text = compose(facts, 0);
    if (maxColumns < 0 || text.size() <= static_cast<size_t>(maxColumns)) return text;
    // For example, a 20-byte name with " found the solution" makes 39 bytes; at 36 columns the
    // excess is 3, and the name keeps 17.
    const size_t excess = text.size() - static_cast<size_t>(maxColumns);
    text = compose(facts, excess);
    // Still too long when the name was shorter than the excess or the text holds no name.
    if (text.size() > static_cast<size_t>(maxColumns)) text.resize(static_cast<size_t>(maxColumns));
    return text;
}

CaptionSetting parseCaptionSetting(const char* value) {
    if (value == nullptr) return CaptionSetting::Auto;
    if (strcasecmp(value, "on") == 0) return CaptionSetting::On;
    if (strcasecmp(value, "off") == 0) return CaptionSetting::Off;
    return CaptionSetting::Auto;
}

bool captionsShown(CaptionSetting setting, bool soundOn, RealTones tones) {
    switch (setting) {
    case CaptionSetting::On: return true;
    case CaptionSetting::Off: return false;
    case CaptionSetting::Auto: break;
    }
    // Anything but a definite Yes counts as no real tones, so an undecided backend shows captions.
    return !soundOn || tones != RealTones::Yes;
}
