#pragma once

// UTF-8 decoding, checking and encoding shared by the foundation's text code,
// parsers and writers. Invalid bytes decode as U+FFFD, one per byte, so every
// text has a definite UTF-16 length. Not part of the platform's interface.

#include <cstddef>
#include <string>
#include <string_view>

namespace pf::detail {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

inline bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

/// Decodes the code point at s[i] and moves i past it.
inline char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t left = s.size() - i;
    if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && isContinuation(byte(i + 1))) {
        char32_t cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F);
        i += 2;
        return cp;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3) {
        unsigned char b1 = byte(i + 1);
        unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;  // no encoded surrogates
        if (b1 >= lo && b1 <= hi && isContinuation(byte(i + 2))) {
            char32_t cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) |
                          (byte(i + 2) & 0x3F);
            i += 3;
            return cp;
        }
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4) {
        unsigned char b1 = byte(i + 1);
        unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        if (b1 >= lo && b1 <= hi && isContinuation(byte(i + 2)) && isContinuation(byte(i + 3))) {
            char32_t cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (static_cast<char32_t>(b1 & 0x3F) << 12) |
                          (static_cast<char32_t>(byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
            i += 4;
            return cp;
        }
    }
    ++i;
    return kReplacementCharacter;
}

/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
/// code points above U+10FFFF). A real U+FFFD takes three bytes, so a
/// one-byte replacement marks the first bad byte.
inline bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t start = i;
        if (decodeUtf8(s, i) == kReplacementCharacter && i - start == 1) return false;
    }
    return true;
}

/// Appends a code point; surrogates and values above U+10FFFF become U+FFFD.
inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

inline std::size_t utf16Units(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

/// True when the text is plain ASCII (the fast paths of the text code).
inline bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace pf::detail
