/*
 * Covers searching, replacing, comparing and locale-aware ordering of UTF-8 strings, with the
 * behaviour chosen by option flags that can be combined. Ranges count UTF-16 units of the searched
 * text, never of the needle. Without LiteralSearch, canonically equal spellings such as é and e +
 * U+0301 are the same text; with it, the units themselves are compared. Tables of cases drive
 * three of the tests. The collation test also changes the current locale and has to put it back.
 */
#include "platform/foundation/StringSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/Locale.h"

using namespace pf;

namespace {
// Four bytes in UTF-8 but two UTF-16 units, so whatever follows it starts two units later.
const char* kEmoji = "\xF0\x9F\x98\x80";
}

TEST(StringSearch, CaseInsensitiveAccents) {
    struct Case {
        std::string text, needle;
        unsigned options;
        // A default Range() stands for "no match".
        Range expected;
    };
    // The found length may differ from the needle's: "STRASSE" has seven letters but covers the
    // six units of "Straße". Some literals are split after an escape because a following hex digit
    // would be read as part of it: \xA9 before an "e" would become \xA9e.
    const std::vector<Case> cases = {
        {"Caf\xC3\xA9", "CAF\xC3\x89", CaseInsensitiveSearch, Range(0, 4)},
        {"Caf\xC3\xA9", "CAF\xC3\x89", 0, Range()},
        {"Caf\xC3\xA9", "cafe", CaseInsensitiveSearch, Range()},
        {"Caf\xC3\xA9", "cafe", CaseInsensitiveSearch | DiacriticInsensitiveSearch, Range(0, 4)},
        {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e",
         "BRULEE", CaseInsensitiveSearch | DiacriticInsensitiveSearch, Range(6, 6)},
        {"Cr\xC3\xA8me", "\xC3\xA8", DiacriticInsensitiveSearch, Range(2, 1)},
        {"Stra\xC3\x9F"
         "e",
         "STRASSE", CaseInsensitiveSearch, Range(0, 6)},
        // Canonical equivalence: precomposed and decomposed accents match, and
        // the range covers the decomposed pair.
        {"Cafe\xCC\x81 noir", "\xC3\xA9", 0, Range(3, 2)},
        {"Caf\xC3\xA9", "e\xCC\x81", 0, Range(3, 1)},
        {"Cafe\xCC\x81 noir", "\xC3\xA9", LiteralSearch, Range()},
        // A match never splits a base letter from its accent...
        {"Cafe\xCC\x81", "e", 0, Range()},
        {"Cafe\xCC\x81", "Cafe", CaseInsensitiveSearch, Range()},
        // ...except in a literal search, which compares units.
        {"Cafe\xCC\x81", "e", LiteralSearch, Range(3, 1)},
        // Ranges are UTF-16 units of the searched text.
        {std::string(kEmoji) + " \xC3\x89"
                               "clair",
         "\xC3\xA9"
         "CLAIR",
         CaseInsensitiveSearch, Range(3, 6)},
        {std::string(kEmoji) + "x" + kEmoji, kEmoji, BackwardsSearch, Range(3, 2)},
        {std::string(kEmoji) + "x" + kEmoji, kEmoji, BackwardsSearch | LiteralSearch, Range(3, 2)},
        {"abc", "", 0, Range()},
        {"", "a", 0, Range()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangeOfString(c.text, c.needle, c.options), c.expected)
            << c.text << " / " << c.needle << " / " << c.options;
}

TEST(StringSearch, DirectionAnchorsAndRanges) {
    struct Case {
        unsigned options;
        // Left empty, the whole text is searched.
        std::optional<Range> range;
        std::string needle;
        Range expected;
    };
    // The searched text is "abcabc", with matches at 0 and 3. AnchoredSearch accepts a match only
    // at the start of the range, or at its end together with BackwardsSearch. Range(1, 5) covers
    // "bcabc", and the result 3 still counts from the start of the text, not of the range.
    // Range(1, 100) runs past the end and is cut to the text.
    const std::vector<Case> cases = {
        {0, {}, "abc", Range(0, 3)},
        {BackwardsSearch, {}, "abc", Range(3, 3)},
        {AnchoredSearch, {}, "abc", Range(0, 3)},
        {AnchoredSearch, {}, "bc", Range()},
        {AnchoredSearch | BackwardsSearch, {}, "bc", Range(4, 2)},
        {AnchoredSearch | BackwardsSearch, {}, "ab", Range()},
        {AnchoredSearch | CaseInsensitiveSearch, {}, "ABC", Range(0, 3)},
        {0, Range(1, 5), "abc", Range(3, 3)},
        {0, Range(0, 2), "abc", Range()},
        {AnchoredSearch, Range(3, 3), "abc", Range(3, 3)},
        {LiteralSearch, Range(1, 100), "abc", Range(3, 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangeOfString("abcabc", c.needle, c.options, c.range), c.expected) << c.needle << " " << c.options;
    EXPECT_TRUE(containsString("Hello World", "o W"));
    EXPECT_FALSE(containsString("Hello World", "o w"));
    EXPECT_TRUE(localizedCaseInsensitiveContainsString("Hello World", "O W"));
}

TEST(StringSearch, ReplacingWithOptions) {
    EXPECT_EQ(stringByReplacingOccurrencesOfString("Hello HELLO h\xC3\xA9llo", "hello", "bye",
                                                   CaseInsensitiveSearch | DiacriticInsensitiveSearch),
              "bye bye bye");
    // Each search goes on where the last match ended: anchored, the run at the start.
    EXPECT_EQ(stringByReplacingOccurrencesOfString("aaaba", "a", "x", AnchoredSearch), "xxxba");
    // Going backwards, the pair at 1 and 2 is taken first and the "a" at 0 is left over, giving
    // "ab"; a forward search would give "ba".
    EXPECT_EQ(stringByReplacingOccurrencesOfString("aaa", "aa", "b", BackwardsSearch), "ab");
    // The range starts inside the first "abc", so only the second one is replaced and the text
    // before the range is kept.
    EXPECT_EQ(stringByReplacingOccurrencesOfString("abcabc", "abc", "-", 0, Range(1, 5)), "abc-");
    // The match lies behind a surrogate pair, so mixing up bytes and units would damage the emoji.
    EXPECT_EQ(stringByReplacingOccurrencesOfString(std::string(kEmoji) + "A", "a", "b", CaseInsensitiveSearch),
              std::string(kEmoji) + "b");
}

TEST(StringSearch, Comparisons) {
    using R = ComparisonResult;
    struct Case {
        std::string a, b;
        unsigned options;
        R expected;
    };
    // As text, "file2" comes after "file10" because 2 is greater than 1; with NumericSearch the
    // digit runs count as 2 and 10, and leading zeros have no weight. In a literal comparison é
    // (U+00E9) comes after the plain e (U+0065) that starts the decomposed form.
    const std::vector<Case> cases = {
        {"abc", "abd", 0, R::OrderedAscending},
        {"abc", "ABD", CaseInsensitiveSearch, R::OrderedAscending},
        {"b", "A", 0, R::OrderedDescending},
        {"\xC3\x89", "\xC3\xA9", CaseInsensitiveSearch, R::OrderedSame},
        {"\xC3\xA9", "e\xCC\x81", 0, R::OrderedSame},
        {"\xC3\xA9", "e\xCC\x81", LiteralSearch, R::OrderedDescending},
        {"\xC3\xA9", "e", DiacriticInsensitiveSearch, R::OrderedSame},
        {"file2", "file10", NumericSearch, R::OrderedAscending},
        {"file2", "file10", 0, R::OrderedDescending},
        {"file010", "file10", NumericSearch, R::OrderedSame},
        {"ab", "abc", 0, R::OrderedAscending},
        // UTF-16 order: a supplementary character sorts before U+FFFD.
        {"\xEF\xBF\xBD", kEmoji, 0, R::OrderedDescending},
        {"\xEF\xBF\xBD", kEmoji, LiteralSearch, R::OrderedDescending},
    };
    for (const auto& c : cases) EXPECT_EQ(compare(c.a, c.b, c.options), c.expected) << c.a << " / " << c.b;
    EXPECT_TRUE(isEqualIgnoringCase("en0", "EN0"));
    EXPECT_EQ(caseInsensitiveCompare("en1", "EN2"), R::OrderedAscending);
}

TEST(StringSearch, LocalizedCollation) {
    Locale en("en_US");
    std::vector<std::string> names{"file10", "File2", "file1", "\xC3\xA9t\xC3\xA9", "zoo", "apple"};
    // std::sort needs a strict "less than", so only OrderedAscending counts; returning true for
    // equal names would break its rules.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return localizedStandardCompare(a, b, en) == ComparisonResult::OrderedAscending;
    });
    // Digit runs are ordered as numbers, which puts "File2" before "file10" in spite of its
    // capital, and "été" is filed under e, not behind z.
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "\xC3\xA9t\xC3\xA9", "file1", "File2", "file10", "zoo"}));
    EXPECT_EQ(localizedCaseInsensitiveCompare("a", "B", en), ComparisonResult::OrderedAscending);
    // Without a locale the code units decide: "a" is 97 and "B" is 66. The collation above gives
    // the opposite order.
    EXPECT_EQ(compare("a", "B"), ComparisonResult::OrderedDescending);
    EXPECT_EQ(localizedCaseInsensitiveCompare("ABC", "abc", en), ComparisonResult::OrderedSame);
    // localizedCompare lets case break the tie that the case-insensitive variant leaves.
    EXPECT_NE(localizedCompare("ABC", "abc", en), ComparisonResult::OrderedSame);
    // The locale's rules: Swedish puts ö after z, German before.
    EXPECT_EQ(localizedCompare("\xC3\xB6", "z", Locale("sv_SE")), ComparisonResult::OrderedDescending);
    EXPECT_EQ(localizedCompare("\xC3\xB6", "z", Locale("de_DE")), ComparisonResult::OrderedAscending);
    // Called without a locale, localizedCompare follows the current one.
    Locale::setCurrent(Locale("sv_SE"));
    EXPECT_EQ(localizedCompare("\xC3\xB6", "z"), ComparisonResult::OrderedDescending);
    // Clears the override, so tests that run later are not ordered by Swedish rules.
    Locale::setCurrent(std::nullopt);
}
