/*
 * Compares percent encoding and decoding with the results of Python's urllib.parse, so the
 * expected strings mostly come from a second implementation. A shared list of samples runs through
 * each character set, through the legacy escaping and through a round trip. Fixed strings cover
 * what the samples do not: extra characters to escape and malformed input.
 */
#include "platform/foundation/PercentEncoding.h"

#include <gtest/gtest.h>

#include "PythonOracle.h"

using pf::URLCharacterSet;

namespace {

// The sample with a zero byte needs an explicit length, or it would end at that byte. Its 11
// counts the ten bytes written plus the literal's terminator, so it ends in a zero byte too.
const std::vector<std::string> kSamples = {
    "",
    "plain",
    "a b&c=d/e.f~g",
    "a b?c=d&e+f/g",
    "\xC3\xA9t\xC3\xA9 100%",
    "!*'();:@&=+$,/?%#[]",
    "\"<>\\^`{|}",
    std::string("nul\0ctl\x01\x1F\x7F", 11),
    "\xF0\x9F\x98\x80 emoji",
    "-._~",
    "/static/Data/1/Google Drive",
};

struct SetCase {
    const char* name;
    URLCharacterSet set;
    // The same set for Python's quote(), which always keeps letters, digits and "_.-~".
    const char* pythonSafe;
};

}  // namespace

TEST(PercentEncoding, EscapesAsPythonQuoteDoes) {
    // The last row has no extra safe characters, because the four added to the alphanumerics are
    // those Python keeps anyway.
    const SetCase sets[] = {
        {"query", URLCharacterSet::URLQueryAllowed(), "!$&'()*+,/:;=?@"},
        {"path", URLCharacterSet::URLPathAllowed(), "!$&'()*+,/:=@"},
        {"host", URLCharacterSet::URLHostAllowed(), "!$&'()*+,:;=[]"},
        {"fragment", URLCharacterSet::URLFragmentAllowed(), "!$&'()*+,/:;=?@"},
        {"user", URLCharacterSet::URLUserAllowed(), "!$&'()*+,;="},
        {"password", URLCharacterSet::URLPasswordAllowed(), "!$&'()*+,;="},
        {"alphanumerics and -._~", URLCharacterSet::alphanumerics().adding("-._~"), ""},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        // One call handles all samples for a set, and results are matched by index. The safe list
        // is wrapped in triple quotes because it contains a single quote itself.
        auto expected = pftest::pythonMap("from urllib.parse import quote",
                                          std::string("quote(s, safe=") + "'''" + set.pythonSafe + "''')", kSamples);
        for (std::size_t i = 0; i < kSamples.size(); ++i)
            EXPECT_EQ(pf::stringByAddingPercentEncoding(kSamples[i], set.set), expected[i]) << kSamples[i];
    }
}

TEST(PercentEncoding, LegacyEscapesFollowRFC2396) {
    auto expected =
        pftest::pythonMap("from urllib.parse import quote", "quote(s, safe=\"-_.!~*'();/?:@&=+$,\")", kSamples);
    for (std::size_t i = 0; i < kSamples.size(); ++i)
        EXPECT_EQ(pf::stringByAddingLegacyPercentEscapes(kSamples[i]), expected[i]) << kSamples[i];

    // The second argument names characters to escape on top of the usual ones. Here "." becomes
    // %2E, while "~" is not listed and stays.
    EXPECT_EQ(pf::stringByAddingLegacyPercentEscapes("a b&c=d/e.f~g", "!*'();:@&=+$,/?%#[]."),
              "a%20b%26c%3Dd%2Fe%2Ef~g");
    EXPECT_EQ(pf::stringByAddingLegacyPercentEscapes("a b?c=d&e+f/g", "?=&+"), "a%20b%3Fc%3Dd%26e%2Bf/g");
    // A percent sign is escaped even though it is not in the list.
    EXPECT_EQ(pf::stringByAddingLegacyPercentEscapes("\xC3\xA9%", "?=&+"), "%C3%A9%25");
}

TEST(PercentEncoding, RemovingRoundTripsAndRefusesBadEscapes) {
    for (const auto& sample : kSamples) {
        // The narrowest set escapes everything but letters and digits, so the round trip sends the
        // most bytes through the decoder.
        auto encoded = pf::stringByAddingPercentEncoding(sample, URLCharacterSet::alphanumerics());
        EXPECT_EQ(pf::stringByRemovingPercentEncoding(encoded), sample);
    }
    // A plus sign stays a plus sign, and hex digits may be in either case.
    auto decoded =
        pftest::pythonMap("from urllib.parse import unquote_to_bytes", "unquote_to_bytes(s).decode('utf-8', 'strict')",
                          {"a%20b+c", "%C3%A9%c3%a9", "%F0%9F%98%80", "%2F..%2F"});
    EXPECT_EQ(pf::stringByRemovingPercentEncoding("a%20b+c"), decoded[0]);
    EXPECT_EQ(pf::stringByRemovingPercentEncoding("%C3%A9%c3%a9"), decoded[1]);
    EXPECT_EQ(pf::stringByRemovingPercentEncoding("%F0%9F%98%80"), decoded[2]);
    EXPECT_EQ(pf::stringByRemovingPercentEncoding("%2F..%2F"), decoded[3]);

    // The first four are broken escapes. The others are well formed but do not decode to UTF-8: a
    // stray byte, a cut-off sequence, an overlong slash, a surrogate, and a code point above
    // U+10FFFF.
    for (const char* bad : {"100%zz", "%", "%4", "a%g0", "%FF", "%C3", "%C0%AF", "%ED%A0%80", "%F4%90%80%80"})
        EXPECT_EQ(pf::stringByRemovingPercentEncoding(bad), std::nullopt) << bad;
    EXPECT_FALSE(pf::hasValidPercentEscapes("100%zz"));
    // Looks only at the form of the escapes, so %FF passes here although removing it is refused
    // above.
    EXPECT_TRUE(pf::hasValidPercentEscapes("%FF%20"));
}
