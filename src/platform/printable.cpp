/*
 * Walks a name one character at a time, a step being one byte or a whole UTF-8 character, and
 * escapes or copies that step. The form without a flag asks the environment's locale for the
 * encoding on each call.
 */
#include "platform/printable.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstring>

#include "platform/utf8.h"

std::string printableName(std::string_view name, bool utf8) {
    std::string out;
    for (size_t at = 0, length = 1; at < name.size(); at += length) {
        char32_t character = static_cast<unsigned char>(name[at]);
        length = 1;
        if (utf8 && character >= 0x80) {
            // A byte of no valid character stands for itself.
            const size_t decoded = decodeUtf8(name, at, character);
            if (decoded > 0) length = decoded;
        }
        const bool control = character < 0x20 || (character >= 0x7F && character <= 0x9F);
        if (control) {
            // A control character of two bytes is escaped byte by byte: U+0085, held as C2 85,
            // becomes \xc2\x85.
            for (size_t i = 0; i < length; ++i) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(name[at + i]));
                out += escape;
            }
        } else if (character == '\\') {
            out += "\\\\";
        } else {
            out.append(name, at, length);
        }
    }
    return out;
}

bool environmentTextIsUtf8() {
    locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (named == static_cast<locale_t>(0)) return false;  // not installed: the C locale, as setlocale leaves it
    const char* codeset = nl_langinfo_l(CODESET, named);
    const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    // The codeset text belongs to the locale object, so it is compared before this frees it.
    freelocale(named);
    return utf8;
}

std::string printableName(std::string_view name) { return printableName(name, environmentTextIsUtf8()); }
