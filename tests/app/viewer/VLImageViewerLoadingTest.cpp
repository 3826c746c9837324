// Filling the viewer's pages: images the feed announces on its delivery
// queue, the progress bars' half-second wait, the slideshow's timing against
// arrivals, failures (skips, refetches, the relay's reconnect, the final
// alert), bad files, memory.

#include <cmath>
#include <fstream>
#include <limits>
#include <set>

#include "app/viewer/ViewerTestSupport.h"

#include "app/foundation/VLConstants.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/foundation/DataFile.h"
#include "platform/foundation/Format.h"
#include "platform/media/AssetRepresentation.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/ProgressView.h"

namespace {

using viewertest::ItemPtr;
using viewertest::ViewerTest;

class VLImageViewerLoadingTest : public ViewerTest {
protected:
    /// A slideshow over the list, as the play button opens it.
    void presentSlideshow(const std::vector<ItemPtr>& list, long timingIndex = 1) {
        // The slide time is set before the viewer is created, so the slideshow starts with it.
        // Index 1 is the ten-second slide that the timing test below relies on.
        setTimingValueIndex(timingIndex);
        viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleSlideshow, list[0], list);
        viewer->setImageViewerDelegate(delegate);
        viewer->setStartSlideshowForPlayButton(true);
        root->presentViewController(viewer, false);
        settle();
        ASSERT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
    }
    static bool shows(const VLPhotoSlideViewPtr& page) { return page->fullImage() != nullptr; }
    // Gives an empty string when the cache has no file for the photo, so callers can pass the
    // result on without unwrapping it.
    std::string cachedPath(const ItemPtr& item) {
        return cache_->pathForCachedImageAtUrl(*item->itemUrl()).value_or("");
    }
    void writeBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    /// Photos in the image cache, each of its own size, so that a page tells
    /// whose photo it shows; the cache holds text for the one at `bad`.
    std::vector<ItemPtr> cachedPhotos(int count, int bad = -1) {
        // The width carries the photo's index: photo 0 is 60 x 40, photo 2 is 80 x 40. Comparing
        // sizes is therefore enough to see whether a reused page shows the right photo.
        auto list = photos(count, "c");
        const std::string text = home_.path() + "/not-a-photo.jpg";
        writeBytes(text, "not an image");
        for (int i = 0; i < count; ++i)
            cache_->indexDownloadedImage(
                i == bad ? text : fixture(pf::format("cached%d.jpg", i), pf::format("%dx40", 60 + 10 * i)),
                *list[i]->itemUrl());
        return list;
    }
    static pf::Size sizeOfCached(int i) { return {60.0 + 10 * i, 40}; }
    // False also for a page that has no full image yet, so it can be used while a decode is still
    // on its way.
    static bool showsCached(const VLPhotoSlideViewPtr& page, int i) {
        return page->fullImage() && page->fullImage()->size() == sizeOfCached(i);
    }
};

/// Counts the decodes made on the main thread and, once armed, holds the next
/// one made on another thread until released: a page's decode ahead stays on
/// its way. The held thread waits on the runtime's semaphore, so the tests'
/// settling does not wait for it.
class DecodeHold {
public:
    struct State {
        // Atomic because the observer runs on the decoding threads while the test reads the counts
        // and arms the hold from the main thread.
        std::atomic<int> mainThreadDecodes{0}, held{0};
        std::atomic<bool> armed{false};
        std::shared_ptr<pf::DispatchSemaphore> release = pf::DispatchSemaphore::create();
    };
    DecodeHold() {
        // The observer holds the state: a decode just starting as the hold ends finds it still there.
        pf::ImageSource::setDecodeObserver([state = state_](bool began) {
            // The observer is called with true when a decode begins. Other calls are ignored, so
            // one decode is counted once.
            if (!began) return;
            if (pf::RunLoop::isMainThread()) {
                // Main-thread decodes are counted but never held: the test itself runs there and
                // could not release the hold while blocked.
                ++state->mainThreadDecodes;
            } else if (state->armed.exchange(false)) {
                // The exchange takes the arming and clears it in one step, so when two decodes
                // begin together only one is held and the other runs on.
                ++state->held;
                state->release->wait();
            }
        });
    }
    ~DecodeHold() {
        // Released before the observer is taken away. A decode still held at the end of a test
        // would otherwise wait for good, since nothing else signals its semaphore.
        letGo();
        pf::ImageSource::setDecodeObserver(nullptr);
    }
    void arm() { state_->armed = true; }
    int held() const { return state_->held; }
    int mainThreadDecodes() const { return state_->mainThreadDecodes; }
    void resetMainThreadDecodes() { state_->mainThreadDecodes = 0; }
    void letGo() {
        // Disarmed first, so that no further decode stops. Then each held decode not yet released
        // gets one signal: after one hold the first call signals once, and the destructor's later
        // call finds `released_` equal to `held` and signals nothing.
        state_->armed = false;
        for (; released_ < state_->held; ++released_) state_->release->signal();
    }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
    int released_ = 0;
};

TEST_F(VLImageViewerLoadingTest, ADeliveredPhotoLandsOnItsPageOnceWithOneViewCount) {
    auto list = photos(3);
    // Opening on the middle of three photos gives the viewer a neighbour on each side, so all
    // three pages can be filled.
    present(list, list[1]);
    EXPECT_FALSE(shows(viewer->currentPageView()));
    deliver(list[1], fixture("a.jpg", "200x100"));
    ASSERT_TRUE(shows(viewer->currentPageView()));
    EXPECT_EQ(viewer->currentPageView()->fullImage()->size(), (pf::Size{200, 100}));
    EXPECT_TRUE(viewer->currentPageView()->thumbnailImageView()->isHidden());
    EXPECT_EQ(neighbours->viewCountsOf(list[1]), 1);

    // The same photo again: ignored, no second count.
    const pf::ImagePtr shown = viewer->currentPageView()->fullImage();
    // Announces the cached file of a photo that already shows. Comparing the image pointers proves
    // that the page kept its image, which equal sizes alone would not.
    announceReady(list[1], cachedPath(list[1]));
    EXPECT_EQ(viewer->currentPageView()->fullImage(), shown);
    EXPECT_EQ(neighbours->viewCountsOf(list[1]), 1);

    // The neighbours' pages take theirs.
    deliver(list[2], fixture("b.jpg", "50x60"));
    deliver(list[0], fixture("c.jpg", "70x30"));
    ASSERT_TRUE(shows(viewer->nextPageView()));
    ASSERT_TRUE(shows(viewer->prevPageView()));
    EXPECT_EQ(viewer->nextPageView()->fullImage()->size(), (pf::Size{50, 60}));
    EXPECT_EQ(viewer->prevPageView()->fullImage()->size(), (pf::Size{70, 30}));
    EXPECT_EQ(neighbours->viewCountsOf(list[2]), 0) << "only the current photo counts a view";

    // Paging onto a photo that shows already counts its view there.
    dragToSlot(2);
    // The photo was placed while its page was only a neighbour, so its view has to be counted when
    // the page becomes current, not when the image arrives.
    EXPECT_EQ(neighbours->viewCountsOf(list[2]), 1);
}

TEST_F(VLImageViewerLoadingTest, AnnouncementsForNoPageOrWithoutAFileChangeNothing) {
    auto list = photos(10);
    present(list, list[0]);
    const std::string file = fixture("far.jpg");
    // With photo 0 open, the pages are for it and its neighbour; photo 7 is on neither, so its
    // announcement must neither fill a page nor count a view.
    announceReady(list[7], file);
    for (const auto& page : {viewer->currentPageView(), viewer->nextPageView(), viewer->prevPageView()})
        EXPECT_FALSE(shows(page));
    EXPECT_TRUE(neighbours->viewCounts.empty());

    // A ready notification whose file is gone: the page keeps waiting.
    announceReady(list[0], home_.path() + "/gone.jpg");
    EXPECT_FALSE(shows(viewer->currentPageView()));
    EXPECT_FALSE(viewer->currentPageView()->thumbnailImageView()->isHidden());
    // The earlier announcement without a file must not have marked the photo as done, so a later
    // one with a good file still fills the page.
    announceReady(list[0], file);
    EXPECT_TRUE(shows(viewer->currentPageView()));
}

TEST_F(VLImageViewerLoadingTest, BarsShowOnlyAfterHalfASecondOfDownloading) {
    auto list = photos(3);
    present(list, list[0]);
    auto page = viewer->currentPageView();
    auto bar = viewer->downloadPhotoProgressView();
    list[0]->setDownloading(true);
    list[0]->setProgress(0.2);
    settle();
    EXPECT_TRUE(page->progressView()->isHidden());
    EXPECT_TRUE(bar->isHidden());
    // The bar follows the progress while it is still hidden, so it shows the right value from the
    // moment it appears.
    EXPECT_DOUBLE_EQ(bar->progress(), 0.2);

    // Passes the half second. The next progress report is what the test relies on to bring the
    // bars out, so it is sent after the step and not before.
    pf::UITestDriver::advance(0.6);
    list[0]->setProgress(0.4);
    settle();
    EXPECT_FALSE(page->progressView()->isHidden());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_DOUBLE_EQ(page->progressView()->progress(), 0.4);

    deliver(list[0], fixture("d.jpg"));
    EXPECT_TRUE(page->progressView()->isHidden());
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(VLImageViewerLoadingTest, ACachedPhotoNeverShowsABar) {
    auto list = photos(3);
    present(list, list[0]);
    deliver(list[1], fixture("e.jpg"));
    root->dismissViewControllerAnimated(false);
    settle();
    // Opened again on the cached photo: its page is filled from the cache at once.
    cache_->indexDownloadedImage(fixture("e.jpg"), *list[1]->itemUrl());
    present(list, list[1]);
    auto page = viewer->currentPageView();
    EXPECT_TRUE(shows(page));
    // Two seconds is well past the half-second wait, and a progress report follows. Both would
    // bring a bar out if the page still counted as downloading.
    pf::UITestDriver::advance(2);
    list[1]->setProgress(1);
    settle();
    EXPECT_TRUE(page->progressView()->isHidden());
    EXPECT_TRUE(viewer->downloadPhotoProgressView()->isHidden());
}

TEST_F(VLImageViewerLoadingTest, CachedNeighboursAreDecodedOffTheMainThreadSoAPageChangeOnlyPlacesThem) {
    auto list = cachedPhotos(5);
    // Installed before presenting, so that the decodes made while opening the viewer pass through
    // the observer as well.
    DecodeHold decodes;
    present(list, list[0]);
    settle();
    ASSERT_TRUE(showsCached(viewer->currentPageView(), 0));
    ASSERT_TRUE(showsCached(viewer->nextPageView(), 1));
    // Each step moves one photo on. The count is reset first, so 0 means that the drag decoded
    // nothing on the main thread and the new current page already had its image. The loop ends at
    // photo 3, whose next page shows photo 4, the last one.
    for (int i = 1; i <= 3; ++i) {
        decodes.resetMainThreadDecodes();
        dragToSlot(viewer->indexOfCurrentPage() + 1);
        EXPECT_EQ(decodes.mainThreadDecodes(), 0) << i;
        EXPECT_TRUE(showsCached(viewer->currentPageView(), i)) << i;
        EXPECT_TRUE(showsCached(viewer->nextPageView(), i + 1)) << i;
        EXPECT_TRUE(showsCached(viewer->prevPageView(), i - 1)) << i;
        EXPECT_EQ(neighbours->viewCountsOf(list[i]), 1) << i;
    }
    // Photo 4 has been placed on a page but never paged to, so it has no view.
    EXPECT_EQ(neighbours->viewCountsOf(list[4]), 0);
    // Back one: the photo on the reused page is decoded ahead too.
    decodes.resetMainThreadDecodes();
    // Going back reuses a page that showed another photo, so the earlier neighbour has to be
    // decoded again, and off the main thread as well.
    dragToSlot(viewer->indexOfCurrentPage() - 1);
    EXPECT_EQ(decodes.mainThreadDecodes(), 0);
    EXPECT_TRUE(showsCached(viewer->currentPageView(), 2));
    EXPECT_TRUE(showsCached(viewer->prevPageView(), 1));
    EXPECT_EQ(neighbours->viewCountsOf(list[2]), 2) << "a second visit is a second view";
}

TEST_F(VLImageViewerLoadingTest, APhotoPagedToBeforeItsDecodeAheadLandedCountsOneViewWhenPlaced) {
    auto list = cachedPhotos(4);
    DecodeHold decodes;
    present(list, list[0]);
    settle();
    // Armed only after the opening decodes have settled, so the one that is caught belongs to the
    // photo the next drag brings in.
    decodes.arm();
    dragToSlot(viewer->indexOfCurrentPage() + 1);
    ASSERT_EQ(decodes.held(), 1) << "the decode of photo 2 for the next page is on its way";
    EXPECT_FALSE(shows(viewer->nextPageView()));

    // Paged onto it while it is on its way: nothing to count yet, and the
    // feed's announcement of the same file is not decoded a second time.
    dragToSlot(viewer->indexOfCurrentPage() + 1);
    ASSERT_EQ(viewer->currentItem(), list[2]);
    EXPECT_FALSE(shows(viewer->currentPageView()));
    // The file is already being decoded for this page. If the announcement started a decode of its
    // own, the photo would appear here while the first one is still held.
    announceReady(list[2], cachedPath(list[2]));
    EXPECT_FALSE(shows(viewer->currentPageView()));
    EXPECT_EQ(neighbours->viewCountsOf(list[2]), 0);

    decodes.letGo();
    settle();
    EXPECT_TRUE(showsCached(viewer->currentPageView(), 2));
    EXPECT_TRUE(showsCached(viewer->nextPageView(), 3));
    // The view is counted when the held image lands on the page that has meanwhile become current:
    // once, and not again for the announcement that follows.
    EXPECT_EQ(neighbours->viewCountsOf(list[2]), 1);
    announceReady(list[2], cachedPath(list[2]));
    EXPECT_EQ(neighbours->viewCountsOf(list[2]), 1);
}

TEST_F(VLImageViewerLoadingTest, AMemoryWarningDropsTheNeighboursDecodesOnTheirWay) {
    auto list = cachedPhotos(4);
    DecodeHold decodes;
    present(list, list[0]);
    settle();
    decodes.arm();
    dragToSlot(viewer->indexOfCurrentPage() + 1);
    ASSERT_EQ(decodes.held(), 1);
    // The warning comes while the neighbour's decode is held. Once released the decode still
    // finishes, but its result must not reach the page.
    viewer->didReceiveMemoryWarning();
    decodes.letGo();
    settle();
    // The current photo stays through the warning; only the pages on either side are emptied.
    EXPECT_TRUE(showsCached(viewer->currentPageView(), 1));
    EXPECT_FALSE(shows(viewer->nextPageView()));
    EXPECT_FALSE(shows(viewer->prevPageView()));

    // The dropped photo shows once paged to, from the feed's announcement.
    dragToSlot(viewer->indexOfCurrentPage() + 1);
    EXPECT_TRUE(showsCached(viewer->currentPageView(), 2));
    EXPECT_EQ(neighbours->viewCountsOf(list[2]), 1);
}

TEST_F(VLImageViewerLoadingTest, ASlideshowStepsOverACachedNextPhotoThatDoesNotDecode) {
    auto list = cachedPhotos(4, 1);
    // Photo 1 is the cached text file, so after photo 0 the slideshow has to reach photo 2 without
    // an arrival from the feed to push it on.
    presentSlideshow(list, 0);
    ASSERT_TRUE(showsCached(viewer->currentPageView(), 0));
    EXPECT_TRUE(pf::test::runUntil(
        [&] { return viewer->currentItem() == list[2] && showsCached(viewer->currentPageView(), 2); }, 30));
}

TEST_F(VLImageViewerLoadingTest, TheNextPhotoArrivingInTheWaitChangesThePageAtTheFullSlideTime) {
    struct Case {
        double arrival, change;
    };
    // A 10-s slide: the next photo at 4 s changes the page at 10 s; at 12 s, at once.
    for (const Case& c : {Case{4, 10}, Case{12, 12}}) {
        auto list = photos(4);
        presentSlideshow(list, 1);
        deliver(list[0], fixture("f.jpg"));
        pf::UITestDriver::advance(c.arrival);
        deliver(list[1], fixture("g.jpg"));
        const double rest = c.change - c.arrival;
        // For the arrival at 4 s the rest is 6 s: the clock goes to 9.9 s, where photo 0 must
        // still show, and then past 10 s. For the arrival at 12 s the rest is 0 and this check is
        // left out, since the change is due at once.
        if (rest > 0.1) {
            pf::UITestDriver::advance(rest - 0.1);
            settle();
            EXPECT_EQ(viewer->currentItem(), list[0]) << c.arrival;
        }
        pf::UITestDriver::advance(0.2);
        // The scroll animation runs its course.
        pf::UITestDriver::advance(0.5);
        settle();
        EXPECT_EQ(viewer->currentItem(), list[1]) << c.arrival;
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(VLImageViewerLoadingTest, OnTheRelayThreeFailuresRefetchAndTheFourthReconnects) {
    // Set before the viewer opens, so the failures below are handled as on the relay, where a
    // neighbour's failure is counted and fetched again instead of only being marked.
    neighbours->relay = true;
    auto list = photos(4);
    presentSlideshow(list);
    deliver(list[0], fixture("h.jpg"));
    for (int failure = 1; failure <= 3; ++failure) {
        // The number of downloads asked for so far; any growth after the failure means that the
        // photo was requested again.
        const std::size_t asked = queue->downloads.size();
        announceFailed(list[1]);
        EXPECT_EQ(viewer->imageDownloadFailedCount(), failure);
        EXPECT_GT(queue->downloads.size(), asked) << "the feed fetches again";
    }
    EXPECT_EQ(neighbours->reconnects, 0);
    announceFailed(list[1]);
    EXPECT_EQ(neighbours->reconnects, 1);

    // A reconnect that works starts the count again; one that fails ends the viewer as Done does.
    neighbours->takeReconnect()(true);
    settle();
    // The count starts from 0 after a successful reconnect, which is why the next reconnect again
    // takes four failures.
    EXPECT_EQ(viewer->imageDownloadFailedCount(), 0);
    EXPECT_TRUE(delegate->done.empty());
    for (int failure = 0; failure < 4; ++failure) announceFailed(list[1]);
    ASSERT_EQ(neighbours->reconnects, 2);
    auto completion = neighbours->takeReconnect();
    // The completion is called from another thread, as a network answer may be. After the join,
    // settling lets the main thread do the work handed to it before the delegate is checked.
    std::thread([completion] { completion(false); }).join();
    settle();
    EXPECT_EQ(delegate->done, std::vector<bool>{true});
}

TEST_F(VLImageViewerLoadingTest, OnTheLocalNetworkANeighboursFailureOnlyMarksIt) {
    auto list = photos(4);
    presentSlideshow(list);
    deliver(list[0], fixture("i.jpg"));
    const std::size_t asked = queue->downloads.size();
    announceFailed(list[1]);
    // Off the relay the failed neighbour is only listed. The retry count, the downloads and the
    // current photo all stay as they were.
    EXPECT_EQ(viewer->failedItemsCount(), 1u);
    EXPECT_EQ(viewer->imageDownloadFailedCount(), 0);
    EXPECT_EQ(queue->downloads.size(), asked);
    EXPECT_EQ(neighbours->reconnects, 0);
    EXPECT_EQ(viewer->currentItem(), list[0]);

    // A later arrival takes it off the list; stopping the slideshow empties it.
    announceFailed(list[2]);
    // Two photos are on the list by now. The arrival removes photo 1 and leaves photo 2, hence a
    // count of 1.
    announceReady(list[1], fixture("i.jpg"));
    EXPECT_EQ(viewer->failedItemsCount(), 1u);
    viewer->userTap();
    EXPECT_EQ(viewer->failedItemsCount(), 0u);
}

TEST_F(VLImageViewerLoadingTest, TheCurrentPhotoFailingInASlideshowIsSkipped) {
    auto list = photos(4);
    presentSlideshow(list);
    announceFailed(list[0]);
    // Half a second is far less than the ten-second slide, so the skip comes from the failure and
    // not from the slide running out.
    pf::UITestDriver::advance(0.5);
    settle();
    EXPECT_EQ(viewer->currentItem(), list[1]);
}

TEST_F(VLImageViewerLoadingTest, AllPhotosFailedGivesOneAlert) {
    auto list = photos(3);
    present(list, list[0]);
    announceFailed(list[0]);
    announceFailed(list[1]);
    // Two of three photos have failed, and an alert now would be too early: the third may still
    // arrive. It is on no page while photo 0 shows, yet its failure counts as well.
    EXPECT_EQ(neighbours->noImageAlerts, 0);
    announceFailed(list[2]);
    EXPECT_EQ(neighbours->noImageAlerts, 1);
    EXPECT_EQ(root->presentedViewController(), viewer) << "the viewer stays open";
}

TEST_F(VLImageViewerLoadingTest, BadFilesLeaveThePageAsItWas) {
    const std::string dir = home_.path();
    const std::string truncated = dir + "/cut.jpg";
    pftest::makePatternJPEG(truncated, 400, 300);
    // Half of a real JPEG keeps a valid beginning, so the failure comes from the missing picture
    // data and not from an unknown format.
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);
    writeBytes(dir + "/text.jpg", "this is not a photo at all\n");
    writeBytes(dir + "/empty.jpg", "");
    // A PNG whose header claims 3,000,000 x 1 pixels and holds no pixels.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // The length is passed explicitly because the string holds zero bytes. Its 21 bytes are the
    // chunk's length field (4), its type (4) and its data (13).
    std::string ihdr("\0\0\0\x0dIHDR\x00\x2d\xc6\xc0\0\0\0\x01\x08\x06\0\0\0", 21);
    // A PNG chunk's checksum covers the type and the data but not the length field, so it starts
    // at byte 4 and runs over 4 + 13 = 17 bytes. With a correct checksum the header is accepted as
    // valid, and the claimed size is what the reader has to deal with.
    const std::uint32_t crc = pftest::pngCRC(reinterpret_cast<const unsigned char*>(ihdr.data()) + 4, 17);
    for (int shift : {24, 16, 8, 0}) ihdr.push_back(static_cast<char>((crc >> shift) & 0xff));
    writeBytes(dir + "/huge.png", png + ihdr);

    auto list = photos(3);
    present(list, list[0]);
    for (const char* name : {"/cut.jpg", "/text.jpg", "/empty.jpg", "/huge.png"}) {
        announceReady(list[0], dir + name);
        // The files are tried on the current page and on a neighbour, and the thumbnail stays
        // visible on the current one, so a bad file does not leave it blank.
        EXPECT_FALSE(shows(viewer->currentPageView())) << name;
        EXPECT_FALSE(viewer->currentPageView()->thumbnailImageView()->isHidden()) << name;
        announceReady(list[1], dir + name);
        EXPECT_FALSE(shows(viewer->nextPageView())) << name;
    }
    // Still working: a good file shows.
    announceReady(list[0], fixture("j.jpg"));
    EXPECT_TRUE(shows(viewer->currentPageView()));
}

TEST_F(VLImageViewerLoadingTest, ABadCurrentFileInASlideshowIsSteppedOver) {
    const std::string bad = home_.path() + "/bad.jpg";
    writeBytes(bad, "not an image");
    auto list = photos(4);
    presentSlideshow(list, 0);
    announceReady(list[0], bad);
    EXPECT_FALSE(shows(viewer->currentPageView()));
    // Covers the slide time at timing index 0; the half second after it is for the scroll to the
    // next photo.
    pf::UITestDriver::advance(5.1);
    pf::UITestDriver::advance(0.5);
    settle();
    EXPECT_EQ(viewer->currentItem(), list[1]);
}

TEST_F(VLImageViewerLoadingTest, AtMostThreeFullImagesLiveAndAfterAMemoryWarningOne) {
    auto list = photos(100);
    present(list, list[0]);
    const std::string file = fixture("k.jpg", "32x24");
    // Weak pointers, so that the test's own record keeps no image alive and the count shows only
    // what the viewer still holds.
    std::vector<std::weak_ptr<pf::Image>> seen;
    // The distinct images still alive.
    auto live = [&] {
        // The same image is recorded several times, first as the next page's and later as the
        // current one's. Collecting the pointers in a set counts it once.
        std::set<const pf::Image*> alive;
        for (const auto& w : seen)
            if (auto image = w.lock()) alive.insert(image.get());
        return static_cast<long>(alive.size());
    };
    for (int i = 0; i < 100; ++i) {
        announceReady(list[i], file);
        // The next photo is announced too, so the current page and the one after it are filled at
        // each step and the limit of three is put under load.
        if (i + 1 < 100) announceReady(list[i + 1], file);
        for (const auto& page : {viewer->currentPageView(), viewer->nextPageView(), viewer->prevPageView()})
            if (auto image = page->fullImage()) seen.push_back(image);
        ASSERT_LE(live(), 3) << i;
        if (i + 1 < 100) dragToSlot(viewer->indexOfCurrentPage() + 1);
    }
    EXPECT_EQ(viewer->currentItem(), list[99]);
    EXPECT_EQ(title(), "100-100");
    viewer->didReceiveMemoryWarning();
    // At the last photo the page before it may still hold an image; the warning has to release it
    // and keep only the current one.
    EXPECT_EQ(live(), 1);
    EXPECT_TRUE(shows(viewer->currentPageView()));
}

TEST_F(VLImageViewerLoadingTest, ArrivalsDuringDragsNeverRace) {
    auto list = photos(12);
    present(list, list[0]);
    const std::string file = fixture("l.jpg", "16x16");
    std::atomic<bool> stop{false};
    // The thread works on copies of the cache pointer, the list and the path, and shares only the
    // `stop` flag with the test, so it reads no fixture member while the main thread drags.
    auto cache = cache_;
    std::thread arrivals([&stop, list, file, cache] {
        auto center = pf::NotificationCenter::defaultCenter();
        for (std::size_t i = 0; !stop; i = (i + 1) % list.size()) {
            const char* name =
                i % 3 == 2 ? kVLCacheManagerImageFailedNotification : kVLCacheManagerImageReadyNotification;
            center->postNotificationName(
                name, cache,
                pf::Dictionary{{kVLCacheManagerImageItemKey, list[i]}, {kVLCacheManagerImageScaledImagePathKey, file}});
        }
    });
    for (int step = 0; step < 10; ++step) dragToSlot(viewer->indexOfCurrentPage() + 1);
    // Each drag to slot 0 goes back one photo: ten steps forward lead to photo 10 and five back to
    // photo 5, whatever was announced meanwhile.
    for (int step = 0; step < 5; ++step) dragToSlot(0);
    // The flag has to be set before the join, since the thread's loop ends on nothing else. The
    // settling afterwards works off the announcements still queued.
    stop = true;
    arrivals.join();
    settle();
    EXPECT_EQ(viewer->currentItem(), list[5]);
}

}  // namespace

namespace {

/// `compare -metric PSNR` in dB (infinity for equal pictures); none when it prints no figure.
std::optional<double> psnrOf(const std::string& a, const std::string& b) {
    // Only the output is used. The exit status is no help here, because compare also returns a
    // non-zero status for pictures that merely differ.
    const std::string out = pftest::runProgram({"/usr/bin/compare", "-metric", "PSNR", a, b, "null:"}, true).second;
    if (out.rfind("inf", 0) == 0) return std::numeric_limits<double>::infinity();
    char* end = nullptr;
    const double db = std::strtod(out.c_str(), &end);
    // When no number could be read the end pointer has not moved. That case has to stay apart from
    // a figure of 0, so the result is empty.
    if (end == out.c_str()) return std::nullopt;
    return db;
}

class VLImageViewerPixelsTest : public VLImageViewerLoadingTest {
protected:
    std::string in(const std::string& name) const { return home_.path() + "/" + name; }
    void run(const std::vector<std::string>& argv) {
        // The program's output goes into the failure message. As ASSERT returns only from this
        // helper, a caller goes on to its own checks.
        const auto [status, out] = pftest::runProgram(argv, true);
        ASSERT_EQ(status, 0) << argv.front() << ": " << out;
    }
    /// The current page as drawn, cut to the photo's fitted rectangle, as a PNG file.
    std::string snapshotOfPhoto(const std::string& name) {
        auto page = viewer->currentPageView();
        // The layout must be up to date before the photo's frame is read, as the cut below relies
        // on that frame matching the drawn page.
        page->layoutIfNeeded();
        auto snapshot = pf::snapshotView(*page, 1);
        EXPECT_NE(snapshot, nullptr);
        // The function returns a value, so ASSERT cannot be used in it; the failure is recorded
        // above and an empty path is returned.
        if (!snapshot) return {};
        const auto png = pf::ImagePNGRepresentation(*snapshot);
        EXPECT_TRUE(png);
        const std::string whole = in(name + "-page.png");
        EXPECT_TRUE(png && pf::writeToFile(*png, whole, false));
        const pf::Rect shown = page->bigImageView()->frame();
        const std::string cut = in(name + "-shown.png");
        // At scale 1 the frame's points are pixels, rounded to whole ones for the crop. Without
        // +repage the PNG would keep the offset of the cut within the whole page, and the
        // comparison should see the bare photo.
        run({pftest::convertTool(), whole, "-crop",
             pf::format("%ldx%ld+%ld+%ld", std::lround(shown.width()), std::lround(shown.height()),
                        std::lround(shown.origin.x), std::lround(shown.origin.y)),
             "+repage", cut});
        return cut;
    }
};

}  // namespace

TEST_F(VLImageViewerPixelsTest, EachFormatShowsItsPixelsUprightAtTheFitSize) {
    const std::string convert = pftest::convertTool();
    // The picture has no symmetry: a yellow disc at the top left, a green rectangle at the bottom
    // right and a gradient from top to bottom. Turned or mirrored it would differ widely from the
    // reference.
    const std::vector<std::string> picture{"gradient:red-blue",        "-fill", "yellow", "-draw",
                                           "circle 70,60 110,100",     "-fill", "green",  "-draw",
                                           "rectangle 250,150 370,270"};
    auto withSize = [&](const std::string& size) {
        std::vector<std::string> args{"-size", size};
        args.insert(args.end(), picture.begin(), picture.end());
        return args;
    };
    // JPEG stored on its side (288 x 384) with EXIF orientation 6: shown upright, 384 x 288.
    pftest::makeImage(withSize("384x288"), in("upright.png"));
    // The pixels are stored a quarter turn counter-clockwise, and orientation 6 asks for a quarter
    // turn clockwise when shown, which brings the picture upright again.
    run({convert, in("upright.png"), "-rotate", "-90", "-quality", "95", in("turned.jpg")});
    pftest::insertJPEGExif(in("turned.jpg"), 6);
    // djpeg writes the stored pixels without applying the EXIF orientation, so the reference is
    // turned explicitly in the next step.
    run({"/usr/bin/djpeg", "-outfile", in("turned-ref.ppm"), in("turned.jpg")});
    run({convert, in("turned-ref.ppm"), "-rotate", "90", in("turned-ref.png")});
    // PNG with alpha, over the page's black.
    pftest::makeImage({"-size", "384x288", "xc:none", "-fill", "rgba(255,0,0,0.5)", "-draw", "rectangle 0,0 200,287",
                       "-fill", "blue", "-draw", "circle 250,150 300,200"},
                      "PNG32:" + in("alpha.png"));
    // Flattening over black gives what the page should show: red at half opacity becomes a dark
    // red of about 128.
    run({convert, in("alpha.png"), "-background", "black", "-flatten", in("alpha-ref.png")});
    // GIF, its palette's colours.
    pftest::makeImage(withSize("384x288"), in("plain.gif"));
    run({convert, in("plain.gif") + "[0]", in("plain-ref.png")});
    // WebP, lossy.
    run({"/usr/bin/cwebp", "-quiet", "-q", "90", in("upright.png"), "-o", in("lossy.webp")});
    // The reference is decoded from the lossy file itself, so the losses of the compression are in
    // both pictures and only the viewer's own drawing is measured.
    run({"/usr/bin/dwebp", "-quiet", in("lossy.webp"), "-o", in("lossy-ref.png")});

    const std::vector<std::pair<std::string, std::string>> cases{{"turned.jpg", "turned-ref.png"},
                                                                 {"alpha.png", "alpha-ref.png"},
                                                                 {"plain.gif", "plain-ref.png"},
                                                                 {"lossy.webp", "lossy-ref.png"}};
    for (const auto& [file, reference] : cases) {
        auto list = photos(1, file);
        present(list, list[0]);
        announceReady(list[0], in(file));
        ASSERT_TRUE(shows(viewer->currentPageView())) << file;
        auto page = viewer->currentPageView();
        EXPECT_EQ(page->fullImage()->size(), (pf::Size{384, 288})) << file << " is upright";
        const pf::Rect shown = page->bigImageView()->frame();
        // The reference, scaled as the page fits the photo.
        const std::string scaled = in(file + "-ref-scaled.png");
        // The exclamation mark makes the tool take the size as given instead of keeping the
        // proportions. The rounding is the same as in snapshotOfPhoto, so both pictures have equal
        // dimensions.
        run({convert, in(reference), "-resize",
             pf::format("%ldx%ld!", std::lround(shown.width()), std::lround(shown.height())), scaled});
        const std::string drawn = snapshotOfPhoto(file);
        const auto db = psnrOf(drawn, scaled);
        ASSERT_TRUE(db) << file;
        // 30 dB allows a root mean square error of about 8 levels out of 255: enough for two
        // different scaling filters, but not for a turned picture or wrong colours.
        EXPECT_GE(*db, 30.0) << file;
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(VLImageViewerLoadingTest, LibraryPhotosShowAtOnceFromTheirAssetOrAtHalfTheirPixels) {
    // The photo library and the image manager are reached through static calls, so both are
    // emptied before the test adds its single photo.
    pf::AssetsLibrary::reset();
    pf::ImageManager::reset();
    auto bitmap = pf::Bitmap::create(200, 100);
    for (long y = 0; y < 100; ++y)
        for (long x = 0; x < 200; ++x) bitmap->row(y)[x] = 0xFF20A040u;
    const auto jpeg = pf::ImageJPEGRepresentation(*pf::Image::imageWithBitmap(bitmap), 0.9);
    ASSERT_TRUE(jpeg);
    auto asset = pf::AssetsLibrary::addSavedPhoto(*jpeg);
    // Both items of a list point to the same saved photo. `withAsset` decides whether the item
    // carries the asset itself or only its address, which the viewer then has to look up.
    auto libraryPhoto = [&](const std::string& name, bool withAsset) {
        auto item = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"id", name},
                                                                   {"url", asset->assetURL()->absoluteString()},
                                                                   {"thumbUrl", "/thumbs/" + name + ".jpg"},
                                                                   {"name", name}});
        item->setIsLibraryAsset(true);
        if (withAsset) item->setAsset(asset);
        return std::static_pointer_cast<VLBaseItem>(item);
    };
    // The asset's own full-screen picture; without it, the photo library's at half size.
    for (const auto& [withAsset, size] :
         std::vector<std::pair<bool, pf::Size>>{{true, {200, 100}}, {false, {100, 50}}}) {
        std::vector<ItemPtr> list{libraryPhoto("lib-a", withAsset), libraryPhoto("lib-b", withAsset)};
        present(list, list[0]);
        auto page = viewer->currentPageView();
        // Nothing is announced between presenting and this check, so the image can only have come
        // from the library.
        ASSERT_TRUE(shows(page)) << withAsset;
        EXPECT_EQ(page->fullImage()->size(), size) << withAsset;
        EXPECT_FALSE(page->spinner()->isAnimating()) << "no thumbnail is loaded for it";
        EXPECT_TRUE(page->thumbnailImageView()->isHidden());
        root->dismissViewControllerAnimated(false);
        settle();
    }
    // Work still running in the library has to end before the reset takes its contents away.
    pf::AssetsLibrary::waitUntilIdle();
    pf::AssetsLibrary::reset();
}
