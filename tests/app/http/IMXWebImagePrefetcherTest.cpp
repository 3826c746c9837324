/*
 * Prefetches small pictures from an Nginx peer and checks how the prefetcher counts them, both in
 * its completion block and in its delegate messages. One URL of the list has no file behind it, so
 * the counts show how a failure is treated. The main thread has to run for progress to arrive, and
 * the cache is looked at last because storing trails delivery.
 */
#include "app/http/IMXWebImagePrefetcher.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

using namespace pftest;

class Counter : public IMXWebImagePrefetcherDelegate {
public:
    void didPrefetchURL(IMXWebImagePrefetcher&, const pf::URLPtr&, std::size_t finished, std::size_t total) override {
        seen.push_back(finished);
        // The total stays the length of the list throughout; a failed URL does not lower it.
        EXPECT_EQ(total, 5u);
    }
    void didFinishWithTotalCount(IMXWebImagePrefetcher&, std::size_t total, std::size_t skipped) override {
        totals.emplace_back(total, skipped);
    }
    std::vector<std::size_t> seen;
    std::vector<std::pair<std::size_t, std::size_t>> totals;
};

class IMXWebImagePrefetcherTest : public HomeTest {};

TEST_F(IMXWebImagePrefetcherTest, FiveURLsThreeAtATimeEndInOneCompletion) {
    Nginx nginx;
    auto bitmap = pf::Bitmap::create(6, 6);
    auto png = *pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(bitmap));
    // Four files for five URLs: 0.png to 3.png exist, and the request for 4.png fails.
    for (int i = 0; i < 4; ++i)
        writeFile(nginx.root() + "/" + std::to_string(i) + ".png", std::string(png.begin(), png.end()));
    std::vector<pf::URLPtr> urls;
    for (int i = 0; i < 5; ++i) urls.push_back(pf::URL::URLWithString(nginx.url("/" + std::to_string(i) + ".png")));

    auto prefetcher = IMXWebImagePrefetcher::create();
    prefetcher->manager()->setImageCache(IMXImageCache::createWithNamespace("prefetch"));
    // Pins the default limit; with five URLs, two must wait until earlier ones end.
    EXPECT_EQ(prefetcher->maxConcurrentDownloads(), 3);
    EXPECT_EQ(prefetcher->options(), IMXOptionLowPriority);
    auto counter = std::make_shared<Counter>();
    prefetcher->setDelegate(counter);
    int completions = 0;
    std::pair<std::size_t, std::size_t> result;
    prefetcher->prefetchURLs(urls, [&](std::size_t finished, std::size_t skipped) {
        ++completions;
        result = {finished, skipped};
    });
    ASSERT_TRUE(enginetest::runMainUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    // A failed URL counts as finished too: five finished, one of them skipped.
    EXPECT_EQ(result, (std::pair<std::size_t, std::size_t>{5, 1}));  // 4.png is missing
    EXPECT_EQ(counter->seen, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    // The delegate's total leaves out the skipped URL, unlike the block's count: 5 - 1 = 4.
    EXPECT_EQ(counter->totals, (std::vector<std::pair<std::size_t, std::size_t>>{{4, 1}}));
    // A load stores its image just after delivering it: the one that ended
    // the prefetch may still be storing.
    auto cache = prefetcher->manager()->imageCache();
    EXPECT_TRUE(enginetest::runMainUntil(
        [&] { return cache->imageFromMemoryCacheForKey(urls[0]->absoluteString()) != nullptr; }, 5));
}

TEST_F(IMXWebImagePrefetcherTest, AnEmptyListNeverCompletes) {
    auto prefetcher = IMXWebImagePrefetcher::create();
    bool called = false;
    prefetcher->prefetchURLs({}, [&](std::size_t, std::size_t) { called = true; });
    // The condition is never true, so this just runs the main thread for a tenth of a second,
    // giving a wrong completion a chance to arrive.
    enginetest::runMainUntil([] { return false; }, 0.1);
    EXPECT_FALSE(called);
}

}  // namespace
