/*
 * Pins down how RegularExpression matches, captures, replaces and rejects patterns, along with the
 * helper evaluateMatches, which takes pattern and text directly. Patterns and texts are UTF-8, but
 * the ranges that come back count UTF-16 units, so positions differ from byte offsets once a text
 * leaves ASCII. create returns null for a pattern that does not compile, and its result has to be
 * tested before use wherever that can happen.
 */
#include "platform/foundation/RegularExpression.h"

#include <gtest/gtest.h>

#include "platform/foundation/Strings.h"

using namespace pf;

namespace {
// The classes list lower-case letters only, so capitals need the CaseInsensitive option. The last
// label is limited to two to four letters, which is why "museum" fails.
const char* kEmail = "\\A[a-z0-9]+([-._+][a-z0-9]+)*@([a-z0-9]+(-[a-z0-9]+)*\\.)+[a-z]{2,4}\\z";
// ".+" asks for at least one character before the dot, so a bare ".mp3" does not match.
const char* kAudio = "^.+\\.((aac)|(aiff)|(mp3)|(wav)|(caf)|(m4a)|(m4p))$";
// Whitespace, semicolon, braces and dot are barred only as the first character; "My Folder;
// v2.{x}" may hold them further on.
const char* kFolderName = "^[^\\s\\/?%*:;|\"<>{}.][^\\/?%*:|\"<>\\\\]*$";
}  // namespace

TEST(RegularExpression, SelfMatchesIsAWholeTextMatch) {
    struct Case {
        const char* pattern;
        std::string text;
        bool matches;
    };
    const Case cases[] = {
        {kAudio, "song.mp3", true},
        {kAudio, "http://host/a/song.m4a", true},
        {kAudio, "song.mp3.txt", false},
        {kAudio, ".mp3", false},
        {"abc", "xabcx", false},  // not a search
        {"abc", "abc", true},
        {"^[a-zA-Z0-9 ]+$", "My Net 5", true},
        {"^[a-zA-Z0-9 ]+$", "", false},
        {"^\\S{4,64}$", "pass word", false},
        {"^\\S{4,64}$", "p\xC3\xA4ss", true},
        {kFolderName, "My Folder; v2.{x}", true},
        {kFolderName, ".hidden", false},
        {kFolderName, " lead", false},
        {kFolderName, "a/b", false},
        {kFolderName, "a\\b", false},
        {"(", "(", false},  // does not compile: matches nothing
    };
    for (const auto& c : cases) EXPECT_EQ(evaluateMatches(c.text, c.pattern), c.matches) << c.pattern << " " << c.text;
    // The suffixes in the pattern are lower case, so this text matches only through the option.
    EXPECT_TRUE(evaluateMatches("SONG.MP3", kAudio, RegularExpression::CaseInsensitive));
}

TEST(RegularExpression, AnchorsOfTheWholeText) {
    auto email = RegularExpression::create(kEmail, RegularExpression::CaseInsensitive);
    ASSERT_TRUE(email);
    EXPECT_TRUE(email->firstMatch("John.Doe+tag@Mail.Example.COM"));
    EXPECT_FALSE(email->firstMatch("john@example.com\n"));  // \z admits no final line feed
    EXPECT_FALSE(email->firstMatch("x john@example.com"));
    EXPECT_FALSE(email->firstMatch("john@example.museum"));
    // $ matches before a final line terminator; \z does not.
    EXPECT_TRUE(RegularExpression::create("abc$")->firstMatch("abc\n"));
    EXPECT_FALSE(RegularExpression::create("abc\\z")->firstMatch("abc\n"));
    // Multi-line anchors.
    auto lines = RegularExpression::create("^b$", RegularExpression::AnchorsMatchLines);
    // The "b" stands after "a" and a line feed, hence position 2.
    EXPECT_EQ(lines->rangeOfFirstMatch("a\nb\nc"), Range(2, 1));
    EXPECT_FALSE(RegularExpression::create("^b$")->firstMatch("a\nb\nc"));
}

TEST(RegularExpression, MatchesWithCapturesInUtf16Ranges) {
    auto re = RegularExpression::create("(\\d+)-(x)?(\\d+)");
    ASSERT_TRUE(re);
    EXPECT_EQ(re->numberOfCaptureGroups(), 3u);
    // The emoji takes two UTF-16 units and the space one, so "12-34" starts at 3 and its third
    // group, "34", at 3 + 3 = 6.
    std::string text = "\xF0\x9F\x98\x80 12-34, 5-x6";
    auto all = re->matches(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].range(), Range(3, 5));
    EXPECT_EQ(all[0].rangeAtIndex(1), Range(3, 2));
    EXPECT_FALSE(all[0].rangeAtIndex(2).found());  // the optional group took no part
    EXPECT_EQ(all[0].rangeAtIndex(3), Range(6, 2));
    EXPECT_EQ(substringWithRange(text, all[1].range()), "5-x6");
    // The pattern has three groups; asking for index 9 gives a range that is not found.
    EXPECT_FALSE(all[1].rangeAtIndex(9).found());
    EXPECT_EQ(re->numberOfMatches(text), 2u);
    // A range that runs past the end is accepted. The search starts at unit 8, behind "12-34"
    // (units 3 to 7), so only "5-x6" is left.
    EXPECT_EQ(re->numberOfMatches(text, Range(8, 100)), 1u);
    EXPECT_EQ(re->rangeOfFirstMatch(text, Range(4, 3)), Range(4, 3));  // only "2-3" lies in the range
    EXPECT_FALSE(re->firstMatch("no digits"));
}

TEST(RegularExpression, LookBehindAndCaseOptions) {
    // The look-behind demands the dollar sign but leaves it out of the range: "$" is at 5, the
    // digits at 6. The 7 has no dollar sign before it.
    EXPECT_EQ(RegularExpression::create("(?<=\\$)\\d+")->rangeOfFirstMatch("cost $42 or 7"), Range(6, 2));
    // É and é differ only in case, so this pair shows that case folding reaches beyond ASCII.
    EXPECT_FALSE(RegularExpression::create("caf\xC3\xA9")->firstMatch("CAF\xC3\x89"));
    EXPECT_TRUE(
        RegularExpression::create("caf\xC3\xA9", RegularExpression::CaseInsensitive)->firstMatch("CAF\xC3\x89"));
    EXPECT_TRUE(RegularExpression::create("a.b", RegularExpression::IgnoreMetacharacters)->matchesEntirely("a.b"));
    EXPECT_FALSE(RegularExpression::create("a.b", RegularExpression::IgnoreMetacharacters)->matchesEntirely("axb"));
    EXPECT_TRUE(RegularExpression::create("a.b", RegularExpression::DotMatchesLineSeparators)->matchesEntirely("a\nb"));
    EXPECT_FALSE(RegularExpression::create("a.b")->matchesEntirely("a\nb"));
}

TEST(RegularExpression, Replacing) {
    auto re = RegularExpression::create("(\\w+)@(\\w+)");
    EXPECT_EQ(re->stringByReplacingMatches("a@b, c@d", "$2 at $1"), "b at a, d at c");
    // A backslash in the template makes the dollar sign literal.
    EXPECT_EQ(re->stringByReplacingMatches("a@b", "\\$1"), "$1");
    EXPECT_EQ(re->stringByReplacingMatches("a@b", "$7"), "a@b");  // no such group: unchanged
    // Both the dollar sign and the backslash are special in a template, and escaping has to
    // protect both.
    EXPECT_EQ(re->stringByReplacingMatches("a@b", RegularExpression::escapedTemplateForString("$1\\")), "$1\\");
    std::string literal = "1+1=2? (yes) [a.b]*";
    auto exact = RegularExpression::create(RegularExpression::escapedPatternForString(literal));
    ASSERT_TRUE(exact);
    EXPECT_TRUE(exact->matchesEntirely(literal));
    // If the plus still meant "one or more", the start of the pattern would accept "11".
    EXPECT_FALSE(exact->matchesEntirely("11=2? (yes) [a.b]*"));
}

TEST(RegularExpression, InvalidPatternsGiveAnError) {
    ErrorPtr error;
    // The error's userInfo carries the rejected pattern. The last call passes no error pointer and
    // must still return null.
    EXPECT_EQ(RegularExpression::create("a(b", 0, &error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), kCocoaErrorDomain);
    EXPECT_EQ(error->code(), 2048);
    EXPECT_EQ(error->userInfo()["NSInvalidValue"].stringValue(), "a(b");
    EXPECT_EQ(RegularExpression::create("[z-a]"), nullptr);
}
