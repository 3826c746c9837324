#pragma once

// The platform's string operations over UTF-8 text. Where the platform counts
// in UTF-16 code units (lengths, indexes, ranges), these functions do too;
// bytes that are not valid UTF-8 count as one U+FFFD each.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

namespace pf {

class CharacterSet;

// ---- UTF-8 and UTF-16

/// The UTF-16 form of a text.
std::u16string utf16(std::string_view s);
/// The UTF-8 form of UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string utf8(std::u16string_view s);
/// The UTF-8 form of one code point (U+FFFD for a surrogate or a value past U+10FFFF).
std::string utf8(char32_t codePoint);

/// Length in UTF-16 code units: an emoji counts 2, "é" precomposed 1, "e" + U+0301 2.
std::size_t utf16Length(std::string_view s);
/// The UTF-16 code unit at an index; 0 past the end.
char16_t characterAtIndex(std::string_view s, std::size_t index);
/// A one-unit string (U+FFFD for a lone surrogate).
std::string stringWithCharacter(char16_t unit);

/// The text of a UTF-16 range, clamped to the text. A range that cuts a
/// surrogate pair gives U+FFFD for the cut half.
std::string substringWithRange(std::string_view s, Range range);
std::string substringFromIndex(std::string_view s, std::size_t index);
std::string substringToIndex(std::string_view s, std::size_t index);
/// Byte offset in the UTF-8 text of a UTF-16 index (clamped to the text).
std::size_t byteOffsetOfUTF16Index(std::string_view s, std::size_t index);
/// UTF-16 index of a byte offset (clamped to the text).
std::size_t utf16IndexOfByteOffset(std::string_view s, std::size_t offset);

// ---- Prefixes, parts, replacement

/// Plain code-unit prefix test. As on the platform, the empty prefix is never a prefix.
bool hasPrefix(std::string_view s, std::string_view prefix);
/// Plain suffix test; the empty suffix is never a suffix.
bool hasSuffix(std::string_view s, std::string_view suffix);

/// The parts between occurrences of a separator: "a,,b" gives "a", "", "b";
/// the empty text gives one empty part; an empty separator gives the text itself.
std::vector<std::string> componentsSeparatedByString(std::string_view s, std::string_view separator);
/// The parts between characters of a set.
std::vector<std::string> componentsSeparatedByCharactersInSet(std::string_view s, const CharacterSet& set);
std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator);
/// Joins the descriptions ("%@") of the values.
std::string componentsJoinedByString(const Array& parts, std::string_view separator);

/// Every occurrence of a target, left to right without overlap, replaced
/// (exact comparison; an empty target changes nothing).
std::string stringByReplacingOccurrencesOfString(std::string_view s, std::string_view target,
                                                 std::string_view replacement);

// ---- Character sets

/// The text without the characters of the set at both ends.
std::string stringByTrimmingCharactersInSet(std::string_view s, const CharacterSet& set);
/// Options: BackwardsSearch, AnchoredSearch (StringSearch.h).
Range rangeOfCharacterFromSet(std::string_view s, const CharacterSet& set, unsigned options = 0);

// ---- Case (Unicode full case mapping, locale-independent)

std::string uppercaseString(std::string_view s);
std::string lowercaseString(std::string_view s);
/// The first letter of each word in upper (title) case, the rest in lower case.
std::string capitalizedString(std::string_view s);

}  // namespace pf
