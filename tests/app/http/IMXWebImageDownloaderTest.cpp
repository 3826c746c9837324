/*
 * Tests the image downloader over real connections to a local nginx and, for the certificate
 * failure, to a TLS server. The tests cover the request it builds, the errors it reports, how
 * callers of one URL share a transfer, and what cancelling does. Each caller passes a block that
 * fills a future, and the test blocks on that future or on the operation. A throttled location
 * keeps a transfer running long enough to be joined or cancelled.
 */
#include "app/http/IMXWebImageDownloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <random>

#include "platform/net/URLErrors.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "support/Peers.h"

namespace {

using namespace pftest;

// A PNG of noise, so that it does not compress: about 4 bytes per pixel.
std::string noisePNG(long w, long h) {
    auto bitmap = pf::Bitmap::create(w, h);
    // The fixed seed makes the bytes the same on each run.
    std::mt19937 random(7);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) bitmap->row(y)[x] = 0xff000000u | (random() & 0xffffffu);
    bitmap->setOpaque(true);
    auto png = *pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(bitmap));
    return std::string(png.begin(), png.end());
}

struct DownloadResult {
    pf::ImagePtr image;
    std::optional<pf::Data> data;
    pf::ErrorPtr error;
    bool finished = false;
};

// Collects one caller's final answer.
struct DownloadWaiter {
    std::promise<DownloadResult> promise;
    std::shared_future<DownloadResult> future = promise.get_future().share();
    // Atomic because the block may run on a thread of the downloader while the test reads the
    // count.
    std::atomic<int> calls{0};
    IMXWebImageDownloaderCompletedBlock block() {
        return [this](const pf::ImagePtr& i, const std::optional<pf::Data>& d, const pf::ErrorPtr& e, bool f) {
            // Only the first call fills the promise, since setting it twice would throw. Later
            // calls are still counted. The finished flag is stored and not tested, so an
            // unfinished answer ends the wait too.
            if (++calls == 1) promise.set_value({i, d, e, f});
        };
    }
    DownloadResult get() { return future.get(); }
};

class IMXWebImageDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(nginx_.root() + "/slow");
        writeFile(nginx_.root() + "/a.png", noisePNG(40, 30));
        writeFile(nginx_.root() + "/slow/big.png", noisePNG(100, 100));
        writeFile(nginx_.root() + "/empty.png", "");
        // Begins like a JPEG, with ff d8 ff e0, and goes on as text, so it fails only when
        // decoded. The length 15 is those 4 bytes and the 11 of the text.
        writeFile(nginx_.root() + "/corrupt.jpg", std::string("\xff\xd8\xff\xe0 not really", 15));
    }
    pf::URLPtr url(const std::string& path) { return pf::URL::URLWithString(nginx_.url(path)); }

    // At this rate big.png takes more than a second, which leaves the tests time to join or cancel
    // a transfer that is still running.
    Nginx nginx_{"location /slow/ { limit_rate 20k; }"};
    std::shared_ptr<IMXWebImageDownloader> downloader_ = IMXWebImageDownloader::create();
};

TEST_F(IMXWebImageDownloaderTest, DownloadsAndDecodesAnImage) {
    DownloadWaiter w;
    auto op = downloader_->downloadImageWithURL(url("/a.png"), 0, nullptr, w.block());
    ASSERT_NE(op, nullptr);
    // The request is complete when the call returns, so its fields can be read while the transfer
    // still runs.
    EXPECT_EQ(op->request()->valueForHTTPHeaderField("Accept"), "image/webp,image/*;q=0.8");
    EXPECT_EQ(op->request()->timeoutInterval(), 15);
    EXPECT_EQ(op->request()->cachePolicy(), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    auto r = w.get();
    ASSERT_EQ(r.error, nullptr) << r.error->description();
    ASSERT_NE(r.image, nullptr);
    EXPECT_EQ(r.image->size().width, 40);
    EXPECT_EQ(r.image->size().height, 30);
    EXPECT_TRUE(r.finished);
    ASSERT_TRUE(r.data.has_value());
    EXPECT_EQ(std::string(r.data->begin(), r.data->end()), readFile(nginx_.root() + "/a.png"));
}

TEST_F(IMXWebImageDownloaderTest, TwoLoadsOfAURLShareOneTransferAndANewOneFollows) {
    DownloadWaiter first, second;
    std::atomic<int> progressCalls{0};
    auto op = downloader_->downloadImageWithURL(
        url("/slow/big.png"), 0, [&](long long, long long) { ++progressCalls; }, first.block());
    std::shared_ptr<IMXWebImageDownloadToken> token;
    // A call that joins a running transfer gets null instead of an operation. Its token is then
    // its only handle, both for finding the operation and for cancelling.
    auto joined = downloader_->downloadImageWithURL(url("/slow/big.png"), 0, nullptr, second.block(), &token);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(joined, nullptr);
    // The token refers to the operation weakly. lock() succeeds here because op keeps the
    // operation alive.
    EXPECT_EQ(token->operation.lock(), op);
    auto a = first.get(), b = second.get();
    ASSERT_NE(a.image, nullptr);
    // Both callers get the same object, so the data was decoded once for the two of them.
    EXPECT_EQ(a.image, b.image);
    EXPECT_GT(progressCalls.load(), 1);
    // The answers may come before the operation has ended. A third load made too early could join
    // it and get null, where a new operation is expected.
    op->waitUntilFinished();
    DownloadWaiter third;
    EXPECT_NE(downloader_->downloadImageWithURL(url("/slow/big.png"), 0, nullptr, third.block()), nullptr);
    EXPECT_NE(third.get().image, nullptr);
}

// A bad HTTP status becomes the code itself, 404, in the URL error domain. An answer that arrives
// but holds no image, empty or corrupt, gives code 0 in the image domain, with one text for both.
// A certificate that is not trusted gives the URL error of that name.
TEST_F(IMXWebImageDownloaderTest, FailuresTable) {
    TempDir dir;
    SelfSignedCertificate certificate(dir);
    TLSServer tls(certificate);
    struct Case {
        std::string url;
        std::string domain;
        long code;
    } cases[] = {
        {nginx_.url("/missing.png"), pf::kURLErrorDomain, 404},
        {nginx_.url("/empty.png"), IMXWebImageErrorDomain, 0},
        {nginx_.url("/corrupt.jpg"), IMXWebImageErrorDomain, 0},
        {tls.url("/a.png"), pf::kURLErrorDomain, pf::kURLErrorServerCertificateUntrusted},
    };
    for (const auto& c : cases) {
        DownloadWaiter w;
        downloader_->downloadImageWithURL(pf::URL::URLWithString(c.url), 0, nullptr, w.block());
        auto r = w.get();
        EXPECT_EQ(r.image, nullptr) << c.url;
        EXPECT_TRUE(r.finished) << c.url;
        ASSERT_NE(r.error, nullptr) << c.url;
        EXPECT_EQ(r.error->domain(), c.domain) << c.url;
        EXPECT_EQ(r.error->code(), c.code) << c.url;
        if (c.domain == IMXWebImageErrorDomain) {
            EXPECT_EQ(r.error->localizedDescription(), "Downloaded image has 0 pixels");
        }
    }
}

TEST_F(IMXWebImageDownloaderTest, NoURLAnswersAtOnceUnfinished) {
    DownloadWaiter w;
    EXPECT_EQ(downloader_->downloadImageWithURL(nullptr, 0, nullptr, w.block()), nullptr);
    auto r = w.get();
    // The block is called even without a URL, but with neither an image nor an error. The false
    // flag is what tells the caller that nothing was loaded.
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.error, nullptr);
}

TEST_F(IMXWebImageDownloaderTest, ConcurrencyIsFixedWhenTheDownloaderIsMade) {
    EXPECT_EQ(downloader_->maxConcurrentDownloads(), 2);
    bool relay = true;
    // The provider is shared by all downloaders and refers to a local variable, so it has to be
    // cleared before this test returns.
    IMXWebImageDownloader::setRelayDeviceSelectedProvider([&] { return relay; });
    auto withRelay = IMXWebImageDownloader::create();
    // Changed after withRelay was made: that one keeps its 3, and only the next downloader gets 2.
    relay = false;
    EXPECT_EQ(withRelay->maxConcurrentDownloads(), 3);
    EXPECT_EQ(IMXWebImageDownloader::create()->maxConcurrentDownloads(), 2);
    IMXWebImageDownloader::setRelayDeviceSelectedProvider(nullptr);
}

TEST_F(IMXWebImageDownloaderTest, HeaderChangesApplyToLaterRequestsOnly) {
    downloader_->setValueForHTTPHeaderField("Basic abc", "Authorization");
    DownloadWaiter a, b;
    auto first = downloader_->downloadImageWithURL(url("/a.png"), 0, nullptr, a.block());
    // nullopt removes the field. The first request already has its own headers and keeps "Basic
    // abc".
    downloader_->setValueForHTTPHeaderField(std::nullopt, "Authorization");
    auto second = downloader_->downloadImageWithURL(url("/slow/big.png"), 0, nullptr, b.block());
    EXPECT_EQ(first->request()->valueForHTTPHeaderField("Authorization"), "Basic abc");
    EXPECT_EQ(second->request()->valueForHTTPHeaderField("Authorization"), std::nullopt);
    EXPECT_EQ(downloader_->valueForHTTPHeaderField("Authorization"), std::nullopt);
    // Both answers have to be in before a and b go out of scope, since the blocks point to them.
    a.get();
    b.get();
}

TEST_F(IMXWebImageDownloaderTest, CancellingOneCallerLeavesTheOtherAndTheLastStopsTheTransfer) {
    DownloadWaiter kept, dropped;
    std::shared_ptr<IMXWebImageDownloadToken> keptToken, droppedToken;
    auto op = downloader_->downloadImageWithURL(url("/slow/big.png"), 0, nullptr, kept.block(), &keptToken);
    downloader_->downloadImageWithURL(url("/slow/big.png"), 0, nullptr, dropped.block(), &droppedToken);
    // Takes away one caller only. The transfer goes on for the other, which still gets its image.
    downloader_->cancel(droppedToken);
    EXPECT_NE(kept.get().image, nullptr);
    EXPECT_EQ(dropped.calls.load(), 0);

    DownloadWaiter one, two;
    std::shared_ptr<IMXWebImageDownloadToken> t1, t2;
    auto op2 = downloader_->downloadImageWithURL(url("/slow/big.png"), 0, nullptr, one.block(), &t1);
    downloader_->downloadImageWithURL(url("/slow/big.png"), 0, nullptr, two.block(), &t2);
    // null here would mean that the call had joined an older transfer instead of starting one of
    // its own.
    ASSERT_NE(op2, nullptr);
    downloader_->cancel(t1);
    downloader_->cancel(t2);
    // Cancelled callers get no answer, so waiting on their futures would never end. The operation
    // is what can be waited for.
    op2->waitUntilFinished();
    EXPECT_TRUE(op2->isCancelled());
    EXPECT_EQ(one.calls.load() + two.calls.load(), 0);
}

TEST_F(IMXWebImageDownloaderTest, WithARelayDeviceACancelledTransferIsDroppedAndFreesItsSlot) {
    // Set before the downloader is made, because the provider is asked at creation.
    IMXWebImageDownloader::setRelayDeviceSelectedProvider([] { return true; });
    auto downloader = IMXWebImageDownloader::create();
    DownloadWaiter w;
    std::shared_ptr<IMXWebImageDownloadToken> token;
    std::promise<void> started;
    std::atomic<bool> once{false};
    auto op = downloader->downloadImageWithURL(
        url("/slow/big.png"), 0,
        [&](long long received, long long) {
            if (received > 0 && !once.exchange(true)) started.set_value();
        },
        w.block(), &token);
    // Waits for the first bytes, so that the cancel meets a transfer under way and not one still
    // in the queue.
    started.get_future().wait();
    downloader->cancel(token);
    op->waitUntilFinished();
    // The slot has to be free as soon as the operation has finished; there is no further wait
    // before this check.
    EXPECT_EQ(downloader->currentDownloadCount(), 0u);
    EXPECT_EQ(w.calls.load(), 0);
    IMXWebImageDownloader::setRelayDeviceSelectedProvider(nullptr);
}

}  // namespace
