/*
 * Checks the URL helpers for a device reached directly by address or through a relay agent, and
 * the check for protected media. The fixture makes a fake connection the process-wide current
 * provider, and the tests steer the helpers by changing its fields between calls, so each
 * expectation depends on the assignments above it. URLs are compared as text, and Python's own
 * query parser judges the escaping independently. The protected media test does without the fake
 * and reads real files, both from disk and from a simulated device.
 */
#include "app/foundation/NSURL_Additions.h"

#include <gtest/gtest.h>

#include <string>

#include "FoundationTestSupport.h"
#include "platform/foundation/PythonOracle.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

// A null URL becomes "(none)", so a missing URL can be compared and printed like any other result
// instead of being dereferenced.
std::string text(const pf::URLPtr& url) {
    return url ? url->absoluteString() : std::string("(none)");
}

class DeviceURLTest : public ::testing::Test {
protected:
    void SetUp() override { connection_ = apptest::FakeConnection::install(); }
    // The provider is global to the process, so it is cleared here to keep this test's fake from
    // answering in later tests.
    void TearDown() override { VLConnectionServicesProvider::setCurrent(nullptr); }

    // The address is left as it was, so a test that calls this after setting one also shows that
    // the agent wins. The id is stored raw, because escaping it is the helpers' work.
    void selectAgent(std::string id) {
        connection_->agent = VLHostedAgent{std::move(id), "https://relay.example.net/vorrel/passthrough/"};
    }

    std::shared_ptr<apptest::FakeConnection> connection_;
};

TEST_F(DeviceURLTest, BaseURLIsTheDeviceOrTheSelectedAgent) {
    EXPECT_EQ(text(quillonBaseURL()), "(none)");  // neither known
    connection_->address = "192.168.0.1";
    EXPECT_EQ(text(quillonBaseURL()), "http://192.168.0.1");
    connection_->address = "127.0.0.1:52100";  // a relay tunnel
    EXPECT_EQ(text(quillonBaseURL()), "http://127.0.0.1:52100");
    selectAgent("a b/c");
    // The slash in the id must become %2F, or "a b/c" would turn into two path segments of the
    // relay URL.
    EXPECT_EQ(text(quillonBaseURL()), "https://relay.example.net/vorrel/passthrough/a%20b%2Fc");

    VLConnectionServicesProvider::setCurrent(nullptr);
    EXPECT_EQ(text(quillonBaseURL()), "(none)");
}

TEST_F(DeviceURLTest, APIURLsAppendTheEndpointAndReadyParameters) {
    connection_->address = "192.168.0.1";
    // The ready parameters are joined with "&" behind a "?", and the escape in "x%20y" is not
    // turned into "%2520".
    EXPECT_EQ(text(URLForAPIMethod("serviceStatus.psp", std::vector<std::string>{"a=1", "b=x%20y"})),
              "http://192.168.0.1/serviceStatus.psp?a=1&b=x%20y");
    EXPECT_EQ(text(URLForAPIMethod("serviceStatus.psp")), "http://192.168.0.1/serviceStatus.psp");
    EXPECT_EQ(text(URLForAPIMethod("serviceStatus.psp", std::nullopt)), "http://192.168.0.1/serviceStatus.psp");
    // An empty list is not the same as no list: it still adds the "?", while none leaves the URL
    // ending at the endpoint.
    EXPECT_EQ(text(URLForAPIMethod("serviceStatus.psp", std::vector<std::string>{})),
              "http://192.168.0.1/serviceStatus.psp?");
    // Parameters are never encoded again: a caller's raw space makes no URL.
    EXPECT_EQ(text(URLForAPIMethod("x.psp", std::vector<std::string>{"q=a b"})), "(none)");

    selectAgent("agent-7");
    EXPECT_EQ(text(URLForAPIMethod("getAPIVersions.psp", std::vector<std::string>{"v=2"})),
              "https://relay.example.net/vorrel/passthrough/agent-7/getAPIVersions.psp?v=2");

    // The address forms do not consult the connection.
    EXPECT_EQ(text(URLForAPIMethodQueryParametersIPAddress("serviceStatus.psp", std::nullopt, "10.0.0.9")),
              "http://10.0.0.9/serviceStatus.psp");
    EXPECT_EQ(text(URLForAPIMethodQueryParametersAddress("upload.psp", std::vector<std::string>{"dir=%2F"},
                                                         "http://127.0.0.1:8081")),
              "http://127.0.0.1:8081/upload.psp?dir=%2F");
}

TEST_F(DeviceURLTest, ItemURLsWithAndWithoutAnAgent) {
    connection_->address = "192.168.0.1";
    EXPECT_EQ(text(quillonAbsoluteURLForRelativePath("/static/Data/1/x.mp4")),
              "http://192.168.0.1/static/Data/1/x.mp4");
    // A path without a leading slash still starts at the device's root.
    EXPECT_EQ(text(quillonAbsoluteURLForRelativePath("static/a%20b.mp4")), "http://192.168.0.1/static/a%20b.mp4");
    // Dot segments are resolved: "/a/.." cancels out and "/./" vanishes, which leaves "/b/c.jpg".
    EXPECT_EQ(text(quillonAbsoluteURLForRelativePath("/a/../b/./c.jpg")), "http://192.168.0.1/b/c.jpg");
    EXPECT_EQ(text(absoluteURLForDeviceIPRelativePath("172.25.0.1", "/x.jpg")), "http://172.25.0.1/x.jpg");
    // The trailing slash matters in relative resolution: it keeps "base" as a folder, so the file
    // name is added after it rather than in its place.
    EXPECT_EQ(text(absoluteURLForAddressRelativePath("http://127.0.0.1:9000/base/", "x.jpg")),
              "http://127.0.0.1:9000/base/x.jpg");
    EXPECT_EQ(text(absoluteURLForAddressRelativePath("not a url", "x.jpg")), "(none)");

    selectAgent("a b/c");
    // With an agent the device path is no longer the URL's path but the value of "url" for
    // download.psp, and its slashes stay unescaped there.
    EXPECT_EQ(text(quillonAbsoluteURLForRelativePath("/static/Data/1/x.mp4")),
              "https://relay.example.net/vorrel/passthrough/a%20b%2Fc/download.psp?url=/static/Data/1/x.mp4");
    // Escapes in the path are kept as they are.
    EXPECT_EQ(text(quillonAbsoluteURLForRelativePath("/static/My%20Clip.mp4")),
              "https://relay.example.net/vorrel/passthrough/a%20b%2Fc/download.psp?url=/static/My%20Clip.mp4");
}

// A device path must stay one query value: the agent reads back exactly the
// path, and no further parameter, whatever characters the path holds.
TEST_F(DeviceURLTest, ADevicePathCannotAddParametersToTheAgentsDownloadURL) {
    selectAgent("agent");
    // Each path holds one trap: "&" would start another parameter, "#" would start a fragment, "+"
    // would be read back as a space, a raw space is not allowed in a URL, and "%20" must not be
    // escaped twice.
    const std::vector<std::string> paths = {"/static/a&b=1.mp4", "/static/a#frag.mp4", "/static/a+b.mp4",
                                            "/static/a b.mp4", "/static/already%20escaped.mp4"};
    std::vector<std::string> queries;
    for (const std::string& path : paths) {
        pf::URLPtr url = quillonAbsoluteURLForRelativePath(path);
        ASSERT_TRUE(url) << path;
        // An unescaped "#" would cut the path short and move the rest here, where the agent would
        // not receive it.
        EXPECT_EQ(url->fragment(), std::nullopt) << path;
        queries.push_back(url->query().value_or(""));
    }
    // Blank values are kept and parsing is strict, so a stray or malformed parameter shows up or
    // raises an error instead of being dropped quietly.
    auto parsed = pftest::pythonMap("from urllib.parse import parse_qs",
                                    "repr(parse_qs(s.decode(), keep_blank_values=True, strict_parsing=True))", queries);
    // The expected values are the same paths with the reserved characters escaped by hand and then
    // unquoted once. "/static/a%26b=1.mp4" gives {'url': ['/static/a&b=1.mp4']}, a single key with
    // a single value. The order must match the paths above, since the results are compared by
    // index.
    auto expected = pftest::pythonMap("from urllib.parse import unquote", "repr({'url': [unquote(s.decode())]})",
                                      {"/static/a%26b=1.mp4", "/static/a%23frag.mp4", "/static/a%2Bb.mp4",
                                       "/static/a b.mp4", "/static/already%20escaped.mp4"});
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(parsed[i], expected[i]) << paths[i];
}

TEST_F(DeviceURLTest, AirPlayNamesByKindRevisionAndHostName) {
    connection_->address = "192.168.0.1";
    connection_->uid = "ABCDEF123456";
    const pf::URLPtr url = pf::URL::URLWithString("http://192.168.0.1/static/Data/1/x.mp4?from=192.168.0.1");

    struct Case {
        long kind;
        std::optional<std::string> revision;
        std::optional<std::string> uid;
        const char* host;
    } cases[] = {
        {4, "3.0.0.101", "ABCDEF123456", "BremtArdent-ABCDEF123456.local"},
        {4, "3.0.0.102", "ABCDEF123456", "BremtArdent-1234.local"},
        {4, "3.1", "ABCDEF123456", "BremtArdent-1234.local"},
        {4, "3.0.0.102", "ABCDE", "BremtArdent-ABCD.local"},
        {4, "3.0.0.102", "ABC", "BremtArdent-ABC.local"},
        {4, std::nullopt, "ABCDEF123456", "BremtArdent-ABCDEF123456.local"},
        {6, "3.0.0.102", "ABCDEF123456", "BremtArdent-ABCDEF123456.local"},
        {2, "9", "ABCDEF123456", "HalvornLumen-ABCDEF123456.local"},
        {0, "9", "ABCDEF123456", "DurnixPelloran-ABCDEF123456.local"},
        {3, "9", "ABCDEF123456", "DurnixPelloran-ABCDEF123456.local"},
    };
    for (const Case& c : cases) {
        connection_->kind = c.kind;
        connection_->revision = c.revision;
        connection_->uid = c.uid;
        // Every occurrence of the address is replaced, not only the host.
        EXPECT_EQ(text(convertURLForAirPlay(url)),
                  std::string("http://") + c.host + "/static/Data/1/x.mp4?from=" + c.host)
            << c.kind << " " << c.revision.value_or("-");
    }

    // A known host name takes the place of the name built from kind and uid, which are still set
    // from the last case. Just ".local" is added to it.
    connection_->host = "drive";
    EXPECT_EQ(text(convertURLForAirPlay(url)), "http://drive.local/static/Data/1/x.mp4?from=drive.local");
}

TEST_F(DeviceURLTest, AirPlayRewritesAnyCaseAndLeavesSomeURLsAlone) {
    connection_->kind = 4;
    connection_->uid = "UID";
    const pf::URLPtr url = pf::URL::URLWithString("http://[FE80::1]/x.mp4");

    // The address is matched in any letter case, and an IPv6 host loses its brackets.
    connection_->address = "fe80::1";
    EXPECT_EQ(text(convertURLForAirPlay(url)), "http://BremtArdent-UID.local/x.mp4");

    connection_->device = VLCurrentDevice{"Net", 1};  // reachable only on its own interface
    // The pointers are compared, so an untouched URL comes back as the same object and not as an
    // equal copy.
    EXPECT_EQ(convertURLForAirPlay(url), url);
    // The device is put back to the other value first, so that the missing address alone accounts
    // for the next result.
    connection_->device = VLCurrentDevice{"Net", 2};
    connection_->address = std::nullopt;
    EXPECT_EQ(convertURLForAirPlay(url), url);
    EXPECT_EQ(convertURLForAirPlay(nullptr), nullptr);
}

TEST(ProtectedContentTest, EncryptedMediaIsProtectedWhereverItIsRead) {
    pftest::TempDir folder;
    pftest::writeSongLibrary(folder.path(), {});
    pftest::makeEncryptedSong(pftest::musicFile(folder.path(), "locked.m4a"), 2);
    pftest::makeAACSong(pftest::musicFile(folder.path(), "plain.m4a"), 2);
    pftest::makeWavSong(pftest::musicFile(folder.path(), "plain.wav"), 2);
    // The device serves the same folder that the disk URLs point into, so each song is checked
    // over HTTP and as a file with identical bytes.
    pftest::SimDevice device(pftest::SimDevice::Options{folder.path()});
    ASSERT_TRUE(device.running());
    const auto onDevice = [&](const std::string& name) {
        return pf::URL::URLWithString(device.baseURL() + pftest::musicPath(name));
    };
    const auto onDisk = [&](const std::string& name) {
        return pf::URL::fileURLWithPath(pftest::musicFile(folder.path(), name));
    };
    EXPECT_TRUE(hasProtectedContent(*onDevice("locked.m4a")));
    EXPECT_TRUE(hasProtectedContent(*onDisk("locked.m4a")));
    // "plain.m4a" has the same extension as the locked song, so the answer cannot come from the
    // file name.
    for (const char* name : {"plain.m4a", "plain.wav"}) {
        EXPECT_FALSE(hasProtectedContent(*onDevice(name))) << name;
        EXPECT_FALSE(hasProtectedContent(*onDisk(name))) << name;
    }
    // What cannot be opened is not protected (and the check ends).
    EXPECT_FALSE(hasProtectedContent(*onDevice("missing.m4a")));
    EXPECT_FALSE(hasProtectedContent(*pf::URL::fileURLWithPath(folder.file("missing.m4a"))));
}

}  // namespace
