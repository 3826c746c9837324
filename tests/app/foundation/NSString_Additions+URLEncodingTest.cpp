#include "app/foundation/NSString_Additions+URLEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/PythonOracle.h"

namespace {

const std::vector<std::string> kEncodingSamples = {
    "",
    "plain-text_1~",
    "a b&c=d/e.f~g",
    "a b?c=d&e+f/g",
    "\xC3\xA9",  // é
    "%",
    ".",
    "~",
    "100%25 done",
    "!*'();:@&=+$,/?#[]",
    "\"<>\\^`{|}",
    std::string("ctl\x01\x1F\x7F", 6),
    "\xF0\x9F\x98\x80",
    "/static/Data/1/Google Drive",
    "http://host:8080/a b",
};

TEST(URLEncodingTest, ParameterValuesKeepOnlyLettersDigitsAndDashUnderscoreTilde) {
    // Python's quote always keeps ".", which the parameter form escapes too.
    auto expected =
        pftest::pythonMap("from urllib.parse import quote", "quote(s, safe='').replace('.', '%2E')", kEncodingSamples);
    for (std::size_t i = 0; i < kEncodingSamples.size(); ++i)
        EXPECT_EQ(encodedURLParameterString(kEncodingSamples[i]), expected[i]) << kEncodingSamples[i];

    EXPECT_EQ(encodedURLParameterString("a b&c=d/e.f~g"), "a%20b%26c%3Dd%2Fe%2Ef~g");
    EXPECT_EQ(encodedURLParameterString("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(encodedURLParameterString("%"), "%25");
    EXPECT_EQ(encodedURLParameterString("."), "%2E");
    EXPECT_EQ(encodedURLParameterString("~"), "~");
}

TEST(URLEncodingTest, PathsKeepSlashesAndColonsReadable) {
    auto expected =
        pftest::pythonMap("from urllib.parse import quote", "quote(s, safe=\"-_.!~*'();/:@$,\")", kEncodingSamples);
    for (std::size_t i = 0; i < kEncodingSamples.size(); ++i)
        EXPECT_EQ(encodedURLString(kEncodingSamples[i]), expected[i]) << kEncodingSamples[i];

    EXPECT_EQ(encodedURLString("a b?c=d&e+f/g"), "a%20b%3Fc%3Dd%26e%2Bf/g");
    EXPECT_EQ(encodedURLString("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(encodedURLString("%"), "%25");
    EXPECT_EQ(encodedURLString("."), ".");
    EXPECT_EQ(encodedURLString("~"), "~");
}

TEST(URLEncodingTest, DecodingLeavesUndecodableTextAlone) {
    EXPECT_EQ(decodedURLString("a%20b+c"), "a b+c");
    EXPECT_EQ(decodedURLString("100%zz"), "100%zz");
    EXPECT_EQ(decodedURLString("%"), "%");
    EXPECT_EQ(decodedURLString("%FF"), "%FF");  // not UTF-8
    EXPECT_EQ(decodedURLString("%c3%a9"), "\xC3\xA9");
    EXPECT_EQ(decodedURLString("%2Fstatic%2FData"), "/static/Data");
    // Both encoders round-trip through decoding.
    for (const std::string& sample : kEncodingSamples) {
        EXPECT_EQ(decodedURLString(encodedURLParameterString(sample)), sample);
        EXPECT_EQ(decodedURLString(encodedURLString(sample)), sample);
    }
}

}  // namespace
