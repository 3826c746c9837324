/*
 * Converts bytes to Base64 text and back, with no state kept between calls. Both encode overloads
 * hand a raw byte range to encodeBytes, which builds the whole text first and then cuts it into
 * lines if a line length was asked for. Decoding filters the characters, then rebuilds bytes group
 * by group and gives up at the first group that breaks the padding rules.
 */
#include "platform/foundation/Base64.h"

namespace pf {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for '=' as well, so decode has to test for padding separately.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string encodeBytes(const unsigned char* p, std::size_t n, unsigned options) {
    std::string plain;
    plain.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        // Packs up to three bytes into 24 bits, with absent bytes left as zero. "Ma" gives
        // 0x4D6100, whose 6-bit parts 19, 22 and 4 become "TWE"; the missing third byte becomes
        // '='.
        unsigned v = static_cast<unsigned>(p[i]) << 16;
        if (i + 1 < n) v |= static_cast<unsigned>(p[i + 1]) << 8;
        if (i + 2 < n) v |= p[i + 2];
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        plain += i + 2 < n ? kAlphabet[v & 63] : '=';
    }
    // The 64-character length wins when both length bits are set.
    std::size_t line = (options & kBase64Encoding64CharacterLineLength)   ? 64
                       : (options & kBase64Encoding76CharacterLineLength) ? 76
                                                                          : 0;
    if (!line || plain.size() <= line) return plain;
    std::string ending;
    if (options & kBase64EncodingEndLineWithCarriageReturn) ending += '\r';
    if (options & kBase64EncodingEndLineWithLineFeed) ending += '\n';
    if (ending.empty()) ending = "\r\n";
    std::string out;
    for (std::size_t i = 0; i < plain.size(); i += line) {
        // Endings go between lines only: 100 characters at length 64 give 64, the ending, then 36,
        // with nothing after the last line.
        if (i) out += ending;
        out.append(plain, i, line);
    }
    return out;
}

}  // namespace

std::string Base64::encode(const Data& bytes, unsigned options) {
    return encodeBytes(bytes.data(), bytes.size(), options);
}

std::string Base64::encode(std::string_view bytes, unsigned options) {
    // The bytes must be read as unsigned, since a negative char would set high bits when widened
    // and shifted.
    return encodeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), options);
}

std::optional<Data> Base64::decode(std::string_view text, unsigned options) {
    std::string symbols;
    symbols.reserve(text.size());
    for (char c : text) {
        if (valueOf(c) >= 0 || c == '=')
            symbols += c;
        else if (!(options & kBase64DecodingIgnoreUnknownCharacters))
            return std::nullopt;
    }
    // Counted after skipped characters are gone, so line breaks do not affect it. Empty text
    // passes and decodes to empty Data, not to none.
    if (symbols.size() % 4) return std::nullopt;
    Data out;
    out.reserve(symbols.size() / 4 * 3);
    for (std::size_t i = 0; i < symbols.size(); i += 4) {
        bool last = i + 4 == symbols.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = symbols[i + static_cast<std::size_t>(k)];
            if (c == '=') {
                // Padding only closes the last group, after two or three symbols.
                if (!last || k < 2) return std::nullopt;
                ++padding;
                v[k] = 0;
            } else {
                // A symbol after padding in the same group is refused, as in "AB=C".
                if (padding) return std::nullopt;
                v[k] = valueOf(c);
            }
        }
        unsigned word = static_cast<unsigned>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        out.push_back(static_cast<std::uint8_t>(word >> 16));
        // Each '=' takes away one output byte: "TWE=" has one and yields the two bytes of "Ma".
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(word >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(word));
    }
    return out;
}

}  // namespace pf
