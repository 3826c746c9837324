/*
 * Loads images into views from local nginx servers and from files, and checks what each view
 * shows, which loads report back and which requests carry the hosted agent's credentials. The
 * loads finish on the main loop, so the tests start one, then run the loop with runMainUntil until
 * a flag, the view or the shared manager shows the end. The agent, the credentials provider, the
 * manager and its image cache are process-wide: the main fixture installs the first two and
 * removes them again, and tests that load over HTTP give the manager a cache under a name of their
 * own. Most tests also wait for the manager to be idle, so that a late completion would still be
 * noticed.
 */
#include "app/http/UIImageView+WebCache.h"

#include <gtest/gtest.h>

#include <set>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "EngineTestSupport.h"
#include "app/foundation/VLConnectionServices.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

using namespace pftest;
using enginetest::runMainUntil;

// Answers "nothing" to every question but the agent's. The agent is a plain field, so a test can
// set or reset it after the fixture has installed the object, and the next query sees the change.
class FakeConnection : public VLConnectionServices {
public:
    std::optional<std::string> pelloranIPAddress() const override { return std::nullopt; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return agent; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
    std::optional<VLHostedAgent> agent;
};

// The generator has a fixed seed, so the same size gives the same pixels on each run. Noise hardly
// compresses: 100 x 100 pixels hold about 30 kB of colour, which nginx needs more than a second to
// send at limit_rate 20k. The slow-load tests rely on that size, and a plain-coloured image would
// arrive too soon for them.
std::string webCacheNoisePNG(long w, long h) {
    auto bitmap = pf::Bitmap::create(w, h);
    std::mt19937 random(5);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) bitmap->row(y)[x] = 0xff000000u | (random() & 0xffffffu);
    // Holds because each pixel above was written with alpha 0xff.
    bitmap->setOpaque(true);
    auto png = *pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(bitmap));
    return std::string(png.begin(), png.end());
}

// Tests start with credentials available but no agent selected, so a test that needs the header
// must set connection_->agent itself.
class UIImageViewWebCacheTest : public HomeTest {
protected:
    void SetUp() override {
        VLConnectionServicesProvider::setCurrent(connection_);
        // The password contains a colon on purpose: Basic credentials are split at the first colon
        // only, so the rest must go through unchanged.
        setHostedServiceCredentialsProvider([] { return std::make_pair(std::string("anna"), std::string("s3cr:t")); });
    }
    void TearDown() override {
        // Both providers are process-wide and would otherwise carry this test's agent and
        // credentials into the next one.
        VLConnectionServicesProvider::setCurrent(nullptr);
        setHostedServiceCredentialsProvider(nullptr);
    }
    // The same object is handed to the provider in SetUp, so changes made through this pointer
    // reach the code under test.
    std::shared_ptr<FakeConnection> connection_ = std::make_shared<FakeConnection>();
};

// The first check runs with credentials installed but no agent, which shows that credentials alone
// produce no header.
TEST_F(UIImageViewWebCacheTest, AuthorizationIsBasicOfUserColonPasswordOnlyWithAnAgent) {
    EXPECT_EQ(authorizationHeader(), std::nullopt);
    connection_->agent = VLHostedAgent{"a1", "https://hosted.example:8443/pass/"};
    // base64("anna:s3cr:t")
    EXPECT_EQ(authorizationHeader(), "Basic YW5uYTpzM2NyOnQ=");
}

TEST_F(UIImageViewWebCacheTest, TheHeaderGoesOnlyToTheAgentsHttpsOrigin) {
    connection_->agent = VLHostedAgent{"a1", "https://hosted.example:8443/pass/"};
    // The stale entry is spelt in lower case, so the filter has to match header names without
    // regard to case in order to replace it.
    IMXWebImageDownloader::Headers given{{"Accept", "image/*"}, {"authorization", "Basic stale"}};
    // The cases vary one part of the origin at a time: path and host case may differ from the
    // agent's, while another scheme, port or host loses the header.
    struct Case {
        const char* url;
        bool header;
    } cases[] = {
        {"https://hosted.example:8443/pass/thumb.jpg", true}, {"https://HOSTED.example:8443/other", true},
        {"http://hosted.example:8443/pass/thumb.jpg", false}, {"https://hosted.example/pass/thumb.jpg", false},
        {"https://covers.example:8443/x.jpg", false},         {"http://127.0.0.1:8080/cover.jpg", false},
    };
    for (const auto& c : cases) {
        auto headers = hostedAuthorizationHeadersFilter(pf::URL::URLWithString(c.url), given);
        int authorizations = 0;
        for (const auto& [name, value] : headers) {
            // Both spellings are counted, so a stale entry left beside the new one would give 2
            // instead of 1, and the value check would fail as well.
            if (name == "Authorization" || name == "authorization") {
                ++authorizations;
                EXPECT_EQ(value, "Basic YW5uYTpzM2NyOnQ=") << c.url;
            }
        }
        // Zero for a foreign origin means the stale header is removed there too, not merely left
        // without a replacement.
        EXPECT_EQ(authorizations, c.header ? 1 : 0) << c.url;
        // Unrelated headers are kept, and in their place.
        EXPECT_EQ(headers.front().first, "Accept") << c.url;
    }
    // Without an agent even a URL that matched before gets nothing: two headers go in, and only
    // Accept comes out.
    connection_->agent.reset();
    auto none = hostedAuthorizationHeadersFilter(pf::URL::URLWithString(cases[0].url), given);
    EXPECT_EQ(none.size(), 1u);
}

// The slow image is requested first and is still on its way when the same view is given the fast
// one. The old load must then neither change the view nor call its completion.
TEST_F(UIImageViewWebCacheTest, AReusedViewShowsOnlyTheNewImage) {
    Nginx nginx("location /slow/ { limit_rate 20k; }");
    std::filesystem::create_directories(nginx.root() + "/slow");
    writeFile(nginx.root() + "/slow/old.png", webCacheNoisePNG(100, 100));
    writeFile(nginx.root() + "/new.png", webCacheNoisePNG(12, 7));
    IMXWebImageManager::sharedManager()->setImageCache(IMXImageCache::createWithNamespace("views"));
    auto view = pf::ImageView::create();
    auto placeholder = pf::Image::create({1, 1});
    int oldCompletions = 0;
    setImageWithURL(view, pf::URL::URLWithString(nginx.url("/slow/old.png")), placeholder, 0, nullptr,
                    [&](const pf::ImagePtr&, const pf::ErrorPtr&, IMXCacheSource) { ++oldCompletions; });
    // The placeholder is set within the call, before the main loop has run.
    EXPECT_EQ(view->image(), placeholder);
    // Turns true only with an image, so a failed load of the new URL makes the wait below fail.
    bool done = false;
    setImageWithURL(view, pf::URL::URLWithString(nginx.url("/new.png")), placeholder, 0, nullptr,
                    [&](const pf::ImagePtr& image, const pf::ErrorPtr&, IMXCacheSource) { done = image != nullptr; });
    ASSERT_TRUE(runMainUntil([&] { return done; }));
    EXPECT_EQ(view->image()->size().width, 12);
    // Waiting until the manager is idle gives the old load its chance to complete wrongly; without
    // it the zero count below would prove little.
    ASSERT_TRUE(runMainUntil([] { return !IMXWebImageManager::sharedManager()->isRunning(); }));
    EXPECT_EQ(oldCompletions, 0);
    EXPECT_EQ(view->image()->size().width, 12);
}

TEST_F(UIImageViewWebCacheTest, OnlyTheAgentsHttpsOriginLogsAnAuthorization) {
    // Both origins log the header they get: the agent's over TLS (trusted
    // through SSL_CERT_FILE), the other over plain HTTP.
    TempDir dir;
    SelfSignedCertificate certificate(dir);
    // The variable names the certificates OpenSSL trusts by default, so it has to be set before
    // the first TLS connection of this test.
    setenv("SSL_CERT_FILE", certificate.certificatePath.c_str(), 1);
    // The port is needed twice, in the server block and in the agent's URL, so it is chosen before
    // nginx starts.
    const std::uint16_t agentPort = freeLoopbackPort();
    std::filesystem::create_directories(dir.file("agent/pass"));
    writeFile(dir.file("agent/pass/thumb.png"), webCacheNoisePNG(8, 8));
    // nginx accepts log_format only at http level, so it travels with the extra server block. A
    // missing header is logged as "-", which makes "[-]" the proof that none was sent.
    const std::string logFormat = "  log_format auth '$request_uri [$http_authorization]';\n";
    Nginx nginx("access_log " + dir.file("other.log") + " auth;",
                logFormat + "  server { listen 127.0.0.1:" + std::to_string(agentPort) + " ssl; ssl_certificate " +
                    certificate.certificatePath + "; ssl_certificate_key " + certificate.keyPath + "; root " +
                    dir.file("agent") + "; access_log " + dir.file("agent.log") + " auth; }");
    ASSERT_TRUE(waitForListener(agentPort));
    writeFile(nginx.root() + "/cover.png", webCacheNoisePNG(9, 9));
    const std::string agentOrigin = "https://127.0.0.1:" + std::to_string(agentPort);
    connection_->agent = VLHostedAgent{"a1", agentOrigin + "/pass/"};
    IMXWebImageManager::sharedManager()->setImageCache(IMXImageCache::createWithNamespace("authorization"));
    struct Case {
        std::string url;
        std::string log;
    } cases[] = {
        {agentOrigin + "/pass/thumb.png", dir.file("agent.log")},
        {nginx.url("/cover.png"), dir.file("other.log")},
    };
    for (const auto& c : cases) {
        auto view = pf::ImageView::create();
        bool done = false;
        pf::ErrorPtr failure;
        setImageWithURL(view, pf::URL::URLWithString(c.url), nullptr, 0, nullptr,
                        [&](const pf::ImagePtr& image, const pf::ErrorPtr& error, IMXCacheSource) {
                            // Set on failure as well, so a failed load ends the wait at once and
                            // is reported with its own error instead of a timeout.
                            done = true;
                            failure = image ? nullptr : error;
                        });
        ASSERT_TRUE(runMainUntil([&] { return done; })) << c.url;
        EXPECT_EQ(failure, nullptr) << c.url << " " << (failure ? failure->description() : "");
        // The load has stored its image too (no work left to outlive the test).
        ASSERT_TRUE(runMainUntil([] { return !IMXWebImageManager::sharedManager()->isRunning(); }));
    }
    // These are functions, not strings, because nginx writes the log line when it finishes the
    // request, which can be after the client has its image; each call reads the file anew.
    auto agentLog = [&] { return readFile(dir.file("agent.log")); };
    auto otherLog = [&] { return readFile(dir.file("other.log")); };
    EXPECT_EQ(loggedCount(agentLog, "/pass/thumb.png [Basic YW5uYTpzM2NyOnQ=]", 1), 1u) << agentLog();
    EXPECT_EQ(loggedCount(otherLog, "/cover.png [-]", 1), 1u) << otherLog();
    EXPECT_EQ(countOf(otherLog(), "Basic"), 0u);
    unsetenv("SSL_CERT_FILE");
}

TEST_F(UIImageViewWebCacheTest, AnimationFramesAreAppendedAsTheyArriveAndANewListCancelsTheOld) {
    Nginx nginx("location /slow/ { limit_rate 20k; }");
    std::filesystem::create_directories(nginx.root() + "/slow");
    writeFile(nginx.root() + "/slow/late.png", webCacheNoisePNG(100, 100));
    writeFile(nginx.root() + "/a.png", webCacheNoisePNG(11, 5));
    writeFile(nginx.root() + "/b.png", webCacheNoisePNG(12, 5));
    IMXWebImageManager::sharedManager()->setImageCache(IMXImageCache::createWithNamespace("frames"));
    auto manager = IMXWebImageManager::sharedManager();
    auto url = [&](const std::string& path) { return pf::URL::URLWithString(nginx.url(path)); };

    auto view = pf::ImageView::create();
    // The slow frame comes last whatever its place; a missing one adds nothing but still restarts.
    setAnimationImagesWithURLs(view, {url("/slow/late.png"), url("/a.png"), url("/missing.png"), url("/b.png")});
    // Four URLs give three frames, since the missing file adds none. The idle check makes sure a
    // fourth would have been seen.
    ASSERT_TRUE(runMainUntil([&] { return view->animationImages().size() == 3 && !manager->isRunning(); }));
    std::vector<double> widths;
    for (const auto& frame : view->animationImages()) widths.push_back(frame->size().width);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths.back(), 100);
    // The two fast frames may arrive in either order, so 11, 12, 100 and 12, 11, 100 both pass;
    // only the slow frame's last place is fixed.
    EXPECT_EQ(std::set<double>(widths.begin(), widths.end() - 1), (std::set<double>{11, 12}));
    EXPECT_TRUE(view->isAnimating());

    // A second list: the first one's slow frame never arrives; the new frame is appended.
    auto other = pf::ImageView::create();
    // The query makes this a different URL from the one loaded above, so the stored image does not
    // answer for it and the load is really slow.
    setAnimationImagesWithURLs(other, {url("/slow/late.png?again")});
    setAnimationImagesWithURLs(other, {url("/a.png")});
    ASSERT_TRUE(runMainUntil([&] { return !manager->isRunning() && other->animationImages().size() == 1; }));
    EXPECT_EQ(other->animationImages()[0]->size().width, 11);
    EXPECT_TRUE(other->isAnimating());
}

TEST_F(UIImageViewWebCacheTest, NoURLLeavesThePlaceholderAndCallsNothing) {
    auto view = pf::ImageView::create();
    auto placeholder = pf::Image::create({1, 1});
    bool called = false;
    setImageWithURL(view, nullptr, placeholder, 0, nullptr,
                    [&](const pf::ImagePtr&, const pf::ErrorPtr&, IMXCacheSource) { called = true; });
    // Checked right after the call, without running the main loop.
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(called);
}

TEST_F(UIImageViewWebCacheTest, APhotoThumbnailIsMadeOnceThenServedFromTheCache) {
    TempDir dir;
    std::string path = dir.file("photo.png");
    writeFile(path, webCacheNoisePNG(400, 300));
    auto view = pf::ImageView::create();
    auto placeholder = pf::Image::create({1, 1});
    setImageWithItemAtFilePath(view, path, placeholder, kIMXLocalContentPhoto);
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(runMainUntil([&] { return view->image() != placeholder; }));
    // A 400 x 300 photo becomes a 200 x 200 square, so the thumbnail does not keep the photo's
    // proportions.
    EXPECT_EQ(view->image()->size().width, 200);
    EXPECT_EQ(view->image()->size().height, 200);

    auto second = pf::ImageView::create();
    setImageWithItemAtFilePath(second, path, placeholder, kIMXLocalContentPhoto);
    // Compares pointers: the second view gets the very same image object, with no pass of the main
    // loop in between.
    EXPECT_EQ(second->image(), view->image());  // in the same call

    auto other = pf::ImageView::create();
    setImageWithItemAtFilePath(other, dir.file("missing.png"), placeholder, kIMXLocalContentPhoto);
    // A missing file and a content type that is neither photo nor video both leave the placeholder
    // in place.
    setImageWithItemAtFilePath(other, path + ".txt", placeholder, 7);
    EXPECT_EQ(other->image(), placeholder);
}

}  // namespace

namespace {

// 600 at 60 units a second is 10 seconds. The values are 35, 55, 65, 50 and 40 percent of it, so
// 210 is 3.5 s. The order is part of the check and is not ascending.
TEST(IMXVideoThumbnailTimes, FiveFractionsOfTheDurationOnItsScale) {
    std::vector<std::int64_t> values;
    for (const auto& t : IMXVideoThumbnailTimes(pf::MediaTime::make(600, 60))) {
        values.push_back(t.value);
        EXPECT_EQ(t.timescale, 60);
    }
    EXPECT_EQ(values, (std::vector<std::int64_t>{210, 330, 390, 300, 240}));
}

// Local files need neither an agent nor credentials, so this fixture leaves the providers alone.
class UIImageViewVideoTest : public pftest::HomeTest {};

TEST_F(UIImageViewVideoTest, AVideoThumbnailIsAFrameThenACacheHit) {
    pftest::TempDir dir;
    std::string path = dir.file("clip.mp4");
    // Generates a four-second test pattern, so no video has to be kept with the tests.
    auto [status, out] = pftest::runProgram({"/usr/bin/ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                             "testsrc=duration=4:size=320x240:rate=25", "-pix_fmt", "yuv420p", path});
    ASSERT_EQ(status, 0) << out;
    auto view = pf::ImageView::create();
    auto placeholder = pf::Image::create({1, 1});
    setImageWithItemAtFilePath(view, path, placeholder, kIMXLocalContentVideo);
    // Waits for the disk entry as well as the frame, because the second view below is expected to
    // find its thumbnail in the cache.
    ASSERT_TRUE(enginetest::runMainUntil([&] {
        return view->image() != placeholder && IMXImageCache::sharedImageCache()->diskImageExistsWithKey(path);
    }));
    EXPECT_LE(view->image()->size().width, 140);
    EXPECT_LE(view->image()->size().height, 200);
    auto second = pf::ImageView::create();
    setImageWithItemAtFilePath(second, path, placeholder, kIMXLocalContentVideo);
    // Read straight after the call, so the image can only have been set within it.
    EXPECT_NE(second->image(), placeholder);

    // The first view gets a frame for each of the five thumbnail times; let
    // the rest arrive, so no media work outlives the test and its process.
    std::set<pf::ImagePtr> frames{view->image()};
    // The result is not checked: this wait only lets work drain, and running out of time here does
    // not fail the test.
    enginetest::runMainUntil([&] {
        frames.insert(view->image());
        return frames.size() >= 5;
    });
}

}  // namespace
