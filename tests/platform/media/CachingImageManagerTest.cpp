// The caching image manager: its log of starts and stops, images kept only
// for assets being cached, and answers that come later and twice.

#include <gtest/gtest.h>

#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

// Seeds the assets library with two solid pictures of known shape and asks a caching manager for
// images of them. Library and image manager are reached through static calls, so the fixture
// resets both before and after each test. The first test gets its answers inside the request call
// and compares them with the cache counts and the log. The second switches the manager to late and
// double answers, and runs the main loop to collect them.
class CachingImageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::AssetsLibrary::reset();
        pf::ImageManager::reset();
        pftest::makeSolidImage("400x300", "red", dir.path() + "/a.jpg");
        pftest::makeSolidImage("300x600", "blue", dir.path() + "/b.jpg");
        assets = pf::AssetsLibrary::seedFromFolder(dir.path());
        // A fatal failure here keeps the test body from running, where assets[0] and assets[1] are
        // read without a check.
        ASSERT_EQ(assets.size(), 2u);
    }
    void TearDown() override {
        // Library work still going on is waited for before the resets, so it does not land in the
        // state the next test starts from.
        pf::AssetsLibrary::waitUntilIdle();
        pf::ImageManager::reset();
        pf::AssetsLibrary::reset();
    }
    pftest::TempDir dir;
    // The expected sizes count on the order: the wide a.jpg at 0, the tall b.jpg at 1.
    std::vector<pf::AssetPtr> assets;
};

TEST_F(CachingImageManagerTest, StartsAndStopsAreLoggedAndOnlyCachedAssetsKeepTheirImages) {
    auto manager = pf::CachingImageManager::create();
    const pf::Size thumb{100, 100};
    manager->startCachingImagesForAssets(assets, thumb, pf::ImageContentMode::AspectFill, nullptr);
    EXPECT_EQ(manager->cachingCount(), 2u);
    pf::ImagePtr first, again;
    manager->requestImageForAsset(assets[0], thumb, pf::ImageContentMode::AspectFill, {},
                                  [&](const pf::ImagePtr& image, const pf::Dictionary&) { first = image; });
    // The main loop has not run since the request, so the answer must have come inside the call.
    ASSERT_TRUE(first);
    // Aspect fill covers the target: the short side is 100.
    EXPECT_EQ(first->size(), (pf::Size{133, 100}));
    manager->requestImageForAsset(assets[0], thumb, pf::ImageContentMode::AspectFill, {},
                                  [&](const pf::ImagePtr& image, const pf::Dictionary&) { again = image; });
    EXPECT_EQ(again, first) << "answered from the cache";
    EXPECT_EQ(manager->cachedImageCount(), 1u);
    // Another size is not cached.
    pf::ImagePtr other;
    manager->requestImageForAsset(assets[0], {50, 50}, pf::ImageContentMode::AspectFill, {},
                                  [&](const pf::ImagePtr& image, const pf::Dictionary&) { other = image; });
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_EQ(manager->cachedImageCount(), 1u);

    // Size and mode repeat those of the start. One asset of the two leaves, so the count goes from
    // 2 to 1, and the one kept image goes with it.
    manager->stopCachingImagesForAssets({assets[0]}, thumb, pf::ImageContentMode::AspectFill, nullptr);
    EXPECT_EQ(manager->cachingCount(), 1u);
    EXPECT_EQ(manager->cachedImageCount(), 0u);
    manager->stopCachingImagesForAllAssets();
    EXPECT_EQ(manager->cachingCount(), 0u);

    const auto log = manager->cachingLog();
    // One start and two stops make three entries; the three image requests in between add none.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, pf::ImageCachingCall::Kind::Start);
    EXPECT_EQ(log[0].assets, assets);
    EXPECT_EQ(log[0].targetSize, thumb);
    EXPECT_EQ(log[1].kind, pf::ImageCachingCall::Kind::Stop);
    EXPECT_EQ(log[1].assets, std::vector<pf::AssetPtr>{assets[0]});
    EXPECT_EQ(log[2].kind, pf::ImageCachingCall::Kind::StopAll);
}

TEST_F(CachingImageManagerTest, AnAnswerMayComeLaterOnTheMainQueueAndTwice) {
    auto manager = pf::CachingImageManager::create();
    pf::ImageManager::setAnswersLater(true);
    pf::ImageManager::setAnswersTwice(true);
    std::vector<std::pair<pf::ImagePtr, bool>> answers;
    manager->requestImageForAsset(assets[1], {100, 100}, pf::ImageContentMode::AspectFill, {},
                                  [&](const pf::ImagePtr& image, const pf::Dictionary& info) {
                                      answers.emplace_back(image, info.contains("PHImageResultIsDegradedKey"));
                                  });
    EXPECT_TRUE(answers.empty()) << "not before it returned";
    // The callback writes to a local vector by reference, so the loop has to deliver both answers
    // while the test is still in scope.
    pf::test::runUntilIdle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].second);
    EXPECT_FALSE(answers[1].second);
    ASSERT_TRUE(answers[0].first && answers[1].first);
    EXPECT_LT(answers[0].first->size().width, answers[1].first->size().width);
    // 300x600 covering 100x100 is scaled by 100/300, which gives 100x200; the degraded answer
    // before it is narrower.
    EXPECT_EQ(answers[1].first->size(), (pf::Size{100, 200}));
}

}  // namespace
