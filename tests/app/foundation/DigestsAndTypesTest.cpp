/*
 * Checks Base64 text, hex digests and file types derived from path extensions. The encoders are
 * compared with fixed vectors and then, over a shared list of samples, with what Python's own
 * modules compute. The type lookups use a table of paths and expected MIME types.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/NSData_Additions.h"
#include "app/foundation/NSString_Additions+Digests.h"
#include "app/foundation/NSString_VLPathAdditions.h"
#include "platform/foundation/PythonOracle.h"

namespace {

// Taking a string_view keeps embedded zero bytes, because the length comes from the view and not
// from a terminator.
pf::Data bytes(std::string_view text) {
    return pf::Data(text.begin(), text.end());
}

// Lengths 0 to 3 cover each Base64 padding case. The last sample needs its explicit length, as its
// first byte is zero.
const std::vector<std::string> kSamples = {
    "", "a", "ab", "abc", "\xC3\xA9t\xC3\xA9", std::string(1000, 'x'), std::string("\x00\xFF\x10", 3)};

TEST(DigestsTest, Base64AsRFC4648) {
    EXPECT_EQ(base64StringforData(bytes("abc")), "YWJj");
    EXPECT_EQ(base64StringforData(bytes("ab")), "YWI=");
    EXPECT_EQ(base64StringforData(bytes("a")), "YQ==");
    EXPECT_EQ(base64StringforData({}), "");
    auto expected = pftest::pythonMap("import base64", "base64.b64encode(s)", kSamples);
    for (std::size_t i = 0; i < kSamples.size(); ++i) {
        const std::string text = base64StringforData(bytes(kSamples[i]));
        EXPECT_EQ(text, expected[i]);
        // Each started group of three bytes gives four characters: 1000 bytes make 334 groups and
        // 1336 characters, and empty input gives 0.
        EXPECT_EQ(text.size(), 4 * ((kSamples[i].size() + 2) / 3));  // no line breaks
    }
}

TEST(DigestsTest, HexDigestsInTheirLetterCases) {
    // FIPS 180-4 and RFC 1321 vectors of "abc".
    EXPECT_EQ(SHA256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(MD5String("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5(bytes("abc")), "900150983cd24fb0d6963f7d28e17f72");

    auto sha = pftest::pythonMap("import hashlib", "hashlib.sha256(s).hexdigest()", kSamples);
    auto md5 = pftest::pythonMap("import hashlib", "hashlib.md5(s).hexdigest()", kSamples);
    // The expected value cuts the sample in the same way: the one that starts with a zero byte is
    // hashed as empty input.
    auto md5OfCString =
        pftest::pythonMap("import hashlib", "hashlib.md5(s.split(b'\\0')[0]).hexdigest().upper()", kSamples);
    for (std::size_t i = 0; i < kSamples.size(); ++i) {
        EXPECT_EQ(SHA256(kSamples[i]), sha[i]);
        EXPECT_EQ(MD5(bytes(kSamples[i])), md5[i]);
        // The text digest stops at the first zero byte, as a C string does.
        EXPECT_EQ(MD5String(kSamples[i]), md5OfCString[i]);
    }
}

TEST(PathTypesTest, TypesOfTheContentExtensions) {
    struct Case {
        const char* path;
        const char* mime;
    } cases[] = {
        {"/a/photo.JPG", "image/jpeg"},   {"clip.mp4", "video/mp4"},  {"song.mp3", "audio/mpeg"},
        {"notes.pdf", "application/pdf"}, {"page.html", "text/html"}, {"list.csv", "text/csv"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(vl_UTIFromFilePathExtension(c.path)) << c.path;
        EXPECT_EQ(vl_MIMETypeFromFilePathExtension(c.path), c.mime) << c.path;
    }
    // Spelling and letter case do not matter: jpg and jpeg share one identifier, and JPG above has
    // the same MIME type.
    EXPECT_EQ(vl_UTIFromFilePathExtension("/a/photo.jpg"), vl_UTIFromFilePathExtension("photo.jpeg"));
    EXPECT_EQ(vl_UTIFromFilePathExtension("README"), std::nullopt);
    EXPECT_EQ(vl_MIMETypeFromFilePathExtension("README"), std::nullopt);
    // An extension no type claims has a dynamic identifier and no MIME type.
    EXPECT_TRUE(vl_UTIFromFilePathExtension("file.qqqzz"));
    EXPECT_EQ(vl_MIMETypeFromFilePathExtension("file.qqqzz"), std::nullopt);
}

}  // namespace
