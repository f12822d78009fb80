/*
 * Decides which terminal description to open: the request text becomes a ColourRequest, which
 * openWideVariant weighs against what is known of the terminal.
 */
#include "platform/palette.h"

#include <strings.h>

#include <cstdio>

ColourRequest parseColourRequest(const char* value) {
    if (value == nullptr) return ColourRequest::Auto;
    if (strcasecmp(value, "pc") == 0) return ColourRequest::Pc;
    if (strcasecmp(value, "terminal") == 0) return ColourRequest::Terminal;
    return ColourRequest::Auto;
}

bool openWideVariant(ColourRequest request, const TerminalColours& terminal) {
    if (terminal.colours >= 256 || !terminal.wideVariantInstalled) return false;
    switch (request) {
    case ColourRequest::Pc: return true;
    case ColourRequest::Auto: return terminal.provenWide && !terminal.underScreen;
    case ColourRequest::Terminal: return false;
    }
    return false;
}

bool wideVariantName(const char* term, char* out, int outSize) {
    int length = std::snprintf(out, static_cast<size_t>(outSize), "%s-256color", term);
    // snprintf returns the full length without the final zero, so "xterm-256color", 14 characters
    // long, needs an outSize of at least 15.
    return length > 0 && length < outSize;
}
