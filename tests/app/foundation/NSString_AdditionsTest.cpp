#include "app/foundation/NSString_Additions.h"

#include <gtest/gtest.h>

#include <string>

#include "FoundationTestSupport.h"

namespace {

TEST(StringAdditionsTest, Emptiness) {
    EXPECT_TRUE(isNilOrEmpty(std::nullopt));
    EXPECT_TRUE(isNilOrEmpty(""));
    EXPECT_TRUE(isNilOrEmpty(" \t "));
    EXPECT_TRUE(isNilOrEmpty("\u00a0\u2003"));  // other space separators count as whitespace
    EXPECT_FALSE(isNilOrEmpty("\n"));           // line feeds do not
    EXPECT_FALSE(isNilOrEmpty(" a "));
    EXPECT_TRUE(isEmptyOrWhitespace(""));
    EXPECT_FALSE(isEmptyOrWhitespace("\r\n"));
}

TEST(StringAdditionsTest, SSIDChecksAtTheirBoundaries) {
    const std::string letters31(31, 'a');
    EXPECT_FALSE(hasTooManyCharsForSSID(letters31));
    EXPECT_TRUE(hasTooManyCharsForSSID(letters31 + "b"));
    // Surrounding whitespace does not count.
    EXPECT_FALSE(hasTooManyCharsForSSID("  " + letters31 + "\t"));
    EXPECT_FALSE(hasEnoughCharsForSSID("abc"));
    EXPECT_FALSE(hasEnoughCharsForSSID("  abc  "));
    EXPECT_TRUE(hasEnoughCharsForSSID("abcd"));
    EXPECT_TRUE(hasEnoughCharsForSSID("a  b"));
    // Characters count as the platform counts them: an emoji is two.
    EXPECT_TRUE(hasEnoughCharsForSSID("\U0001F600\U0001F600"));

    EXPECT_TRUE(isValidSSID("My Net"));
    EXPECT_TRUE(hasSpecialCharacters("My Net"));
    EXPECT_FALSE(hasSpecialCharacters("MyNet2"));
    EXPECT_TRUE(hasSpecialCharacters(""));
    EXPECT_FALSE(isValidSSID(""));
    EXPECT_FALSE(isValidSSID("caf\u00e9"));
    EXPECT_FALSE(isValidSSID("net\n"));
}

TEST(StringAdditionsTest, CurrentSSID) {
    EXPECT_FALSE(isIdenticalToCurrentSSID("Home"));  // nothing installed
    auto connection = apptest::FakeConnection::install();
    EXPECT_FALSE(isIdenticalToCurrentSSID("Home"));  // no device
    connection->device = VLCurrentDevice{"Home", 2};
    EXPECT_TRUE(isIdenticalToCurrentSSID("Home"));
    EXPECT_FALSE(isIdenticalToCurrentSSID("home"));
    VLConnectionServicesProvider::setCurrent(nullptr);
}

TEST(StringAdditionsTest, EmailAddresses) {
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"a@b.c", false},  // 5 characters
        {"a@b.co", true},  // 6
        {"Ann.Lee@Example.COM", true},
        {"ann..lee@example.com", false},
        {"ann.lee@example.c", false},  // final label of 1 letter
        {"ann@example.museum", true},  // long final labels are real domains
        {"ann@example.photography", true},
        {"ann@example.co2", false},
        {"ann+tag@mail.example.org", true},
        {"ann@-example.com", false},
        {"ann@exa-mple.com", true},
        {"ann@example", false},
        {"@example.com", false},
        {"ann@example.com\n", false},
        {"      ", false},
        {"ann lee@example.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidEmailAddressFormat(c.address), c.valid) << c.address;
    EXPECT_TRUE(isValidEmailAddressFormat("ann@example." + std::string(63, 'x')));
    EXPECT_FALSE(isValidEmailAddressFormat("ann@example." + std::string(64, 'x')));
}

TEST(StringAdditionsTest, Passwords) {
    EXPECT_FALSE(isValidPasswordFormat("abc"));
    EXPECT_TRUE(isValidPasswordFormat("abcd"));
    EXPECT_TRUE(isValidPasswordFormat(std::string(64, 'p')));
    EXPECT_FALSE(isValidPasswordFormat(std::string(65, 'p')));
    EXPECT_FALSE(isValidPasswordFormat("pass word"));
    EXPECT_FALSE(isValidPasswordFormat("password\n"));
    EXPECT_FALSE(isValidPasswordFormat("pass\tword"));
    EXPECT_TRUE(isValidPasswordFormat("p\u00e4ss!#"));
}

TEST(StringAdditionsTest, FolderNames) {
    for (const char* valid : {"Holiday", "a", "My Photos", "a;b", "a.b", "a{b}", "Caf\u00e9"})
        EXPECT_TRUE(isValidFolderNameFormat(valid)) << valid;
    for (const char* invalid : {"", " lead", "\tlead", ".hidden", ";x", "{x", "}x", "a/b", "a?b", "a%b", "a*b", "a:b",
                                "a|b", "a\"b", "a<b", "a>b", "a\\b", "/", "\\start"})
        EXPECT_FALSE(isValidFolderNameFormat(invalid)) << invalid;
    EXPECT_FALSE(isValidFolderNameLength(""));
    EXPECT_TRUE(isValidFolderNameLength("x"));
    EXPECT_TRUE(isValidFolderNameLength(std::string(255, 'x')));
    EXPECT_FALSE(isValidFolderNameLength(std::string(256, 'x')));
}

TEST(StringAdditionsTest, FileNames) {
    for (const char* valid : {"a.b", "abc", "movie.mp4", "a b.c d", "a/b"})  // the middle character may be anything
        EXPECT_TRUE(isValidFileNameFormat(valid)) << valid;
    for (const char* invalid : {"", "ab", "a?b?c", "a.b;", "{a}.b", "a.b\\", "a:b:c", "*.*"})
        EXPECT_FALSE(isValidFileNameFormat(invalid)) << invalid;
}

TEST(StringAdditionsTest, ContentTypesByName) {
    struct Case {
        const char* name;
        VLContentType type;
    } cases[] = {
        {"Holiday.JPG", VLContentPicture},
        {"scan.tiff", VLContentPicture},
        {"IMG_0042.HEIC", VLContentPicture},
        {"burst.heif", VLContentPicture},
        {"getThumb.psp?type=jpg", VLContentPicture},
        {"clip.ts", VLContentMovie},
        {"clip.M2TS", VLContentMovie},
        {"stream?format=mp4", VLContentMovie},
        {"song.M4A", VLContentMusic},
        {"song=mp3", VLContentUnknown},  // music only after a full stop
        {"notes.csv", VLContentDocuments},
        {"page.HTML", VLContentDocuments},
        {"doc=pdf", VLContentUnknown},
        {"archive.zip", VLContentUnknown},
        {".mp3", VLContentUnknown},  // a character is needed before the full stop
        {"x.mp3", VLContentMusic},
        {"movie.mp4.part", VLContentUnknown},
        {"/static/Data/1/My%20Clip.mkv", VLContentMovie},
        {"", VLContentUnknown},
        {"..jpg", VLContentPicture},
        {"=gif", VLContentUnknown},
        {"ÉTÉ.JPG", VLContentPicture},
        {"photo.jpg ", VLContentUnknown},
        {"a.docx", VLContentDocuments},
        {"a.doc.txt", VLContentDocuments},
        {"a.tsx", VLContentUnknown},
        {"two\nlines.jpg", VLContentUnknown},  // a line break ends the name's "any character"
        {"two\r\n.mp3", VLContentUnknown},
        {"line\u2028sep.png", VLContentUnknown},
        {"clip.MKV", VLContentMovie},
    };
    for (const Case& c : cases) EXPECT_EQ(contentTypeForFileName(c.name), c.type) << c.name;
}

TEST(StringAdditionsTest, FileOperationKeywords) {
    EXPECT_EQ(stringForFileOperationType(1), "MOVE");
    EXPECT_EQ(stringForFileOperationType(9), "DELETEPLAYLIST");
    EXPECT_EQ(stringForFileOperationType(10), "DELETEPLAYLIST");
    EXPECT_EQ(stringForFileOperationType(11), "UNKNOWN");
    EXPECT_EQ(stringForFileOperationType(0), "UNKNOWN");
    // Every keyword a progress reply can carry reads back as its code.
    for (long code = 1; code <= 8; ++code) {
        if (code == 5) continue;  // "DOC" has no reverse entry
        EXPECT_EQ(fileOperationTypeForString(stringForFileOperationType(code)), code) << code;
    }
    EXPECT_EQ(fileOperationTypeForString("PROGRESS"), 12);
    EXPECT_EQ(fileOperationTypeForString("DOC"), 0);
    EXPECT_EQ(fileOperationTypeForString("DELETEPLAYLIST"), 0);
    EXPECT_EQ(fileOperationTypeForString("move"), 0);
}

TEST(StringAdditionsTest, OldNASFirmware) {
    struct Case {
        const char* version;
        bool old;
    } cases[] = {
        {"4.2.1", true},  {"4.0", true},    {"4.x.1", true},  // a part that is no number reads as 0
        {"4.3.1", false}, {"3.1.0", false}, {"5.0.0", false}, {"10.1", false}, {"4", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isBrisolaFWOld(c.version), c.old) << c.version;
}

TEST(StringAdditionsTest, DemoVideo) {
    EXPECT_FALSE(isMossvaleVideoURL("/static/Data/1/Sample/"));  // no name set: nothing matches
    setMossvaleVideoName("Demo Reel.mp4");
    EXPECT_TRUE(isMossvaleVideoURL("/static/Data/1/Sample/Demo Reel.mp4"));
    EXPECT_FALSE(isMossvaleVideoURL("/static/Data/1/sample/Demo Reel.mp4"));
    EXPECT_FALSE(isMossvaleVideoURL("/static/Data/1/Demo Reel.mp4"));
    setMossvaleVideoName("");
}

TEST(StringAdditionsTest, EarliestGenreWordSearch) {
    pf::Range range;  // not found yet
    EXPECT_TRUE(stringContainsString("Classic Rock / Pop", "pop", false, range, false));
    EXPECT_EQ(range, pf::Range(15, 3));
    EXPECT_TRUE(stringContainsString("Classic Rock / Pop", "ROCK", false, range, true));
    EXPECT_EQ(range, pf::Range(8, 4));
    // A later occurrence never replaces the range.
    EXPECT_FALSE(stringContainsString("Classic Rock / Pop", "pop", false, range, false));
    EXPECT_EQ(range, pf::Range(8, 4));
    EXPECT_FALSE(stringContainsString("Classic Rock / Pop", "Jazz", false, range, false));
    EXPECT_FALSE(stringContainsString("Classic Rock / Pop", std::nullopt, false, range, false));
    EXPECT_EQ(range, pf::Range(8, 4));

    pf::Range exact(3, 1);
    EXPECT_FALSE(stringContainsString("Hip-Hop/Rap", "rap", true, exact, false));
    EXPECT_EQ(exact, pf::Range(3, 1));
    EXPECT_TRUE(stringContainsString("R&B", "r&b", true, exact, false));
    EXPECT_EQ(exact, pf::Range(0, 3));
}

TEST(StringAdditionsTest, NamesAfterARename) {
    EXPECT_EQ(updatefinalNameExtensionFormSource("/a/movie.mp4", "/a/holiday", false), "holiday.mp4");
    EXPECT_EQ(updatefinalNameExtensionFormSource("/a/a.b.txt", "/a/new.name", false), "new.txt");
    EXPECT_EQ(updatefinalNameExtensionFormSource("/a/Folder", "/a/a.b", true), "a");
    EXPECT_EQ(updatefinalNameExtensionFormSource("/a/README", "/a/notes", false), "notes");
    EXPECT_EQ(updatefinalNameExtensionFormSource("movie.mp4", "holiday", false), "holiday.mp4");
}

TEST(StringAdditionsTest, AddressesAndModels) {
    EXPECT_EQ(getIPAddresPrefix("192.168.1.15"), "192.168.1");
    EXPECT_EQ(getIPAddresPrefix("localhost"), std::nullopt);
    EXPECT_EQ(getIPAddresPrefix(".5"), "");

    int object = 0;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&object));
    EXPECT_EQ(stringFromAddress(&object), expected);

    EXPECT_EQ(deviceFriendlyNameForPlatform("iPad4,9"), "iPad Mini 3 (Cellular)");
    EXPECT_EQ(deviceFriendlyNameForPlatform("iPhone9,4"), "iPhone 7 Plus");
    EXPECT_EQ(deviceFriendlyNameForPlatform("iPod7,1"), "iPod Touch 6G");
    EXPECT_EQ(deviceFriendlyNameForPlatform("iPhone10,1"), "iPhone10,1");
    EXPECT_EQ(deviceFriendlyNameForPlatform("ipad4,9"), "ipad4,9");
}

}  // namespace
