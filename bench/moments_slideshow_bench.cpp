// The moments slideshow paging through big photos: 300 photos of 4000 x 3000
// on the simulated device, shown one after the other. A: the slideshow's time
// from a slide change to that page showing its capped full image (fetched by
// the image loader, decoded and scaled into 1024 points); B, the anchor: the
// same file fetched by curl and scaled by `vipsthumbnail -s 2048x2048`, the
// same work by plain programs. Each pair takes its own block of the photos
// (nothing is served from a cache); the figure is the time per photo, A B A B;
// target at most 1.5x. The screen's own delays (its request 1 s after a slide
// change) pass on the kit's clock without real waiting; the loads run in real
// time. Printed beside it: how far a slide change raises the resident size
// above its figure before the change (its peak), with the cap and without it
// (the full decoded images kept as they come), against two decoded full
// images; and what the image cache's memory holds after the run.
//
// The photos are one pattern JPEG under 300 names (its bytes come from the
// page cache for both sides alike).
//
//   build/plain/bench/bench_moments_slideshow_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLItemServices.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/http/IMXImageCache.h"
#include "app/http/IMXWebImageManager.h"
#include "app/moments/VLMomentSlideCell.h"
#include "app/moments/VLMomentSlideshowController.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "app/moments/VLMomentsPersistencer.h"
#include "app/moments/VLMomentsProxy.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UITestDriver.h"
#include "support/ImageFixtures.h"
#include "support/SimDevice.h"

namespace {

constexpr int kPhotos = 300;
constexpr long kUncappedPages = 5;
constexpr long kWidth = 4000;
constexpr long kHeight = 3000;
constexpr double kDecodedBytes = kWidth * kHeight * 4.0;
const std::string kKey = "BENCH-SERIAL";
const std::string kDay = "2031-01-01";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

std::string freshFolder() {
    char pattern[] = "/tmp/pelloran-slideshow-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) fail("no temporary folder");
    return made;
}

/// A /proc/self/status figure in bytes ("VmRSS", "VmHWM").
double statusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return 1024.0 * std::strtod(line.c_str() + field.size() + 1, nullptr);
    return 0;
}

/// Starts the peak resident size again from the present one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// The casting facts answered "none"; everything else as the application does.
class BenchNeighbours : public VLMomentsAppNeighbours {
public:
    bool shoudDisplayStreamingButton() const override { return false; }
    bool isConnected() const override { return false; }
    bool isPlayingMedia() const override { return false; }
    long serviceOK() const override { return 1; }
    bool isScanning() const override { return false; }
    void incViewCountOfItem(const pf::Value&) override {}
    void significantEventWithoutPrompt() override {}
};

bool pageShowsCapped(const std::shared_ptr<VLMomentSlideshowController>& slideshow, long page, bool capped) {
    auto cell = std::dynamic_pointer_cast<VLMomentSlideCell>(
        slideshow->collectionView->cellForItemAtIndexPath(pf::IndexPath::indexPathForItem(page, 0)));
    if (!cell || !cell->imageViewHolder->image()) return false;
    const pf::Size size = cell->imageViewHolder->image()->size();
    // Without the cap any full image counts (the loader may shrink it on its own); never the thumbnail.
    return capped ? size == pf::Size{1024, 768}
                  : size.width > kVLSlideshowImageCap || size.height > kVLSlideshowImageCap;
}

/// Moves the kit's clock in small steps until `done`. While no image load runs the screen waits
/// on its own timers (the request 1 s after a slide change): the clock moves on as soon as the
/// process is idle. While one runs, each step waits up to 20 ms of real time for the loader's
/// answers, so the loader's time-outs see real seconds.
bool pumpUntil(const std::function<bool()>& done, double boundSeconds = 60) {
    const auto start = std::chrono::steady_clock::now();
    auto manager = IMXWebImageManager::sharedManager();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < boundSeconds) {
        const bool loading = manager->isRunning();
        pf::UITestDriver::advance(0.02);
        if (done()) return true;
        if (!loading) {
            pf::test::runUntilIdle();
            if (done()) return true;
            continue;
        }
        if (pf::test::runUntilWoken(done, 0.02)) return true;
    }
    return false;
}

struct SlideshowRun {
    double perPhoto = 0;
    /// The most a slide change raised the resident size above what it was before it.
    double worstSlidePeak = 0;
};

/// Shows pages [first, first + count), each until its full image shows.
SlideshowRun throughTheSlideshow(const std::shared_ptr<VLMomentSlideshowController>& slideshow, long first, long count,
                                 bool capped) {
    SlideshowRun run;
    const double seconds = bench::wallOf([&] {
        for (long page = first; page < first + count; ++page) {
            const double before = statusBytes("VmRSS");
            resetPeak();
            slideshow->collectionView->setContentOffset(
                {static_cast<double>(page) * slideshow->collectionView->bounds().size.width, 0}, false);
            slideshow->scrollViewDidEndDecelerating(slideshow->collectionView);
            if (!pumpUntil([&] { return pageShowsCapped(slideshow, page, capped); }))
                fail("page " + std::to_string(page) + " never showed its full image");
            run.worstSlidePeak = std::max(run.worstSlidePeak, statusBytes("VmHWM") - before);
        }
    });
    run.perPhoto = seconds / static_cast<double>(count);
    return run;
}

double throughThePrograms(const std::string& baseURL, const std::vector<std::string>& urls, long first, long count,
                          const std::string& scratch) {
    const double seconds = bench::wallOf([&] {
        for (long i = first; i < first + count; ++i) {
            const std::string command = "curl -s -f -o " + scratch + "/photo.jpg '" + baseURL +
                                        urls[static_cast<std::size_t>(i)] + "' && vipsthumbnail " + scratch +
                                        "/photo.jpg -s 2048x2048 -o " + scratch + "/thumb.jpg";
            if (std::system(command.c_str()) != 0) fail("the anchor failed: " + command);
        }
    });
    return seconds / static_cast<double>(count);
}

}  // namespace

int main() {
    const std::string home = freshFolder();
    pf::Home::setRoot(home);
    VLItemServicesProvider::setCurrent(std::make_shared<VLItemServices>());
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    VLAppDelegateProvider::setCurrent(delegate);
    if (!delegate->persistentStoreCoordinator()) fail("no store");
    VLMomentsSetNeighbours(std::make_shared<BenchNeighbours>());

    pftest::SimDevice device(pftest::SimDevice::Options{});
    if (!device.running()) fail("the simulated device did not start");
    const std::string folder = device.library()["folder"].stringValue() + "/Data/Photos";
    std::filesystem::create_directories(folder);
    pftest::makePatternJPEG(folder + "/pattern.jpg", kWidth, kHeight, 85);
    pf::Array add;
    for (int i = 0; i < kPhotos; ++i) {
        const std::string name = "big" + std::to_string(i) + ".jpg";
        std::filesystem::create_hard_link(folder + "/pattern.jpg", folder + "/" + name);
        add.push_back(pf::Dictionary{{"kind", "photos"},
                                     {"title", "big" + std::to_string(i)},
                                     {"file", name},
                                     {"uid", "B" + std::to_string(1000 + i)},
                                     {"date", 1924992000L + 3600L * 20 - i}});
    }
    device.familyControl("moments", {{"add", add}, {"summaryItems", kPhotos}});

    auto proxy = VLMomentsProxy::initWithZrvDeviceBaseURL(device.baseURL(), kKey);
    std::optional<VLMomentsSummaryAnswer> answer;
    bool done = false;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
        answer = a;
        done = true;
    });
    if (!pf::test::runUntilWoken([&] { return done; }, 60) || !answer) fail("no list of days");
    done = false;
    VLMomentsPersistencer::updateCoreDataWithRootDictionary(
        answer->data, kKey, [&](const std::optional<std::vector<std::string>>&) { done = true; });
    if (!pf::test::runUntilWoken([&] { return done; }, 60)) fail("the list of days was not stored");
    auto items = VLMomentsPersistencer::sortedDateItemsForDate(kDay, kKey);
    if (!items || items->size() != static_cast<std::size_t>(kPhotos)) fail("the day does not hold the photos");
    std::vector<std::string> urls;
    for (const auto& item : *items) urls.push_back(item->url().value_or(""));

    pf::UITestDriver::reset();
    auto root = std::make_shared<pf::ViewController>();
    pf::UITestDriver::showRoot(root);
    auto slideshow = std::make_shared<VLMomentSlideshowController>();
    slideshow->momentsProxy = proxy;
    slideshow->managedObjectItems = *items;
    slideshow->tappedItem = items->front();
    root->presentViewController(slideshow, false);
    pf::UITestDriver::advance(0.1);
    auto cache = IMXImageCache::sharedImageCache();
    const std::string scratch = freshFolder();

    // Each run takes the next block of photos, the first runs of both sides warming up.
    const int pairs = bench::pairs();
    // Page 0 is shown (and loaded) by the opening itself; the last few are left for the run without the cap.
    const long block = (kPhotos - 1 - kUncappedPages) / (pairs + 1);
    long nextA = 1, nextB = 1;
    const double idle = statusBytes("VmRSS");
    double cappedPeak = 0;
    auto r = bench::alternate(
        pairs,
        [&] {
            const SlideshowRun run = throughTheSlideshow(slideshow, nextA, block, true);
            cappedPeak = std::max(cappedPeak, run.worstSlidePeak);
            std::fprintf(stderr, "slideshow, pages %ld-%ld: %.0f ms a photo\n", nextA, nextA + block - 1,
                         1000 * run.perPhoto);
            nextA += block;
            return run.perPhoto;
        },
        [&] {
            const double perPhoto = throughThePrograms(device.baseURL(), urls, nextB, block, scratch);
            std::fprintf(stderr, "curl + vipsthumbnail, photos %ld-%ld: %.0f ms a photo\n", nextB, nextB + block - 1,
                         1000 * perPhoto);
            nextB += block;
            return perPhoto;
        });
    const double held = statusBytes("VmRSS") - idle;
    const bool met = bench::report("a big photo to its capped page, slideshow vs curl + vipsthumbnail", r, 1.5, true);
    std::printf("per photo: slideshow %.0f ms, curl + vipsthumbnail %.0f ms\n",
                1000 * r.a / static_cast<double>(r.ratios.size()), 1000 * r.b / static_cast<double>(r.ratios.size()));

    // Without the cap, over the pages not shown yet, the caches emptied. The neighbour the last capped page
    // asked for lands first: landing after the emptying, it would leave its capped image in the cache.
    auto manager = IMXWebImageManager::sharedManager();
    if (!pf::test::runUntilWoken([&] { return !manager->isRunning() && slideshow->fullImagesInFlight.empty(); }, 60))
        fail("the last capped load never ended");
    cache->waitForDiskWork();
    cache->clearMemory();
    cache->clearDisk();
    VLMomentSlideshowController::setCapsFullImages(false);
    const SlideshowRun uncapped = throughTheSlideshow(slideshow, kPhotos - kUncappedPages, kUncappedPages, false);
    VLMomentSlideshowController::setCapsFullImages(true);
    const bool memoryMet = cappedPeak <= 2 * kDecodedBytes;
    std::printf(
        "peak resident above the figure before a slide change: with the cap %.0f MiB (two decoded full "
        "images: %.0f MiB): %s; without it %.0f MiB\n",
        cappedPeak / 1048576, 2 * kDecodedBytes / 1048576, bench::verdict(memoryMet),
        uncapped.worstSlidePeak / 1048576);
    std::printf("resident size held after %ld capped pages (the image cache's memory): %.0f MiB above idle\n",
                nextA - 1, held / 1048576);

    root->dismissViewControllerAnimated(false);
    pf::UITestDriver::advance(1);
    slideshow.reset();
    VLMomentsSetNeighbours(nullptr);
    VLAppDelegateProvider::setCurrent(nullptr);
    VLItemServicesProvider::setCurrent(nullptr);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(scratch);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(home);
    return met && memoryMet ? 0 : 1;
}
