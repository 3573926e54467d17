/*
 * Builds the preferences a recovery file is written with, and percent-encodes an origin value so
 * it can sit inside the origin processing instruction. DecodedOriginValue undoes
 * EncodedOriginValue: it turns only a percent sign followed by two hex digits back into a byte.
 */
#include "RecoveryFormat.h"

#include "AsciiText.h"

TOutputPreferences RecoveryPreferences() {
    TOutputPreferences preferences;
    preferences.IndentChar = TOutputPreferences::kIndentTab;
    // With no filler, an empty cell is written empty and reads back empty instead of as the
    // filler's text.
    preferences.EmptyCells.clear();
    return preferences;
}

std::string EncodedOriginValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes, DEL, the percent sign itself and the characters that could end the
        // instruction or its quoted value become %XX in upper-case hex, so '"' (0x22) becomes
        // "%22"; bytes from 0x80 up pass through, so UTF-8 text is kept.
        if (byte < 0x20 || byte == 0x7F || c == '%' || c == '"' || c == '?' || c == '<' ||
            c == '>' || c == '&') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string DecodedOriginValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A percent sign without two hex digits after it is copied as it stands.
        if (value[i] == '%' && i + 2 < value.size() && AsciiHexDigit(value[i + 1]) >= 0 &&
            AsciiHexDigit(value[i + 2]) >= 0) {
            out += static_cast<char>(AsciiHexDigit(value[i + 1]) * 16 + AsciiHexDigit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}
