/*
 * Converts between plain text and percent-escaped URL text one byte at a time, so a multi-byte
 * UTF-8 character becomes several escapes. Encoding looks each byte up in a URLCharacterSet; the
 * legacy form builds such a set and hands over to the general function. Decoding and the validity
 * check share hexValue and the same bounds test, but only decoding checks the result for UTF-8.
 */
#include "platform/foundation/PercentEncoding.h"

#include "platform/foundation/detail/Utf8.h"

namespace pf {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendEscape(std::string& out, unsigned char c) {
    out += '%';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0xF];
}

}  // namespace

std::string stringByAddingPercentEncoding(std::string_view text, const URLCharacterSet& allowed) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that a byte such as 0xC3 indexes kHexDigits with 12 and 3 and not with a
    // negative number.
    for (unsigned char c : text) {
        if (allowed.contains(c))
            out += static_cast<char>(c);
        else
            appendEscape(out, c);
    }
    return out;
}

bool hasValidPercentEscapes(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // An escape may end exactly at the end of the text: "%41" passes with 2 < 3, "%4" fails
        // with 2 >= 2.
        if (i + 2 >= text.size()) return false;
        if (hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return false;
        i += 2;
    }
    return true;
}

std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // Checked once on the whole result, since one character may span several escapes, as in
    // "%C3%A9".
    if (!detail::validUtf8(out)) return std::nullopt;
    return out;
}

std::string stringByAddingLegacyPercentEscapes(std::string_view text, std::string_view alsoEscape) {
    static const URLCharacterSet kLegal = URLCharacterSet::alphanumerics().adding("-_.!~*'();/?:@&=+$,");
    // '%' is not in the legal set, so text already escaped is escaped again: "%20" becomes
    // "%2520".
    return stringByAddingPercentEncoding(text, kLegal.removing(alsoEscape));
}

}  // namespace pf
