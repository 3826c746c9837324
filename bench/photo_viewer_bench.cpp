// The photo viewer's page changes from the image cache: what
// bench/photo_viewer.sh measures.
//   bench_photo_viewer_bench pages DIR   A B pairs: the viewer dragged through every JPEG of DIR
//                                        (indexed in its image cache), each page decoded and shown
//                                        (the drag goes on once the page shows its photo),
//                                        against djpeg's decode of the same files in turn, both in
//                                        process: libjpeg-turbo's decoder writing the rows away as
//                                        `djpeg -outfile /dev/null` does, without the program's start;
//                                        then the drag back through photos not in the cache, each
//                                        arriving as a ready notification on a delivery queue, with the
//                                        main thread's longest wait for the viewer lock beside one decode

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// libjpeg's header needs size_t and FILE first.
#include <jpeglib.h>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "ViewerBenchNeighbours.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLImageViewerViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

std::vector<std::string> jpegsIn(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".jpg") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

/// What djpeg does with a file, rows decoded into one reused line: 0 when it decoded.
int decodeAsDjpeg(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return 1;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<JSAMPLE> line(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components);
    JSAMPROW row = line.data();
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, &row, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    return 0;
}

/// Runs the main loop until the current page shows its photo (what the
/// viewer's other threads post to it wakes it); false after ten seconds.
bool waitForCurrentPhoto(VLImageViewerViewController& viewer) {
    const double limit = bench::wallSeconds() + 10;
    auto& loop = pf::RunLoop::main();
    while (!viewer.currentPageView()->fullImage()) {
        if (bench::wallSeconds() > limit) return false;
        if (!loop.runReadyWork())
            loop.runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.05));
    }
    return true;
}

/// One pass: the viewer opened on the first photo and dragged to the last.
/// Each drag goes on as soon as the page it landed on shows its photo, as a
/// finger flicking on at once would: every photo is decoded inside the pass,
/// and the one decoded ahead for the next page runs beside the page change
/// on the main thread, never in a pause the drag does not make.
double viewerPass(const std::vector<std::shared_ptr<VLBaseItem>>& items, bool* ok) {
    auto root = std::make_shared<pf::ViewController>();
    auto window = pf::UITestDriver::showRoot(root);
    double seconds = bench::wallOf([&] {
        auto viewer =
            VLImageViewerViewController::create(VLImageViewerViewController::kStyleBrowse, items.front(), items);
        root->presentViewController(viewer, false);
        pf::UITestDriver::runUntilIdle();
        auto container = viewer->containerView();
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            container->dragToContentOffset({(viewer->indexOfCurrentPage() + 1.0) * container->frame().width(), 0});
            if (!waitForCurrentPhoto(*viewer)) *ok = false;
        }
        if (viewer->currentItem() != items.back()) *ok = false;
        root->dismissViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    });
    VLCacheManager::sharedInstance()->waitForPhotoQueues();
    while (pf::RunLoop::main().runReadyWork()) {
    }
    window->setRootViewController(nullptr);
    return seconds;
}

/// The drag from the last photo back to the first with none of them in the
/// cache: each page's image arrives as the feed delivers it, a ready
/// notification on the delivery queue (where the handler decodes the
/// previous page's), posted as the page becomes the current or previous one
/// and the drag going on at once. The main thread's longest wait for the
/// viewer lock; negative when a page was not shown.
double lockWaitPass(const std::vector<std::shared_ptr<VLBaseItem>>& items, const std::vector<std::string>& files) {
    auto root = std::make_shared<pf::ViewController>();
    auto window = pf::UITestDriver::showRoot(root);
    auto delivery = pf::DispatchQueue::create("bench.imageDelivery");
    auto cache = VLCacheManager::sharedInstance();
    auto announce = [&](std::size_t i) {
        pf::Dictionary info{{kVLCacheManagerImageItemKey, items[i]},
                            {kVLCacheManagerImageScaledImagePathKey, files[i]}};
        delivery->async([cache, info] {
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCacheManagerImageReadyNotification, cache,
                                                                          info);
        });
    };
    auto viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleBrowse, items.back(), items);
    root->presentViewController(viewer, false);
    pf::UITestDriver::runUntilIdle();
    viewer->resetLongestMainThreadLockWait();
    auto container = viewer->containerView();
    bool shown = true;
    for (std::size_t i = items.size() - 1;; --i) {
        announce(i);
        if (i > 0) announce(i - 1);
        if (i == 0) break;
        pf::UITestDriver::scrollTo(container, {(viewer->indexOfCurrentPage() - 1.0) * container->frame().width(), 0});
        // The page shows its photo once the arrival's work on the main queue has run.
        const double limit = bench::wallSeconds() + 10;
        while (!viewer->currentPageView()->fullImage() && bench::wallSeconds() < limit)
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.05));
        if (!viewer->currentPageView()->fullImage() || viewer->currentItem() != items[i - 1]) shown = false;
    }
    delivery->sync([] {});
    while (pf::RunLoop::main().runReadyWork()) {
    }
    const double waited = viewer->longestMainThreadLockWait();
    root->dismissViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    VLCacheManager::sharedInstance()->waitForPhotoQueues();
    while (pf::RunLoop::main().runReadyWork()) {
    }
    window->setRootViewController(nullptr);
    return shown ? waited : -1;
}

int pages(const std::string& dir) {
    const auto files = jpegsIn(dir);
    if (files.size() < 3) return 2;
    pf::UITestDriver::reset();
    // The items live in the application's object store.
    auto delegate = VLComposeApplication(VLApplicationIdiom::tablet);
    VLImageViewerNeighboursProvider::setCurrent(std::make_shared<QuietViewerBenchNeighbours>());
    VLAppDelegateProvider::setCurrent(delegate);
    if (!delegate->persistentStoreCoordinator()) return 2;
    VLLocalContentManager::setSharedInstance(VLLocalContentManager::create());
    auto cache = VLCacheManager::sharedInstance();
    std::vector<std::shared_ptr<VLBaseItem>> items;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = "p" + std::to_string(i);
        auto item = VLPhotoItem::itemWithDictionary(
            pf::Dictionary{{"id", name}, {"url", "/photos/" + name + ".jpg"}, {"name", name + ".jpg"}});
        item->setSize(std::filesystem::file_size(files[i]));
        items.push_back(item);
    }
    // The cache's index keeps its newest records only: each pass indexes the files again.
    auto index = [&] {
        for (std::size_t i = 0; i < files.size(); ++i) cache->indexDownloadedImage(files[i], *items[i]->itemUrl());
    };
    bool ok = true;
    auto ratios = bench::alternate(
        bench::pairs(),
        [&] {
            index();
            return static_cast<double>(files.size()) / viewerPass(items, &ok);
        },
        [&] {
            return static_cast<double>(files.size()) / bench::wallOf([&] {
                       for (const auto& f : files)
                           if (decodeAsDjpeg(f) != 0) ok = false;
                   });
        });
    std::printf("viewer %.1f pages/s, djpeg %.1f files/s (%zu photos a pass)\n",
                ratios.a / static_cast<double>(ratios.ratios.size()),
                ratios.b / static_cast<double>(ratios.ratios.size()), files.size());
    const bool met = bench::report("page changes from the cache / djpeg (rate)", ratios, 1.0, false);
    if (!ok) std::printf("a page was not shown or the viewer did not reach the last photo\n");

    // The same photos under other addresses, so that none is in the cache.
    std::vector<std::shared_ptr<VLBaseItem>> arriving;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = "w" + std::to_string(i);
        auto item = VLPhotoItem::itemWithDictionary(
            pf::Dictionary{{"id", name}, {"url", "/arriving/" + name + ".jpg"}, {"name", name + ".jpg"}});
        item->setSize(std::filesystem::file_size(files[i]));
        arriving.push_back(item);
    }
    double longest = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const double waited = lockWaitPass(arriving, files);
        if (waited < 0) ok = false;
        longest = std::max(longest, waited);
    }
    // One decode: the anchor's median time per file.
    std::vector<double> decodes;
    for (int k = 0; k < 5; ++k)
        decodes.push_back(bench::wallOf([&] {
                              for (const auto& f : files) decodeAsDjpeg(f);
                          }) /
                          static_cast<double>(files.size()));
    std::sort(decodes.begin(), decodes.end());
    const double oneDecode = decodes[decodes.size() / 2];
    // The viewer's own decode of a page, alone: the bound of its page rate.
    std::vector<double> displayDecodes;
    for (int k = 0; k < 5; ++k)
        displayDecodes.push_back(bench::wallOf([&] {
                                     for (const auto& f : files) {
                                         auto source = pf::ImageSource::createWithPath(f);
                                         if (!source || !source->createDisplayImageAtIndex(0)) ok = false;
                                     }
                                 }) /
                                 static_cast<double>(files.size()));
    std::sort(displayDecodes.begin(), displayDecodes.end());
    std::printf("%-56s %.2f ms (djpeg's %.2f ms)\n", "the viewer's decode of a page alone", 1e3 * displayDecodes[2],
                1e3 * oneDecode);
    const bool below = longest < oneDecode;
    std::printf("%-56s %.2f ms (one decode %.2f ms); target below one decode: %s\n",
                "longest main-thread wait for the viewer lock, arrivals", 1e3 * longest, 1e3 * oneDecode,
                below ? "met" : "NOT MET");
    if (!ok) std::printf("a page was not shown while the photos arrived\n");
    VLImageViewerNeighboursProvider::setCurrent(nullptr);
    VLCacheManager::setSharedInstance(nullptr);
    VLLocalContentManager::setSharedInstance(nullptr);
    VLAppDelegateProvider::setCurrent(nullptr);
    return met && below && ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    pf::RunLoop::designateMainThread();
    if (argc == 3 && std::string(argv[1]) == "pages") return pages(argv[2]);
    std::fprintf(stderr, "usage: %s pages DIR\n", argv[0]);
    return 2;
}
