/*
 * Checks string helpers that store text as UTF-8 but address it by UTF-16 units: length, indexing,
 * slicing, splitting, joining, trimming, character sets and case mapping. A code point above
 * U+FFFF therefore fills two positions, and a slice that cuts between them yields U+FFFD. Requests
 * beyond the end are clamped or give an empty result. Sets from CharacterSet are tested on their
 * own and as arguments to splitting, trimming and searching. The case-mapping test replaces the
 * current locale and clears it again at its end.
 */
#include "platform/foundation/Strings.h"

#include <gtest/gtest.h>

#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/StringSearch.h"

using namespace pf;

namespace {
const char* kStringsEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
const char* kEAcute = "\xC3\xA9";                // U+00E9
const char* kEDecomposed = "e\xCC\x81";          // e + U+0301
const char* kReplacement = "\xEF\xBF\xBD";       // U+FFFD
}  // namespace

TEST(Strings, LengthCountsUtf16Units) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    // The count follows the stored form, not what a reader sees: é is one unit when precomposed
    // and two as e plus accent. "a", the emoji and "b" make 1 + 2 + 1 = 4.
    const Case cases[] = {
        {"", 0},           {"abc", 3},         {kEAcute, 1},
        {kEDecomposed, 2}, {kStringsEmoji, 2}, {std::string("a") + kStringsEmoji + "b", 4},
        {"\xFF", 1},       {"\xE2\x82", 2},  // invalid bytes count one each
    };
    for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

TEST(Strings, UnitsAndSubstrings) {
    // By units, "a" is at 0, the emoji at 1 and 2, and "b" at 3. By bytes the emoji fills 1 to 4,
    // so "b" is at 5; the offset conversions below map 3 to 5 and back.
    std::string s = std::string("a") + kStringsEmoji + "b";
    EXPECT_EQ(characterAtIndex(s, 0), u'a');
    // U+1F600 less 0x10000 is 0xF600. The upper bits, 0x3D, give 0xD83D and the lower ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(characterAtIndex(s, 1), 0xD83D);
    EXPECT_EQ(characterAtIndex(s, 2), 0xDE00);
    EXPECT_EQ(characterAtIndex(s, 3), u'b');
    // Index 4 is one past the last unit and gives 0.
    EXPECT_EQ(characterAtIndex(s, 4), 0);
    EXPECT_EQ(substringWithRange(s, Range(1, 2)), kStringsEmoji);
    EXPECT_EQ(substringWithRange(s, Range(1, 1)), kReplacement);  // half a pair
    EXPECT_EQ(substringWithRange(s, Range(2, 2)), std::string(kReplacement) + "b");
    EXPECT_EQ(substringWithRange(s, Range(0, 100)), s);  // clamped
    EXPECT_EQ(substringWithRange(s, Range(9, 1)), "");
    EXPECT_EQ(substringWithRange(s, Range::notFound()), "");
    EXPECT_EQ(substringToIndex(s, 3), std::string("a") + kStringsEmoji);
    EXPECT_EQ(substringFromIndex(s, 3), "b");
    EXPECT_EQ(byteOffsetOfUTF16Index(s, 3), 5u);
    EXPECT_EQ(utf16IndexOfByteOffset(s, 5), 3u);
    // The first unit of a title, as a one-unit string, upper-cased.
    EXPECT_EQ(uppercaseString(stringWithCharacter(characterAtIndex(kEAcute, 0))), "\xC3\x89");
    EXPECT_EQ(utf8(utf16(s)), s);
    // A lone surrogate has no UTF-8 form, so the conversion puts U+FFFD in its place.
    EXPECT_EQ(utf8(std::u16string(1, char16_t(0xDC00))), kReplacement);
}

// This differs from starts_with and ends_with of std::string, for which an empty argument is true.
TEST(Strings, PrefixesNeverMatchTheEmptyText) {
    EXPECT_TRUE(hasPrefix("abc", "ab"));
    EXPECT_FALSE(hasPrefix("abc", ""));
    EXPECT_FALSE(hasPrefix("ab", "abc"));
    EXPECT_TRUE(hasSuffix("abc", "bc"));
    EXPECT_FALSE(hasSuffix("abc", ""));
}

TEST(Strings, ComponentsAndJoining) {
    struct Case {
        std::string text, separator;
        std::vector<std::string> parts;
    };
    // n separators give n + 1 parts, and empty parts are kept: ",a," becomes "", "a", "". An empty
    // text gives one empty part, and an empty separator leaves the text whole.
    const std::vector<Case> cases = {
        {"a,b,,c", ",", {"a", "b", "", "c"}}, {"", ",", {""}},
        {",a,", ",", {"", "a", ""}},          {"abc", "", {"abc"}},
        {"1::2::3", "::", {"1", "2", "3"}},   {"2016-07", "-", {"2016", "07"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(componentsSeparatedByString(c.text, c.separator), c.parts) << c.text;
        if (!c.separator.empty()) {
            // Joining restores the exact text, which works only because splitting drops no empty
            // parts.
            EXPECT_EQ(componentsJoinedByString(c.parts, c.separator), c.text);
        }
    }
    // Elements that are not strings are joined in their text form.
    EXPECT_EQ(componentsJoinedByString(Array{1, "x", 2.5}, "/"), "1/x/2.5");
    EXPECT_EQ(componentsSeparatedByCharactersInSet("a b\tc", CharacterSet::whitespaceCharacterSet()),
              (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Strings, ReplacingOccurrences) {
    // The scan runs from the left without overlap: "aa" at 0 is replaced, and the single "a" that
    // remains is too short to match.
    EXPECT_EQ(stringByReplacingOccurrencesOfString("aaa", "aa", "b"), "ba");
    EXPECT_EQ(stringByReplacingOccurrencesOfString("a.b.c", ".", "::"), "a::b::c");
    // An empty search text changes nothing.
    EXPECT_EQ(stringByReplacingOccurrencesOfString("abc", "", "x"), "abc");
    EXPECT_EQ(stringByReplacingOccurrencesOfString("2015-06-01T10:20:30", "T", " "), "2015-06-01 10:20:30");
}

TEST(Strings, TrimmingWithThePlatformWhitespaceSets) {
    auto ws = CharacterSet::whitespaceCharacterSet();
    auto wsnl = CharacterSet::whitespaceAndNewlineCharacterSet();
    // Space separators (no-break space, ideographic space) and the tab are whitespace...
    EXPECT_EQ(stringByTrimmingCharactersInSet(" \t abc\xC2\xA0", ws), "abc");
    // Only the ends are trimmed; the space between x and y stays.
    EXPECT_EQ(stringByTrimmingCharactersInSet("\xE3\x80\x80x y\xE3\x80\x80", ws), "x y");
    // ...line feeds are not.
    EXPECT_EQ(stringByTrimmingCharactersInSet("\nabc\n", ws), "\nabc\n");
    // The last three bytes are U+2028, the line separator, which belongs to the newline part of
    // the combined set.
    EXPECT_EQ(stringByTrimmingCharactersInSet("\r\n abc \n\xE2\x80\xA8", wsnl), "abc");
    // A text made up of nothing but members of the set shrinks to an empty string.
    EXPECT_EQ(stringByTrimmingCharactersInSet(" \t ", ws), "");
    EXPECT_EQ(stringByTrimmingCharactersInSet("", ws), "");
}

TEST(Strings, CharacterSets) {
    auto digits = CharacterSet::decimalDigitCharacterSet();
    EXPECT_TRUE(digits.characterIsMember(U'7'));
    EXPECT_TRUE(digits.characterIsMember(U'\u0663'));   // ARABIC-INDIC DIGIT THREE
    EXPECT_FALSE(digits.characterIsMember(U'\u00BD'));  // a fraction is a number, not a digit
    EXPECT_FALSE(digits.characterIsMember(U'a'));
    EXPECT_FALSE(CharacterSet::whitespaceCharacterSet().characterIsMember(U'\n'));
    EXPECT_TRUE(CharacterSet::newlineCharacterSet().characterIsMember(U'\u2029'));
    EXPECT_TRUE(CharacterSet::letterCharacterSet().characterIsMember(U'\u00E9'));
    EXPECT_TRUE(CharacterSet::letterCharacterSet().characterIsMember(U'\u0301'));  // marks count as letters
    auto special = CharacterSet::characterSetWithCharactersInString("/?%\xC3\xA9");
    EXPECT_TRUE(special.characterIsMember(U'?'));
    EXPECT_TRUE(special.characterIsMember(U'\u00E9'));
    EXPECT_FALSE(special.characterIsMember(U'a'));
    EXPECT_TRUE(special.invertedSet().characterIsMember(U'a'));
    EXPECT_FALSE(special.invertedSet().characterIsMember(U'/'));
    EXPECT_TRUE(CharacterSet::characterSetWithRange(U'a', U'f').characterIsMember(U'c'));
    EXPECT_FALSE(CharacterSet::characterSetWithRange(U'a', U'f').characterIsMember(U'g'));
    // 0x110000 is one above the last code point, U+10FFFF; it counts as no member instead of
    // causing an error.
    EXPECT_FALSE(digits.characterIsMember(0x110000));

    // The digits stand at 2 and 4: a forward search finds the first and a backward one the last.
    // Anchored, only the "a" at the start is looked at, so nothing is found.
    EXPECT_EQ(rangeOfCharacterFromSet("ab1c2", digits), Range(2, 1));
    EXPECT_EQ(rangeOfCharacterFromSet("ab1c2", digits, BackwardsSearch), Range(4, 1));
    EXPECT_FALSE(rangeOfCharacterFromSet("ab1c2", digits, AnchoredSearch).found());
    EXPECT_EQ(rangeOfCharacterFromSet(std::string(kStringsEmoji) + "1", digits), Range(2, 1));
    // The found range covers the whole character, here both units of the pair.
    EXPECT_EQ(rangeOfCharacterFromSet(std::string(kStringsEmoji) + "1", CharacterSet::symbolCharacterSet()),
              Range(0, 2));
}

TEST(Strings, CaseMappingIsLocaleIndependent) {
    Locale::setCurrent(Locale("tr_TR"));  // a Turkish locale must not dot the capital I
    EXPECT_EQ(uppercaseString("istanbul"), "ISTANBUL");
    EXPECT_EQ(lowercaseString("I"), "i");
    // Upper-casing can lengthen a text: ß has no single capital here and becomes SS.
    EXPECT_EQ(uppercaseString("stra\xC3\x9F"
                              "e"),
              "STRASSE");
    EXPECT_EQ(uppercaseString("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
    EXPECT_EQ(lowercaseString("\xC3\x89"
                              "COLE"),
              "\xC3\xA9"
              "cole");
    // Clears the Turkish locale, which would otherwise stay in force for later tests.
    Locale::setCurrent(std::nullopt);
}

TEST(Strings, CapitalizedStartsEachWord) {
    struct Case {
        std::string text, capitalized;
    };
    // Letters after the first of a word are lowered, so "wORLD" becomes "World". An opening
    // parenthesis lets a new word begin, while ç inside "français" does not. Characters without
    // case, as in the Chinese text, stay unchanged.
    const Case cases[] = {
        {"one", "One"},
        {"hello wORLD", "Hello World"},
        {"fran\xC3\xA7"
         "ais",
         "Fran\xC3\xA7"
         "ais"},
        {"portugu\xC3\xAAs (brasil)", "Portugu\xC3\xAAs (Brasil)"},
        {"\xC3\xA9"
         "cole",
         "\xC3\x89"
         "cole"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(capitalizedString(c.text), c.capitalized) << c.text;
}
