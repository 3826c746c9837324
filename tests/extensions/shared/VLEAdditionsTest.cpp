// The extensions' string, URL and image additions and the free-space check.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/VLConstants.h"
#include "extensions/shared/NSString+Additions.h"
#include "extensions/shared/NSURL+Additions.h"
#include "extensions/shared/UIImage+VLEAdditions.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLERemoteDeviceItem.h"
#include "extensions/shared/VLEUtils.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Bitmap.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

// Tests the helpers that escape and check text, build device URLs, make thumbnails and judge free
// disk space. Text and URL rules run through tables of input and expected result, while the
// thumbnail cases create real media files in a temporary directory and look at sizes and pixel
// colours. The URL functions depend on shared state, namely the current device and the service
// address in the user defaults, which a fixture sets up. The current device, its reaction and the
// free-space source belong to the whole process, so the teardowns clear them for the next test.
TEST(ExtensionStringsTest, EncodingsFollowTheirRules) {
    // The two encodings differ only in the slash and the dot: a parameter escapes both, a path
    // keeps both. Either way a space becomes %20, never a plus, and a real plus becomes %2B.
    // Characters outside ASCII are escaped byte by byte in UTF-8, so "ü" gives the two escapes
    // %C3%BC.
    struct Case {
        const char* text;
        const char* parameter;
        const char* path;
    } cases[] = {
        {"plain", "plain", "plain"},
        {"a b", "a%20b", "a%20b"},
        {"/static/Data/My Files/", "%2Fstatic%2FData%2FMy%20Files%2F", "/static/Data/My%20Files/"},
        {"a?b=c&d+e", "a%3Fb%3Dc%26d%2Be", "a%3Fb%3Dc%26d%2Be"},
        {"x.jpg", "x%2Ejpg", "x.jpg"},
        {"-_~", "-_~", "-_~"},
        {"\"#%", "%22%23%25", "%22%23%25"},
        {"ü", "%C3%BC", "%C3%BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vle::encodedURLParameterString(c.text), c.parameter);
        EXPECT_EQ(vle::encodedURLString(c.text), c.path);
        // One decoder has to undo both encodings, so every row is also checked backwards.
        EXPECT_EQ(vle::decodedURLString(c.parameter), c.text);
        EXPECT_EQ(vle::decodedURLString(c.path), c.text);
    }
    // Escapes that are not, or bytes that are not UTF-8, leave the text as it is.
    EXPECT_EQ(vle::decodedURLString("100%"), "100%");
    EXPECT_EQ(vle::decodedURLString("%zz"), "%zz");
    // FF is a proper hex escape, but that byte never occurs in UTF-8, so the decoded result is
    // given up and the input returned.
    EXPECT_EQ(vle::decodedURLString("%FF"), "%FF");
}

// Both checks cover the text from its first to its last character, so a stray space or a trailing
// line break makes an otherwise good value invalid.
TEST(ExtensionStringsTest, SignInFormatsAreCheckedWhole) {
    struct Case {
        const char* text;
        bool valid;
    } emails[] = {
        {"a@b.c", false},  // five characters, before the pattern
        {"a@b.co", true},  // six
        {"Upper@Example.COM", true},
        {"first.last+tag@mail-host.example.org", true},
        {"a@b.co\n", false},  // \z: no trailing line break
        {"a b@c.de", false},
        {"a..b@c.de", false},
        {"a@b.museum", false},  // the final label has 2 to 4 letters
        {"      ", false},
        {"", false},
        {"no-at-sign.com", false},
    };
    for (const Case& c : emails) EXPECT_EQ(vle::isValidEmailAddressFormat(c.text), c.valid) << c.text;
    // The table below keeps only a pointer to these characters, so the string has to live as long
    // as the table does.
    const std::string sixtyFour(64, 'p');
    // The length limits are tested from both sides: 3 characters fail and 4 pass, 64 pass and 65
    // fail in the check after the loop. Whitespace fails at any tested position, while letters
    // outside ASCII are allowed.
    const Case passwords[] = {
        {"abc", false},    {"abcd", true},    {sixtyFour.c_str(), true}, {"ab cd", false},
        {"abcd\n", false}, {"\tabcd", false}, {"pässwörd", true},
    };
    for (const Case& c : passwords) EXPECT_EQ(vle::isValidPasswordFormat(c.text), c.valid) << c.text;
    EXPECT_FALSE(vle::isValidPasswordFormat(sixtyFour + "p"));
}

// The base class supplies a home of the test's own, so the service address written to the user
// defaults stays out of the real ones.
class ExtensionURLsTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // These cases use the device alone, not the manager's reaction to it (its listing and API read).
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        // The pass-through check takes the service's host from this setting, so it must be present
        // before any URL is judged.
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value("https://remote.halvorn.com/"),
                                                            kUserDefaultsTalmetProductionBaseURL);
    }
    // The device goes first, while the empty reaction still holds, so that clearing it starts no
    // work.
    void TearDown() override {
        VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(nullptr);
    }
    // Only the bare address is set; the http scheme in the expected URLs is added when they are
    // built.
    static void useLocalDevice(const std::string& address) {
        auto item = VLPelloranNetworkItem::create();
        item->ipAddress = address;
        VLEDeviceManager::sharedManager()->setCurrentDevice(item);
    }
    // The space in the agent id is deliberate: it has to appear as %20 in every URL built for this
    // device.
    static void usePassThroughDevice() {
        VLEDeviceManager::sharedManager()->setCurrentDevice(
            VLERemoteDeviceItem::create({{"AgentId", "AG 1"}, {"CloudServerBaseUrl", "https://remote.halvorn.com/"}}));
    }
    // A missing URL becomes readable text, so a comparison fails with a message instead of
    // dereferencing null.
    static std::string text(const pf::URLPtr& url) { return url ? url->absoluteString() : "(none)"; }
};

TEST_F(ExtensionURLsTest, RequestsGoToTheCurrentDevice) {
    // With no current device and no address given there is nothing to build on, and the result is
    // null rather than a relative URL.
    EXPECT_EQ(vle::URLForAPIMethod("directoryList.psp"), nullptr);
    EXPECT_EQ(vle::extensionQuillonAbsoluteURLForRelativePath("/a.jpg"), nullptr);

    useLocalDevice("192.168.1.5");
    EXPECT_EQ(text(vle::extensionQuillonBaseURL()), "http://192.168.1.5");
    EXPECT_EQ(text(vle::URLForAPIMethod("directoryList.psp")), "http://192.168.1.5/directoryList.psp");
    // Parameters are joined with & exactly as given, so the caller encodes them: %2F stays as it
    // is and is not escaped again.
    EXPECT_EQ(
        text(vle::URLForAPIMethod("folderViewAllFiles.psp", std::vector<std::string>{"url=%2Fstatic", "dirId=3"})),
        "http://192.168.1.5/folderViewAllFiles.psp?url=%2Fstatic&dirId=3");
    // An empty list of parameters acts like none at all and leaves no trailing question mark.
    EXPECT_EQ(text(vle::URLForAPIMethod("serviceStatus.psp", std::vector<std::string>{})),
              "http://192.168.1.5/serviceStatus.psp");
    // A path is decoded first, so an encoded one is not encoded twice.
    for (const char* path : {"/static/Data/My Files/a+b.jpg", "/static/Data/My%20Files/a%2Bb.jpg"})
        EXPECT_EQ(text(vle::extensionQuillonAbsoluteURLForRelativePath(path)),
                  "http://192.168.1.5/static/Data/My%20Files/a%2Bb.jpg")
            << path;

    EXPECT_EQ(text(vle::extensionQuillonAbsoluteURLForRelativePath("/x y", "http://10.0.0.9:8080")),
              "http://10.0.0.9:8080/x%20y");
    // This variant takes a full address with scheme and port, while the next one takes a bare IP
    // address and adds the scheme itself.
    EXPECT_EQ(
        text(vle::URLForAPIMethodQueryParametersAddress("createFolder.psp", std::nullopt, "http://127.0.0.1:4711")),
        "http://127.0.0.1:4711/createFolder.psp");
    EXPECT_EQ(text(vle::URLForAPIMethodQueryParametersIPAddress("serviceStatus.psp", std::nullopt, "10.0.0.9")),
              "http://10.0.0.9/serviceStatus.psp");
}

TEST_F(ExtensionURLsTest, APassThroughDeviceDownloadsThroughTheService) {
    usePassThroughDevice();
    // For a device behind the service the file is not addressed by its own path: the path becomes
    // the url parameter of download.psp, below the segment with the agent id. Other calls are
    // simply appended after that segment, as the next check shows.
    const pf::URLPtr file = vle::extensionQuillonAbsoluteURLForRelativePath("/static/Data/a b.jpg");
    EXPECT_EQ(text(file),
              "https://remote.halvorn.com/vorrel/passthrough/AG%201/download.psp?url=/static/Data/a%20b.jpg");
    EXPECT_EQ(text(vle::URLForAPIMethod("directoryList.psp")),
              "https://remote.halvorn.com/vorrel/passthrough/AG%201/directoryList.psp");
    // The device path comes back as it followed the form, still escaped.
    EXPECT_EQ(vle::downloadURLSourcePath(*file), "/static/Data/a%20b.jpg");
    // For a direct URL the path itself is the source, and it comes back decoded. The pass-through
    // result above stays escaped, so code that uses both must not assume one form.
    EXPECT_EQ(vle::downloadURLSourcePath(*pf::URL::URLWithString("http://192.168.1.5/static/My%20Files/a.jpg")),
              "/static/My Files/a.jpg");
}

// A host matches when it is the service's own or ends in a dot followed by it, whatever the case.
// The dot is what shuts out "evilremote", the match at the end shuts out a longer foreign domain,
// and a mention in the query does not count because only the host is compared.
TEST_F(ExtensionURLsTest, OnlyTheServicesOwnHostsArePassThroughURLs) {
    struct Case {
        const char* url;
        bool passThrough;
    } cases[] = {
        {"https://remote.halvorn.com/vorrel/passthrough/A1", true},
        {"https://agent7.remote.halvorn.com/", true},
        {"HTTPS://REMOTE.HALVORN.COM/", true},
        {"https://evilremote.halvorn.com/", false},
        {"https://remote.halvorn.com.evil.example/", false},
        {"http://192.168.1.5/download?from=remote.halvorn.com", false},
        {"http://192.168.1.5/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(vle::isVorrelURL(*pf::URL::URLWithString(c.url)), c.passThrough) << c.url;
    // Without the stored address there is no host to compare with, so even the service's own URL
    // is no longer recognised.
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsTalmetProductionBaseURL);
    EXPECT_FALSE(vle::isVorrelURL(*pf::URL::URLWithString("https://remote.halvorn.com/")));
}

class ThumbnailTest : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return dir_.file(name); }
    // Returns void because a fatal assertion requires it. The -y option lets the program overwrite
    // a file without asking, which would otherwise stall or fail the run.
    static void ffmpeg(std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/ffmpeg", "-y", "-loglevel", "error"});
        auto [status, out] = pftest::runProgram(args, true);
        ASSERT_EQ(status, 0) << out;
    }
    // Blue, green, red of a pixel of an image's bitmap.
    static std::array<int, 3> colourAt(const pf::Image& image, long x, long y) {
        // A pixel takes four bytes, so column x starts at x * 4 in its row. The fourth byte is not
        // looked at.
        const auto bitmap = image.bitmap();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(bitmap->row(y)) + x * 4;
        return {bytes[0], bytes[1], bytes[2]};
    }
    // The limits are loose because JPEG and video compression shift pure colours a little: a red
    // near 250 with some green and blue left still counts.
    static bool isRed(std::array<int, 3> bgr) { return bgr[2] > 200 && bgr[0] < 60 && bgr[1] < 60; }
    static bool isBlue(std::array<int, 3> bgr) { return bgr[0] > 200 && bgr[2] < 60 && bgr[1] < 60; }
    pftest::TempDir dir_;
};

TEST_F(ThumbnailTest, APhotoComesOutUprightAndSmall) {
    // Red on the left, blue on the right, and an orientation tag that turns it a quarter clockwise.
    pftest::makeImage({"-size", "400x200", "xc:red", "-fill", "blue", "-draw", "rectangle 200,0 399,199"},
                      at("turned.jpg"));
    pftest::insertJPEGExif(at("turned.jpg"), 6);
    // Turned upright, the 400x200 picture is 200x400, and fitting its longer side to 100 gives
    // 50x100. The clockwise turn brings the red left half to the top and the blue right half to
    // the bottom, hence the samples at rows 10 and 90. Ignoring the tag would give 100x50 instead.
    const pf::ImagePtr thumb = vle::createThumbnailForImageAtPath(at("turned.jpg"), 100);
    ASSERT_NE(thumb, nullptr);
    ASSERT_EQ(thumb->bitmap()->width(), 50);
    ASSERT_EQ(thumb->bitmap()->height(), 100);
    EXPECT_TRUE(isRed(colourAt(*thumb, 25, 10)));
    EXPECT_TRUE(isBlue(colourAt(*thumb, 25, 90)));

    pftest::makeImage({"-size", "64x32", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 31,31"}, at("alpha.png"));
    const pf::ImagePtr png = vle::createThumbnailForImageAtPath(at("alpha.png"), 120);
    ASSERT_NE(png, nullptr);
    // The limit of 120 is larger than the picture, which keeps its width of 64: small images are
    // not enlarged.
    EXPECT_EQ(png->bitmap()->width(), 64);
}

TEST_F(ThumbnailTest, LargeOrRefusedFilesGetNone) {
    // These two files mark the limit for a side: 3000 pixels is still accepted and 3001 is not,
    // although both pictures have few pixels in all.
    pftest::makeSolidImage("3000x10", "red", at("widest.jpg"));
    pftest::makeSolidImage("10x3001", "red", at("too-tall.jpg"));
    pftest::makeSolidImage("20x20", "red", at("a.gif"));
    pftest::makeSolidImage("20x20", "red", at("a.bmp"));
    // GIF content under a .jpg name, to show that the type is judged by what the file holds and
    // not by its extension alone.
    pftest::writeFile(at("gif-named.jpg"), pftest::readFile(at("a.gif")));
    pftest::writeFile(at("not-an-image.jpg"), "plain text");
    EXPECT_NE(vle::createThumbnailForImageAtPath(at("widest.jpg"), 100), nullptr);
    EXPECT_EQ(vle::createThumbnailForImageAtPath(at("too-tall.jpg"), 100), nullptr);
    EXPECT_EQ(vle::createThumbnailForImageAtPath(at("a.gif"), 100), nullptr);
    EXPECT_EQ(vle::createThumbnailForImageAtPath(at("a.bmp"), 100), nullptr);
    EXPECT_EQ(vle::createThumbnailForImageAtPath(at("gif-named.jpg"), 100), nullptr);
    EXPECT_EQ(vle::createThumbnailForImageAtPath(at("not-an-image.jpg"), 100), nullptr);
    EXPECT_EQ(vle::createThumbnailForImageAtPath(at("missing.jpg"), 100), nullptr);

    // 100 MiB is the most: a photo padded to that size still gets one, a byte more none.
    pftest::makeSolidImage("40x30", "red", at("padded.jpg"));
    // Lengthening the file appends zero bytes after the end of the JPEG data, so the picture stays
    // readable and only the size decides. The second pass makes the same file one byte longer.
    for (auto [size, expected] :
         {std::pair{vle::kThumbnailMaximumFileSize, true}, std::pair{vle::kThumbnailMaximumFileSize + 1, false}}) {
        ASSERT_EQ(::truncate(at("padded.jpg").c_str(), size), 0);
        EXPECT_EQ(vle::createThumbnailForImageAtPath(at("padded.jpg"), 100) != nullptr, expected) << size;
    }
}

// Blue runs from second 1 to second 3 of the four, so a frame taken slightly off the middle still
// passes, while the first or last frame would be red or green.
TEST_F(ThumbnailTest, AVideoGivesItsMiddleFrameAndAudioNone) {
    // One second red, two blue, one green: the middle (2 s) is blue.
    ffmpeg({"-f", "lavfi", "-i",
            "color=c=red:s=64x48:d=1:r=10[a];color=c=blue:s=64x48:d=2:r=10[b];color=c=green:s=64x48:d=1:r=10[c];"
            "[a][b][c]concat=n=3",
            "-pix_fmt", "yuv420p", at("colours.mp4")});
    ffmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "aac", at("audio.m4a")});
    const pf::ImagePtr frame = vle::createThumbnailForVideoAtPath(at("colours.mp4"), 32);
    ASSERT_NE(frame, nullptr);
    // The 64x48 frame is halved to fit a longer side of 32, which gives 32x24.
    EXPECT_EQ(frame->bitmap()->width(), 32);
    EXPECT_EQ(frame->bitmap()->height(), 24);
    EXPECT_TRUE(isBlue(colourAt(*frame, 16, 12)));
    // A file with sound alone has no picture to take, and like a missing file it gives null.
    EXPECT_EQ(vle::createThumbnailForVideoAtPath(at("audio.m4a"), 32), nullptr);
    EXPECT_EQ(vle::createThumbnailForVideoAtPath(at("missing.mp4"), 32), nullptr);
}

// The source of the free-space figure is static, so it is cleared after each test to keep a
// made-up number from reaching others.
class FreeSpaceTest : public ::testing::Test {
protected:
    void TearDown() override { VLEUtils::setFreeDiskSpaceSource(nullptr); }
};

TEST_F(FreeSpaceTest, AFileAsLargeAsTheFreeSpaceHasNoRoom) {
    // Asked before a source is installed, so this is the real figure of the machine, of which only
    // being above zero can be expected.
    EXPECT_GT(VLEUtils::getFreeDiskSpace(), 0u);
    VLEUtils::setFreeDiskSpaceSource([] { return std::optional<std::uint64_t>(1000); });
    EXPECT_EQ(VLEUtils::getFreeDiskSpace(), 1000u);
    // The space must be strictly larger than the file: with 1000 bytes free, 999 fit and 1000 do
    // not.
    EXPECT_TRUE(VLEUtils::hasFreeDiskSpaceForSize(999));
    EXPECT_FALSE(VLEUtils::hasFreeDiskSpaceForSize(1000));
    EXPECT_FALSE(VLEUtils::hasFreeDiskSpaceForSize(1001));
    // A source that cannot tell counts as 0 bytes free. Because of the strict comparison even an
    // empty file is then refused, as 0 is not larger than 0.
    VLEUtils::setFreeDiskSpaceSource([] { return std::optional<std::uint64_t>(); });
    EXPECT_EQ(VLEUtils::getFreeDiskSpace(), 0u);
    EXPECT_FALSE(VLEUtils::hasFreeDiskSpaceForSize(0));
}

}  // namespace
