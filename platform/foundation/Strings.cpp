/*
 * Converts, measures, cuts, splits, trims and recases UTF-8 text while giving positions in UTF-16
 * units. Functions that take or return such positions walk from the first byte: decodeUtf8 yields
 * a code point and advances the byte index, and utf16Units says how far the UTF-16 position moves,
 * so their cost grows with the text. Splitting by a string, joining and replacing work on raw
 * bytes instead. Trimming and character-set searches first build a codePoints table that ties the
 * two kinds of position together. Case changes use ICU, with a shortcut for ASCII in two of the
 * three functions.
 */
#include "platform/foundation/Strings.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/detail/Icu.h"
#include "platform/foundation/detail/Utf8.h"

namespace pf {

using detail::appendUtf8;
using detail::decodeUtf8;
using detail::kReplacementCharacter;
using detail::utf16Units;

// ---------------------------------------------------------------- UTF-8 and UTF-16

std::u16string utf16(std::string_view s) {
    std::u16string out;
    // Enough for the whole result: a UTF-8 sequence of one to three bytes gives one unit and a
    // four-byte sequence gives two, so units never outnumber bytes.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = decodeUtf8(s, i);
        if (cp >= 0x10000) {
            // Splits a code point above U+FFFF into a surrogate pair. U+1F600 becomes 0xF600; its
            // upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        // Only a high surrogate directly followed by a low one is joined; the test on i + 1 comes
        // before the read of s[i + 1], so a high surrogate at the very end counts as lone. 0xD83D
        // 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, u);  // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

std::string utf8(char32_t codePoint) {
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

std::size_t utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) units += utf16Units(decodeUtf8(s, i));
    return units;
}

// For "a" followed by U+1F600, index 0 gives "a", 1 gives 0xD83D, 2 gives 0xDE00 and 3 gives 0. A
// U+0000 in the text also gives 0, so callers that must tell the two apart need utf16Length.
char16_t characterAtIndex(std::string_view s, std::size_t index) {
    std::size_t unit = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = decodeUtf8(s, i);
        std::size_t width = utf16Units(cp);
        if (index < unit + width) {
            if (width == 1) return static_cast<char16_t>(cp);
            cp -= 0x10000;
            return index == unit ? static_cast<char16_t>(0xD800 + (cp >> 10))
                                 : static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        unit += width;
    }
    return 0;
}

std::string stringWithCharacter(char16_t unit) {
    return utf8(static_cast<char32_t>(unit));
}

std::string substringWithRange(std::string_view s, Range range) {
    if (!range.found()) return {};
    std::size_t begin = range.location;
    // The sum is capped at kNotFound instead of wrapping round. substringFromIndex depends on
    // this: it passes kNotFound as the length to mean "up to the end".
    std::size_t end = range.length > kNotFound - begin ? kNotFound : begin + range.length;
    std::string out;
    std::size_t unit = 0;
    for (std::size_t i = 0; i < s.size() && unit < end;) {
        std::size_t start = i;
        char32_t cp = decodeUtf8(s, i);
        std::size_t width = utf16Units(cp);
        // A code point is copied when all its units lie in the range. In "a", U+1F600, "b", the
        // range at 2 with length 2 covers the low surrogate and "b": the pair starts at 1, before
        // the range, so it gives U+FFFD, and "b" is copied.
        if (unit >= begin && unit + width <= end) {
            if (cp == kReplacementCharacter)
                appendUtf8(out, cp);  // keeps invalid input valid in the output
            else
                out.append(s.substr(start, i - start));
        } else if (unit + width > begin) {
            out += utf8(kReplacementCharacter);  // half of a surrogate pair
        }
        unit += width;
    }
    return out;
}

std::string substringFromIndex(std::string_view s, std::size_t index) {
    return substringWithRange(s, Range(index, kNotFound));
}

std::string substringToIndex(std::string_view s, std::size_t index) {
    return substringWithRange(s, Range(0, index));
}

// An index inside a surrogate pair gives the offset after the whole character, since decoding
// can't stop halfway: in "a" followed by U+1F600, index 1 gives byte 1, while 2 and 3 both give
// byte 5.
std::size_t byteOffsetOfUTF16Index(std::string_view s, std::size_t index) {
    std::size_t unit = 0, i = 0;
    while (i < s.size() && unit < index) {
        unit += utf16Units(decodeUtf8(s, i));
    }
    return i;
}

// Rounds up like byteOffsetOfUTF16Index: an offset inside a multi-byte character counts that
// character in full.
std::size_t utf16IndexOfByteOffset(std::string_view s, std::size_t offset) {
    std::size_t unit = 0;
    for (std::size_t i = 0; i < s.size() && i < offset;) unit += utf16Units(decodeUtf8(s, i));
    return unit;
}

// ---------------------------------------------------------------- Prefixes, parts, replacement

bool hasPrefix(std::string_view s, std::string_view prefix) {
    // starts_with is true for an empty prefix, so emptiness is tested separately.
    return !prefix.empty() && s.starts_with(prefix);
}

bool hasSuffix(std::string_view s, std::string_view suffix) {
    return !suffix.empty() && s.ends_with(suffix);
}

std::vector<std::string> componentsSeparatedByString(std::string_view s, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    std::size_t start = 0;
    // The search resumes after the separator just found, so "aaa" split by "aa" gives "" and "a".
    for (std::size_t pos; (pos = s.find(separator, start)) != std::string_view::npos; start = pos + separator.size())
        parts.emplace_back(s.substr(start, pos - start));
    // Appended even when nothing is left, so n separators give n + 1 parts: "a," gives "a" and "".
    parts.emplace_back(s.substr(start));
    return parts;
}

std::vector<std::string> componentsSeparatedByCharactersInSet(std::string_view s, const CharacterSet& set) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size();) {
        // decodeUtf8 moves i past the character, so its start is kept here: the part ends at the
        // separator's first byte and the next part starts after its last.
        std::size_t at = i;
        if (set.characterIsMember(decodeUtf8(s, i))) {
            parts.emplace_back(s.substr(start, at - start));
            start = i;
        }
    }
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::string componentsJoinedByString(const Array& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i].description();
    }
    return out;
}

std::string stringByReplacingOccurrencesOfString(std::string_view s, std::string_view target,
                                                 std::string_view replacement) {
    if (target.empty()) return std::string(s);
    std::string out;
    std::size_t start = 0;
    // Only s is searched, never the output, so a replacement that contains the target can't loop
    // or be replaced again. "aaa" with "aa" replaced by "b" gives "ba".
    for (std::size_t pos; (pos = s.find(target, start)) != std::string_view::npos; start = pos + target.size()) {
        out.append(s.substr(start, pos - start));
        out.append(replacement);
    }
    out.append(s.substr(start));
    return out;
}

// ---------------------------------------------------------------- Character sets

namespace {
// One decoded character with both of its positions: trimming cuts by byte, while
// rangeOfCharacterFromSet answers in UTF-16 units.
struct CodePointAt {
    char32_t cp;
    std::size_t byte;  // offset of its first byte
    std::size_t unit;  // UTF-16 index
};

std::vector<CodePointAt> codePoints(std::string_view s) {
    std::vector<CodePointAt> out;
    std::size_t unit = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        char32_t cp = decodeUtf8(s, i);
        out.push_back({cp, at, unit});
        unit += utf16Units(cp);
    }
    return out;
}
}  // namespace

// Narrows the half-open span first..last from both ends, testing whole code points. For "  ab "
// with a set holding the space, first stops at 2 and last at 4, which gives bytes 2 to 4.
std::string stringByTrimmingCharactersInSet(std::string_view s, const CharacterSet& set) {
    auto cps = codePoints(s);
    std::size_t first = 0, last = cps.size();
    while (first < last && set.characterIsMember(cps[first].cp)) ++first;
    while (last > first && set.characterIsMember(cps[last - 1].cp)) --last;
    if (first == last) return {};
    std::size_t begin = cps[first].byte;
    // When nothing was trimmed at the end, last is one past the table and has no entry to read, so
    // the text's size is used.
    std::size_t end = last < cps.size() ? cps[last].byte : s.size();
    return std::string(s.substr(begin, end - begin));
}

// Tests one code point at a time, from the end when searching backwards. The range found spans the
// whole character, so its length is 2 for one outside the first 65,536 code points.
Range rangeOfCharacterFromSet(std::string_view s, const CharacterSet& set, unsigned options) {
    auto cps = codePoints(s);
    if (cps.empty()) return Range::notFound();
    bool backwards = options & BackwardsSearch;
    bool anchored = options & AnchoredSearch;
    for (std::size_t n = 0; n < cps.size(); ++n) {
        const auto& c = backwards ? cps[cps.size() - 1 - n] : cps[n];
        if (set.characterIsMember(c.cp)) return Range(c.unit, utf16Units(c.cp));
        // Anchored means only the first character tested may match, which is the last of the text
        // when searching backwards.
        if (anchored) break;
    }
    return Range::notFound();
}

// ---------------------------------------------------------------- Case

std::string uppercaseString(std::string_view s) {
    if (detail::isAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    // The root locale keeps the result the same whatever language the user has set; under Turkish
    // rules "i" would get a dotted capital. The text can grow, as "ß" becomes "SS".
    icu::UnicodeString u = detail::toUnicode(s);
    u.toUpper(icu::Locale::getRoot());
    return detail::toUtf8(u);
}

// Same two paths as uppercaseString. ICU looks at context here: a capital sigma that ends a word
// becomes "ς", elsewhere "σ".
std::string lowercaseString(std::string_view s) {
    if (detail::isAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString u = detail::toUnicode(s);
    u.toLower(icu::Locale::getRoot());
    return detail::toUtf8(u);
}

// Has no ASCII shortcut, because even plain letters need word boundaries. The null iterator makes
// ICU create its own.
std::string capitalizedString(std::string_view s) {
    icu::UnicodeString u = detail::toUnicode(s);
    // Words as Unicode word boundaries find them: "português (brasil)" gives
    // "Português (Brasil)", "l'été" gives "L'été".
    u.toTitle(nullptr, icu::Locale::getRoot());
    return detail::toUtf8(u);
}

}  // namespace pf
