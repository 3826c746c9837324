// The photo viewer's first view of device photos: what bench/photo_viewer.sh
// measures second.
//   bench_photo_first_view_bench   A B pairs: 20 JPEGs of 4000x3000 on the simulated device, the
//                                  viewer opened on the first and dragged to each next one as soon
//                                  as its page shows the full image (the loopback download through
//                                  the picture queue, the feed's scaling and JPEG copy, the viewer's
//                                  decode), a fresh cache each pass; against `vipsthumbnail` of the
//                                  same 20 files to the feed's size as JPEG quality 80 followed by
//                                  `djpeg` of each result. Target: at least 0.8x the anchor's rate.

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UIImage+Downscaling.h"
#include "app/transfers/VLTransfersInstall.h"
#include "ViewerBenchNeighbours.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLImageViewerViewController.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ImageFixtures.h"
#include "support/SimDevice.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFirstViewPhotos = 20;

[[noreturn]] void firstViewFail(const std::string& why) {
    std::fprintf(stderr, "photo_first_view: %s\n", why.c_str());
    std::exit(1);
}

/// Runs the main loop until `done` holds; false after `seconds` without.
template <typename Done>
bool firstViewWait(Done&& done, double seconds) {
    const double limit = bench::wallSeconds() + seconds;
    while (!done()) {
        if (bench::wallSeconds() > limit) return false;
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.05));
    }
    return true;
}

/// One pass: the viewer opened on the first photo, each page waited for until it shows its full image.
double firstViewPass(const std::vector<std::shared_ptr<VLBaseItem>>& items) {
    auto cache = VLCacheManager::sharedInstance();
    cache->clearAllCaches();
    auto root = std::make_shared<pf::ViewController>();
    auto window = pf::UITestDriver::showRoot(root);
    std::shared_ptr<VLImageViewerViewController> viewer;
    const double seconds = bench::wallOf([&] {
        viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleBrowse, items.front(), items);
        root->presentViewController(viewer, false);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!firstViewWait(
                    [&] {
                        auto page = viewer->currentPageView();
                        auto image = page ? page->fullImage() : nullptr;
                        return image && image->bitmap() != nullptr;
                    },
                    60))
                firstViewFail("photo " + std::to_string(i) + " was not shown");
            if (viewer->currentItem() != items[i]) firstViewFail("a page shows the wrong photo");
            if (i + 1 < items.size()) {
                auto container = viewer->containerView();
                pf::UITestDriver::scrollTo(container,
                                           {(viewer->indexOfCurrentPage() + 1.0) * container->frame().width(), 0});
            }
        }
    });
    root->dismissViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    auto net = VLNetManager::sharedInstance();
    if (net->picturesQueue) net->picturesQueue->cancelAllOperations();
    if (net->picturesQueue) net->picturesQueue->waitUntilAllOperationsAreFinished();
    cache->waitForPhotoQueues();
    while (pf::RunLoop::main().runReadyWork()) {
    }
    window->setRootViewController(nullptr);
    return seconds;
}

/// The anchor: each file scaled to the feed's size as JPEG quality 80 by vipsthumbnail, then decoded by djpeg.
double firstViewAnchor(const std::vector<std::string>& files, const std::string& work, const std::string& size) {
    return bench::wallOf([&] {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string out = work + "/thumb" + std::to_string(i) + ".jpg";
            const std::string command = "vipsthumbnail '" + files[i] + "' -s " + size + " -o '" + out +
                                        "[Q=80]' && djpeg -outfile /dev/null '" + out + "'";
            if (std::system(command.c_str()) != 0) firstViewFail("the anchor failed");
        }
    });
}

}  // namespace

int main() {
    pf::RunLoop::designateMainThread();
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string home = ::mkdtemp(pattern);
    pf::Home::setRoot(home + "/home");
    const std::string library = home + "/library";
    fs::create_directories(library + "/Data/Photos");
    std::ofstream(library + "/library.json") << "{}";
    const std::string source = home + "/pattern.jpg";
    pftest::makePatternJPEG(source, 4000, 3000, 85);
    std::vector<std::string> files;
    for (int i = 0; i < kFirstViewPhotos; ++i) {
        files.push_back(library + "/Data/Photos/big" + std::to_string(i) + ".jpg");
        fs::copy_file(source, files.back());
    }
    // The feed's size: the photo scaled to the pixel budget, its proportions kept.
    const double factor = std::sqrt(static_cast<double>(maxPrefferedTotalSizeForDownscaling()) / (4000.0 * 3000.0));
    const std::string feedSize = std::to_string(static_cast<long>(std::floor(4000 * std::min(1.0, factor)))) + "x" +
                                 std::to_string(static_cast<long>(std::floor(3000 * std::min(1.0, factor))));
    bool met = false;
    {
        pftest::SimDevice device(pftest::SimDevice::Options{library});
        if (!device.running()) firstViewFail("the simulated device did not start");
        pf::UITestDriver::reset();
        auto delegate = VLComposeApplication(VLApplicationIdiom::tablet);
        VLImageViewerNeighboursProvider::setCurrent(std::make_shared<QuietViewerBenchNeighbours>());
        VLAppDelegateProvider::setCurrent(delegate);
        if (!delegate->managedObjectContext()) firstViewFail("no object store");
        auto connection = VLPelloranConnectionManager::sharedInstance();
        connection->installServices();
        connection->updateIP(device.address());
        connection->setServiceOK(1);
        VLLocalContentManager::setSharedInstance(VLLocalContentManager::create());
        VLCacheManager::setSharedInstance(VLCacheManager::create());
        std::vector<std::shared_ptr<VLBaseItem>> items;
        for (int i = 0; i < kFirstViewPhotos; ++i) {
            const std::string name = "big" + std::to_string(i) + ".jpg";
            auto item = VLPhotoItem::itemWithDictionary(
                pf::Dictionary{
                    {"id", "photo-" + name}, {"url", "/static/Data/Photos/" + name}, {"title", name}, {"name", name}},
                delegate->managedObjectContext());
            item->setSize(fs::file_size(files[i]));
            items.push_back(item);
        }
        const std::string work = home + "/anchor";
        fs::create_directories(work);
        auto r = bench::alternate(
            bench::pairs(),
            [&] {
                device.clearRequests();
                const double seconds = firstViewPass(items);
                // Every photo came from the device in this pass, not from an earlier pass's copy.
                std::size_t downloads = 0;
                for (const auto& request : device.requests())
                    if (request.path.find("/Data/Photos/big") != std::string::npos) ++downloads;
                if (downloads < items.size()) firstViewFail("a photo was not downloaded in the pass");
                return static_cast<double>(kFirstViewPhotos) / seconds;
            },
            [&] { return static_cast<double>(kFirstViewPhotos) / firstViewAnchor(files, work, feedSize); });
        const double n = static_cast<double>(r.ratios.size());
        std::printf("viewer %.2f photos/s, vipsthumbnail to %s + djpeg %.2f photos/s (%d photos a pass)\n", r.a / n,
                    feedSize.c_str(), r.b / n, kFirstViewPhotos);
        met = bench::report("first view of device photos / vipsthumbnail + djpeg (rate)", r, 0.8, false);
        pf::UITestDriver::reset();
        VLImageViewerNeighboursProvider::setCurrent(nullptr);
        VLCacheManager::setSharedInstance(nullptr);
        VLLocalContentManager::setSharedInstance(nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    fs::remove_all(home);
    return met ? 0 : 1;
}
