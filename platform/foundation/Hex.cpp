/*
 * Turns bytes into hex text and back. Both encode overloads share one routine, while decode
 * accepts digits of either case and gives a result only when the whole text is valid.
 */
#include "platform/foundation/Hex.h"

namespace pf {

namespace {

std::string encodeHexBytes(const unsigned char* p, std::size_t n, bool uppercase) {
    const char* digits = uppercase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // The high half goes first: 0x2F gives '2', then 'f'.
        out += digits[p[i] >> 4];
        out += digits[p[i] & 0xF];
    }
    return out;
}

int value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Hex::encode(const Data& bytes, bool uppercase) {
    return encodeHexBytes(bytes.data(), bytes.size(), uppercase);
}

std::string Hex::encode(std::string_view bytes, bool uppercase) {
    return encodeHexBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), uppercase);
}

std::optional<Data> Hex::decode(std::string_view text) {
    // The even length also keeps text[i + 1] in range below. Empty text passes and decodes to
    // empty data.
    if (text.size() % 2) return std::nullopt;
    Data out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

}  // namespace pf
