/*
 * Runs an image manager against an Nginx peer that serves generated pictures from its root, with a
 * cache namespace of the test's own. A test starts loads that report into an Answers object, then
 * runs the main thread until the expected completions have arrived, and looks at the answers, the
 * memory and disk cache and the manager's running list. Delegates stand between download and
 * cache, so the tests can see what pixels a transform receives and what gets stored. The fixture
 * builds a new manager per test, so URLs remembered as failed do not carry over.
 */
#include "app/http/IMXWebImageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLErrors.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

using namespace pftest;
using enginetest::runMainUntil;

// Random pixels hardly compress, so the file size follows the dimensions: 100 x 100 pixels of
// three random bytes give about 30,000 bytes, which is what makes the rate-limited picture slow.
// The fixed seed gives the same pixels for the same dimensions on each run.
std::string managerNoisePNG(long w, long h) {
    auto bitmap = pf::Bitmap::create(w, h);
    std::mt19937 random(11);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) bitmap->row(y)[x] = 0xff000000u | (random() & 0xffffffu);
    bitmap->setOpaque(true);
    auto png = *pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(bitmap));
    return std::string(png.begin(), png.end());
}

struct Answer {
    pf::ImagePtr image;
    pf::ErrorPtr error;
    IMXCacheSource source;
    bool finished;
    bool onMain;
};

// The block captures this object's address, so an Answers has to stay alive and in place until its
// load has ended or been cancelled. The list has no lock: the tests read it on the main thread and
// rely on completions arriving there too, which onMain records.
struct Answers {
    std::vector<Answer> list;
    IMXWebImageCompletedWithFinishedBlock block() {
        return [this](const pf::ImagePtr& i, const pf::ErrorPtr& e, IMXCacheSource s, bool f) {
            list.push_back({i, e, s, f, pf::RunLoop::isMainThread()});
        };
    }
};

// Shrinks every image to 10 x 10 and counts its calls.
class Shrinker : public IMXWebImageManagerDelegate {
public:
    pf::ImagePtr transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>&, const pf::ImagePtr& image,
                                          const pf::URLPtr&) override {
        ++calls;
        return pf::redrawImage(*image, {10, 10}, 1, pf::ImageContentMode::ScaleToFill);
    }
    // Atomic so that the count holds whichever thread runs the transform while the test reads it.
    std::atomic<int> calls{0};
};

// Keeps `side` points of every image and records the pixels each transform got.
class SideKeeper : public IMXWebImageManagerDelegate {
public:
    explicit SideKeeper(double side) : side_(side) {}
    double longestKeptSideOfImageForURL(const std::shared_ptr<IMXWebImageManager>&, const pf::URLPtr&) override {
        return side_;
    }
    pf::ImagePtr transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>&, const pf::ImagePtr& image,
                                          const pf::URLPtr&) override {
        std::lock_guard lock(mutex);
        // Pixels and points are kept apart because they differ for a scaled image: 1000 x 750
        // pixels at scale 2 have a size of 500 x 375.
        received.push_back({image->pixelWidth(), image->pixelHeight(), image->size()});
        return image;
    }
    struct Received {
        long width, height;
        pf::Size size;
    };
    std::mutex mutex;
    std::vector<Received> received;

private:
    double side_;
};

class IMXWebImageManagerTest : public HomeTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(nginx_.root() + "/slow");
        writeFile(nginx_.root() + "/a.png", managerNoisePNG(40, 30));
        writeFile(nginx_.root() + "/slow/big.png", managerNoisePNG(100, 100));
        manager_->setImageCache(IMXImageCache::createWithNamespace("manager"));
    }
    pf::URLPtr url(const std::string& path) { return pf::URL::URLWithString(nginx_.url(path)); }
    std::shared_ptr<IMXWebImageCombinedOperation> load(const pf::URLPtr& u, Answers& answers,
                                                       IMXManagerOptions options = 0) {
        return manager_->downloadWithURL(u, options, nullptr, answers.block());
    }

    // Declared before the manager, so it is destroyed after it and the server outlives the loads'
    // owner. The limit is in bytes per second: the 30,000 bytes or so of big.png take more than a
    // second, long enough to join or cancel a transfer under way.
    Nginx nginx_{"location /slow/ { limit_rate 20k; }"};
    std::shared_ptr<IMXWebImageManager> manager_ = IMXWebImageManager::create();
};

TEST_F(IMXWebImageManagerTest, NoURLOrNotAURLFailsAtOnceWithoutRunning) {
    for (const pf::Value& bad : {pf::Value(), pf::Value(42L), pf::Value(std::string())}) {
        Answers answers;
        manager_->downloadWithURL(bad, 0, nullptr, answers.block());
        // Checked without running the main thread, so the answer must have been given before the
        // call returned.
        ASSERT_EQ(answers.list.size(), 1u);
        EXPECT_EQ(answers.list[0].error->domain(), pf::kURLErrorDomain);
        EXPECT_EQ(answers.list[0].error->code(), -1100);
        EXPECT_EQ(answers.list[0].source, IMXCacheSourceNone);
        EXPECT_TRUE(answers.list[0].finished);
        EXPECT_FALSE(manager_->isRunning());
    }
}

TEST_F(IMXWebImageManagerTest, DownloadsStoresAndThenAnswersFromMemoryAtOnce) {
    Answers first;
    manager_->downloadWithURL(pf::Value(nginx_.url("/a.png")), 0, nullptr, first.block());
    // Waiting for the answer alone is not enough: the image is stored after it is delivered. Once
    // the manager has stopped running, the write has been handed to the cache, and waitForDiskWork
    // can wait for it.
    ASSERT_TRUE(runMainUntil([&] { return !first.list.empty() && !manager_->isRunning(); }));
    ASSERT_NE(first.list[0].image, nullptr);
    EXPECT_EQ(first.list[0].source, IMXCacheSourceNone);
    EXPECT_TRUE(first.list[0].onMain);
    manager_->imageCache()->waitForDiskWork();
    // Written with the downloaded bytes, unchanged.
    EXPECT_EQ(readFile(manager_->imageCache()->defaultCachePathForKey(nginx_.url("/a.png"))),
              readFile(nginx_.root() + "/a.png"));

    Answers second;
    load(url("/a.png"), second);
    ASSERT_EQ(second.list.size(), 1u);  // before the call returned
    // Compares the pointers: the memory cache hands back the very object the first load delivered,
    // not a second decode of the file.
    EXPECT_EQ(second.list[0].image, first.list[0].image);
    // Compared as a plain number, so renumbering the enum fails here even if its names stay the
    // same.
    EXPECT_EQ(static_cast<long>(second.list[0].source), 2);
    EXPECT_FALSE(manager_->isRunning());
}

TEST_F(IMXWebImageManagerTest, TwoLoadsOfAURLMakeOneTransferAndTwoCompletions) {
    Answers a, b;
    load(url("/slow/big.png"), a);
    load(url("/slow/big.png"), b);
    // Zero is allowed because the transfer may not have begun yet when the two calls return; two
    // would mean the second load did not join the first.
    EXPECT_LE(manager_->imageDownloader()->currentDownloadCount(), 1u);
    ASSERT_TRUE(runMainUntil([&] { return a.list.size() == 1 && b.list.size() == 1; }));
    EXPECT_NE(a.list[0].image, nullptr);
    EXPECT_EQ(a.list[0].image, b.list[0].image);
}

TEST_F(IMXWebImageManagerTest, AFailedURLIsRememberedUnlessRetried) {
    Answers first;
    load(url("/missing.png"), first);
    ASSERT_TRUE(runMainUntil([&] { return !first.list.empty(); }));
    EXPECT_EQ(first.list[0].error->code(), 404);
    Answers again;
    load(url("/missing.png"), again);
    // The refusal comes before the call returns and carries -1100 instead of the server's 404,
    // which tells it apart from a second transfer.
    ASSERT_EQ(again.list.size(), 1u);
    EXPECT_EQ(again.list[0].error->code(), -1100);
    Answers retried;
    load(url("/missing.png"), retried, IMXOptionRetryFailed);
    ASSERT_TRUE(runMainUntil([&] { return !retried.list.empty(); }));
    // A 404 here shows that the retry option really asked the server again; a refusal from memory
    // would have given -1100.
    EXPECT_EQ(retried.list[0].error->code(), 404);
    // Once the file is there, a retry succeeds and the URL is no longer refused.
    writeFile(nginx_.root() + "/missing.png", managerNoisePNG(8, 8));
    Answers fixed;
    load(url("/missing.png"), fixed, IMXOptionRetryFailed);
    ASSERT_TRUE(runMainUntil([&] { return !fixed.list.empty(); }));
    EXPECT_NE(fixed.list[0].image, nullptr);
    EXPECT_FALSE(manager_->isFailedURL(url("/missing.png")));
}

TEST_F(IMXWebImageManagerTest, TheDelegateTransformsAndTheResultIsStoredReencoded) {
    auto shrinker = std::make_shared<Shrinker>();
    manager_->setDelegate(shrinker);
    Answers answers;
    load(url("/a.png"), answers);
    ASSERT_TRUE(runMainUntil([&] { return !answers.list.empty() && !manager_->isRunning(); }));
    ASSERT_NE(answers.list[0].image, nullptr);
    EXPECT_EQ(answers.list[0].image->size().width, 10);
    EXPECT_EQ(shrinker->calls.load(), 1);
    manager_->imageCache()->waitForDiskWork();
    auto stored = pf::ImageSource::createWithPath(manager_->imageCache()->defaultCachePathForKey(nginx_.url("/a.png")));
    ASSERT_NE(stored, nullptr);
    // The served file is 40 pixels wide, so 10 in the stored file proves that the transformed
    // image was encoded, not the downloaded bytes written as in the test without a delegate.
    EXPECT_EQ(stored->propertiesAtIndex(0)->pixelWidth, 10);
}

TEST_F(IMXWebImageManagerTest, AnImageAboveTheSideTheDelegateKeepsIsDecodedSmallStillAboveIt) {
    pftest::makePatternJPEG(nginx_.root() + "/wide.jpg", 2000, 1500, 85);
    pftest::makePatternJPEG(nginx_.root() + "/small.jpg", 300, 200, 85);
    pftest::makePatternJPEG(nginx_.root() + "/wide@2x.jpg", 2000, 1500, 85);
    struct Case {
        double side;
        std::string file;
        long width, height;  // the pixels the transform gets
    };
    // The decoder scales in eighths and the first result above the kept side wins. Keeping 400 of
    // 2000: 1/8 gives 250, 2/8 gives 500, hence 500 x 375. Keeping 500: 2/8 is not above it, so
    // 3/8 gives 750 x 562.5, rounded up to 563. For @2x, 800 pixels are wanted: 3/8 gives 750, so
    // 4/8 gives 1000 x 750. A side of 0 asks for no reduction, and an image already below the side
    // stays whole.
    for (const Case& c :
         {Case{0, "wide.jpg", 2000, 1500}, Case{400, "wide.jpg", 500, 375},
          // Exactly on a decoder scale (2/8 gives 500): the next one up, so the transform still fits it.
          Case{500, "wide.jpg", 750, 563}, Case{400, "small.jpg", 300, 200},
          // 400 points of a @2x image are 800 pixels.
          Case{400, "wide@2x.jpg", 1000, 750}}) {
        SCOPED_TRACE(c.file + " keeping " + std::to_string(c.side));
        auto keeper = std::make_shared<SideKeeper>(c.side);
        manager_->setDelegate(keeper);
        // Several cases load the same URL. A hit in memory or on disk would skip the transform and
        // leave nothing recorded, so memory is emptied here and the load option keeps the file off
        // the disk.
        manager_->imageCache()->clearMemory();
        Answers answers;
        load(url("/" + c.file), answers, IMXOptionMemoryCacheOnly);
        ASSERT_TRUE(runMainUntil([&] { return !answers.list.empty() && !manager_->isRunning(); }));
        ASSERT_NE(answers.list[0].image, nullptr);
        std::lock_guard lock(keeper->mutex);
        ASSERT_EQ(keeper->received.size(), 1u);
        EXPECT_EQ(keeper->received[0].width, c.width);
        EXPECT_EQ(keeper->received[0].height, c.height);
        if (c.file == "wide@2x.jpg") {
            EXPECT_EQ(keeper->received[0].size, (pf::Size{500, 375}));
        }
    }
}

TEST_F(IMXWebImageManagerTest, MemoryCacheOnlyWritesNoFile) {
    Answers answers;
    load(url("/a.png"), answers, IMXOptionMemoryCacheOnly);
    ASSERT_TRUE(runMainUntil([&] { return !answers.list.empty() && !manager_->isRunning(); }));
    // Lets pending disk work finish first; otherwise a file written late would escape the check
    // below.
    manager_->imageCache()->waitForDiskWork();
    EXPECT_FALSE(manager_->diskImageExistsForURL(url("/a.png")));
    EXPECT_NE(manager_->imageCache()->imageFromMemoryCacheForKey(nginx_.url("/a.png")), nullptr);
}

TEST_F(IMXWebImageManagerTest, ACancelledLoadIsSilentAndLeavesTheRunningList) {
    Answers answers;
    auto op = load(url("/a.png"), answers);
    op->cancel();
    EXPECT_FALSE(manager_->isRunning());
    Answers marker;
    // Serves as a marker: it is queued on the cache after the cancelled load, so running the main
    // thread until it reports gives a stray completion the time to show up.
    manager_->imageCache()->calculateSizeWithCompletionBlock(
        [&](std::size_t, std::uint64_t) { marker.list.push_back({}); });
    ASSERT_TRUE(runMainUntil([&] { return !marker.list.empty(); }));
    EXPECT_TRUE(answers.list.empty());
}

TEST_F(IMXWebImageManagerTest, CancellingOneViewsLoadKeepsTheOtherViewsLoad) {
    Answers kept, dropped;
    load(url("/slow/big.png"), kept);
    auto op = load(url("/slow/big.png"), dropped);
    // Cancels only once the shared transfer is under way, so the test covers leaving a running
    // download and not just dropping a load that had yet to start one.
    ASSERT_TRUE(runMainUntil([&] { return manager_->imageDownloader()->currentDownloadCount() == 1; }));
    op->cancel();
    ASSERT_TRUE(runMainUntil([&] { return !kept.list.empty(); }));
    EXPECT_NE(kept.list[0].image, nullptr);
    EXPECT_TRUE(dropped.list.empty());
    EXPECT_TRUE(runMainUntil([&] { return !manager_->isRunning(); }));
}

}  // namespace
