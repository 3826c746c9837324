/*
 * Drives the cache manager's photo feed against a fake network side, checking which photos it
 * requests, in what order, and what it announces. The fake records requests instead of carrying
 * them out; a test then plays the network itself by writing a file at the requested path and
 * calling finish. Results arrive as notifications, which the fixture copies into a list guarded by
 * a mutex because they can be posted off the main thread. Reading that list through
 * announcements() waits for the photo queues first, whereas size alerts become visible only after
 * drainMainQueue. The same fixture also serves the tests of named images and of the repeat button.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLPhotoFeedServices.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/toolkit/UIImage+Downscaling.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/ImageFixtures.h"

namespace {

using localstoretest::LocalStoreTest;
using ItemPtr = std::shared_ptr<VLBaseItem>;

// Mixes two roles: some members log what the feed asked for, others hold answers that a test sets
// before it calls the feed. Nothing is downloaded or cancelled for real, so a test that needs a
// finished download has to report it through finish.
class FakeFeedServices : public VLPhotoFeedServices {
public:
    struct Download {
        ItemPtr item;
        std::string path;
        bool forCameraRoll;
    };
    std::vector<Download> downloads;
    // The vectors progress, switched and cancelled are logs in call order; queue is an input, the
    // downloads the feed is told are already pending.
    std::vector<ItemPtr> progress, switched, queue, cancelled;
    // An answer for the feed: above zero it means pictures are still downloading, which holds back
    // the resuming of uploads.
    long picturesCount = 0;
    int resumes = 0, cancelAllExcluding = 0, alerts = 0;
    // Both are read again at each call, so a test can change them halfway and see the new value
    // take effect.
    long device = 0, repeat = 0;
    // Weak, so the fake does not keep the cache manager alive after the fixture lets go of it.
    std::weak_ptr<VLNetManagerImageDownloadDelegate> delegate;

    void downloadImageItem(const ItemPtr& item, const std::string& path, bool forCameraRoll) override {
        downloads.push_back({item, path, forCameraRoll});
    }
    void updateImageProgressDelegateWithItem(const ItemPtr& item) override { progress.push_back(item); }
    void switchToDownloadingImageItem(const ItemPtr& item) override { switched.push_back(item); }
    std::vector<ItemPtr> imageItemsInQueue() const override { return queue; }
    void cancelImageItem(const ItemPtr& item, bool suspend) override {
        // Checked inside the fake, so a cancel with suspension fails whichever test happens to
        // cause it.
        EXPECT_FALSE(suspend);
        cancelled.push_back(item);
    }
    long picturesQueueOperationCount() const override { return picturesCount; }
    void resumeAllAutoUploadTasks() override { ++resumes; }
    void cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(bool suspend) override {
        EXPECT_FALSE(suspend);
        ++cancelAllExcluding;
    }
    void setImageDwnloadDelegate(std::weak_ptr<VLNetManagerImageDownloadDelegate> d) override { delegate = d; }
    void showLargeImagePreviewAlertView() override { ++alerts; }
    long deviceType() const override { return device; }
    long repeatMode() const override { return repeat; }

    // Drops path and flag so that a whole sequence of requests can be compared with one list of
    // items, order included.
    std::vector<ItemPtr> downloadedItems() const {
        std::vector<ItemPtr> items;
        for (const Download& d : downloads) items.push_back(d.item);
        return items;
    }
};

// A flat copy of one notification, taken while it is delivered, so that tests can inspect it later
// from their own thread.
struct Announcement {
    std::string name;
    ItemPtr item;
    std::string path;
    bool fromCache = false;
    bool onMainThread = false;
};

// Adds the fake network and the notification log to the local store fixture, which supplies cache_
// and store_.
class PhotoFeedTest : public LocalStoreTest {
protected:
    void SetUp() override {
        // The fake is installed before the base set-up runs; the first test expects the manager to
        // be registered with it without any further call.
        feed_ = std::make_shared<FakeFeedServices>();
        VLPhotoFeedServicesProvider::setCurrent(feed_);
        LocalStoreTest::SetUp();
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {kVLCacheManagerImageReadyNotification, kVLCacheManagerImageFailedNotification}) {
            tokens_.push_back(center->addObserverForName(name, cache_, [this](const pf::Notification& n) {
                Announcement a;
                a.name = n.name();
                a.item = n.userInfo()[kVLCacheManagerImageItemKey].objectAs<VLBaseItem>();
                // The path is optional in the notification; without one it stays empty here.
                if (auto p = n.userInfo()[kVLCacheManagerImageScaledImagePathKey].string()) a.path = *p;
                a.fromCache = n.userInfo()[kVLCacheManagerImageIsFromCacheKey].boolValue();
                // Has to be noted inside the callback, as the delivering thread cannot be told
                // afterwards.
                a.onMainThread = pf::RunLoop::isMainThread();
                // Callbacks may run on a photo queue while the test thread reads the list.
                std::lock_guard lock(mutex_);
                announcements_.push_back(a);
            }));
        }
    }
    void TearDown() override {
        // The callbacks capture this and write to the fixture's members, so the observers go
        // before anything else is taken down.
        tokens_.clear();
        LocalStoreTest::TearDown();
        // Emptied last, so that whatever the base teardown sets off still finds the fake.
        VLPhotoFeedServicesProvider::setCurrent(nullptr);
    }

    // Id, url and name all derive from one string, so photo("p3") called twice gives two separate
    // objects that describe the same photo. The tests use this to tell identity from equality. The
    // default size of 1000 is below the download limit.
    static ItemPtr photo(const std::string& name, unsigned long long size = 1000) {
        auto item = VLPhotoItem::itemWithDictionary(
            pf::Dictionary{{"id", name}, {"url", "http://device/photos/" + name + ".jpg"}, {"name", name}});
        item->setSize(size);
        return item;
    }
    // Given a photo's name, this yields an item with the same id but another type, which the wish
    // list test relies on.
    static ItemPtr video(const std::string& name) {
        return VLVideoItem::itemWithDictionary(
            pf::Dictionary{{"id", name}, {"url", "http://device/videos/" + name + ".mp4"}, {"title", name}});
    }
    static pf::Array listOf(const std::vector<ItemPtr>& items) {
        pf::Array list;
        for (const ItemPtr& i : items) list.push_back(i);
        return list;
    }
    // Returns the stored pointers themselves, so comparing the result checks for the very same
    // objects and not just for equal ids.
    static std::vector<ItemPtr> itemsOf(const pf::Array& list) {
        std::vector<ItemPtr> items;
        for (const pf::Value& v : list) items.push_back(v.objectAs<VLBaseItem>());
        return items;
    }
    std::vector<Announcement> announcements() {
        // Must come before the lock: the callbacks need the same mutex, so waiting for the queues
        // while holding it could hang.
        cache_->waitForPhotoQueues();
        std::lock_guard lock(mutex_);
        // A copy of everything heard since set-up. The log is not cleared between calls, so a
        // later batch begins at a higher index.
        return announcements_;
    }
    static void drainMainQueue() {
        // Repeats until nothing is ready, so work queued by other work runs as well.
        while (pf::RunLoop::main().runReadyWork()) {
        }
    }
    /// What the network manager reports when a download ends.
    void finish(const ItemPtr& item, const std::string& path, bool success) {
        // The path is passed on failure too, since the feed has to delete what a broken download
        // left there.
        cache_->imageDownloadFinished(pf::Dictionary{{kVLNetManImageInfoSuccessKey, success},
                                                     {kVLNetManImageInfoDownloadPathKey, path},
                                                     {kVLNetManImageInfoImageItemKey, item}});
    }
    std::vector<std::string> recordedURLs() {
        std::vector<std::string> urls;
        // When the store returns nothing, the result is an empty list, the same as for a store
        // without records.
        auto records = store_->getAllCacheURLsFromCacheDBIgnoreDevice(true, true);
        if (records)
            for (const auto& r : *records) urls.push_back(r->valueForKey("itemURL").stringValue());
        return urls;
    }

    std::shared_ptr<FakeFeedServices> feed_;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens_;
    // Guards announcements_, which the notification callbacks fill.
    std::mutex mutex_;
    std::vector<Announcement> announcements_;
    pf::test::ManualClockScope clock_;
};

TEST_F(PhotoFeedTest, TheManagerHearsOfImageDownloads) {
    // Both sides are pointers to the delegate base, so the addresses are comparable; an expired
    // weak pointer would give null and fail.
    EXPECT_EQ(feed_->delegate.lock().get(), static_cast<VLNetManagerImageDownloadDelegate*>(cache_.get()));
}

TEST_F(PhotoFeedTest, NeighboursWithAndWithoutLoopStopAtAVideo) {
    auto p0 = photo("p0"), p1 = photo("p1"), p2 = photo("p2"), v = video("v");
    cache_->initImageCacheWithDataSource(listOf({p0, p1, p2}), p0, false, false);
    EXPECT_EQ(cache_->nextImageItemFrom(p0), p1);
    EXPECT_EQ(cache_->nextImageItemFrom(p2), nullptr);
    EXPECT_EQ(cache_->prevImageItemFrom(p0), nullptr);
    // With the loop on, the ends join: after p2 comes p0, and before p0 comes p2.
    cache_->setPhotoSlideshowLoop(true);
    EXPECT_EQ(cache_->nextImageItemFrom(p2), p0);
    EXPECT_EQ(cache_->prevImageItemFrom(p0), p2);
    // Without an argument the search starts at the current photo, here p0.
    EXPECT_EQ(cache_->prevImageItem(), p2);
    // An item that is not in the list has no neighbours.
    EXPECT_EQ(cache_->nextImageItemFrom(photo("p0")), nullptr);

    // The loop is a setting of its own and no argument of the init call, so it has to be switched
    // off by hand.
    cache_->setPhotoSlideshowLoop(false);
    cache_->initImageCacheWithDataSource(listOf({p0, v, p1}), p0, false, false);
    // The video is a barrier and is not skipped: p1 lies behind it, yet p0 has no next photo and
    // p1 no previous one.
    EXPECT_EQ(cache_->nextImageItemFrom(p0), nullptr);
    EXPECT_EQ(cache_->prevImageItemFrom(p1), nullptr);
}

// The trend sums up recent moves and decides on which side neighbours are fetched. The length
// passed to cacheListWithLength counts neighbours, so a length of 2 gives up to three items, the
// current photo first.
TEST_F(PhotoFeedTest, TheTrendChoosesTheCacheList) {
    std::vector<ItemPtr> p;
    for (int i = 0; i < 10; ++i) p.push_back(photo("p" + std::to_string(i)));
    cache_->initImageCacheWithDataSource(listOf(p), p[2], false, false);
    EXPECT_EQ(cache_->slideshowTrend(), 0);
    // Trend 0 looks both ways: from p2 the list is current, next p3, previous p1.
    EXPECT_EQ(itemsOf(cache_->cacheListWithLength(2)), (std::vector<ItemPtr>{p[2], p[3], p[1]}));

    // Five steps take the current photo from p2 to p7, but the trend is held at 2. At that value
    // both neighbours lie ahead, p8 and p9.
    for (int i = 0; i < 5; ++i) cache_->moveToNextImageItem();
    EXPECT_EQ(cache_->currentItem(), p[7]);
    EXPECT_EQ(cache_->slideshowTrend(), 2);
    EXPECT_EQ(itemsOf(cache_->cacheListWithLength(2)), (std::vector<ItemPtr>{p[7], p[8], p[9]}));
    // One step back lowers the trend from 2 to 1 and does not reset it; the list looks both ways
    // again, next before previous.
    cache_->moveToPreviousImageItem();
    EXPECT_EQ(cache_->slideshowTrend(), 1);
    EXPECT_EQ(cache_->currentItem(), p[6]);
    EXPECT_EQ(itemsOf(cache_->cacheListWithLength(2)), (std::vector<ItemPtr>{p[6], p[7], p[5]}));
    // Three more steps back go from 1 through 0 and -1 to -2, and from p6 to p3. Now both
    // neighbours lie behind, nearest first.
    for (int i = 0; i < 3; ++i) cache_->moveToPreviousImageItem();
    EXPECT_EQ(cache_->slideshowTrend(), -2);
    EXPECT_EQ(itemsOf(cache_->cacheListWithLength(2)), (std::vector<ItemPtr>{p[3], p[2], p[1]}));

    // A slideshow starts moving forward: the current photo and the next two.
    cache_->initImageCacheWithDataSource(listOf(p), p[0], false, true);
    EXPECT_EQ(cache_->slideshowTrend(), 2);
    EXPECT_EQ(itemsOf(cache_->cacheListWithLength(2)), (std::vector<ItemPtr>{p[0], p[1], p[2]}));

    // One photo: only that one, looped or not.
    cache_->setPhotoSlideshowLoop(true);
    // With the loop on, going round a list of one can only arrive at the same photo, which must
    // not be listed again.
    cache_->initImageCacheWithDataSource(listOf({p[5]}), p[5], false, false);
    EXPECT_EQ(itemsOf(cache_->cacheListWithLength(2)), (std::vector<ItemPtr>{p[5]}));
}

TEST_F(PhotoFeedTest, ShuffleStartsAtTheCurrentPhotoUnlessItIsMissing) {
    std::vector<ItemPtr> p;
    for (int i = 0; i < 10; ++i) p.push_back(photo("p" + std::to_string(i)));
    cache_->initImageCacheWithDataSource(listOf(p), p[4], true, false);
    EXPECT_TRUE(cache_->photoShuffleEnabled());
    ASSERT_TRUE(cache_->photoDataSourceShuffled());
    std::vector<ItemPtr> shuffled = itemsOf(*cache_->photoDataSourceShuffled());
    ASSERT_EQ(shuffled.size(), 10u);
    // The chosen photo is moved to the front, so the viewer stays on it and the whole shuffled
    // list still lies ahead.
    EXPECT_EQ(shuffled.front(), p[4]);
    // Sorting both lists by pointer shows that the shuffle neither loses nor repeats an item,
    // whatever order it produced.
    std::vector<ItemPtr> sorted = shuffled, original = p;
    std::sort(sorted.begin(), sorted.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(sorted, original);
    // Neighbours now follow the shuffled order.
    EXPECT_EQ(cache_->nextImageItem(), shuffled[1]);

    // Switching shuffle off keeps the current photo and goes back to the original order, so after
    // p4 comes p5.
    cache_->setPhotoShuffleEnabled(false);
    EXPECT_FALSE(cache_->photoShuffleEnabled());
    EXPECT_EQ(cache_->nextImageItem(), p[5]);

    // The current photo is not in the list: the order stays, the flag too.
    cache_->initImageCacheWithDataSource(listOf(p), photo("elsewhere"), true, false);
    EXPECT_FALSE(cache_->photoShuffleEnabled());
    // The shuffled list exists even though the flag is off, so its presence alone does not mean
    // that shuffle is enabled.
    ASSERT_TRUE(cache_->photoDataSourceShuffled());
    EXPECT_EQ(itemsOf(*cache_->photoDataSourceShuffled()), p);
}

TEST_F(PhotoFeedTest, TheStartDownloadsTheCurrentPhotoOrAlertsWhenTooLarge) {
    // The large photo is exactly as big as the limit, which shows that a size equal to the limit
    // already counts as too large.
    auto small = photo("small"), large = photo("large", kVLMaxImageDownloadingSize);
    cache_->initImageCacheWithDataSource(listOf({small, large}), small, false, false);
    // The start requests the current photo alone; its neighbour in the list has to wait.
    ASSERT_EQ(feed_->downloads.size(), 1u);
    EXPECT_EQ(feed_->downloads[0].item, small);
    EXPECT_FALSE(feed_->downloads[0].forCameraRoll);
    // A prefix test: rfind limited to position 0 returns 0 only if the path begins with the image
    // cache directory.
    EXPECT_EQ(feed_->downloads[0].path.rfind(VLCacheManager::imageCachePath() + "/", 0), 0u);
    EXPECT_EQ(feed_->progress, std::vector<ItemPtr>{small});

    cache_->initImageCacheWithDataSource(listOf({small, large}), large, false, false);
    // Still the one request from before, so the oversized photo was not asked for.
    EXPECT_EQ(feed_->downloads.size(), 1u);
    EXPECT_EQ(feed_->alerts, 0);  // shown on the main queue
    drainMainQueue();
    EXPECT_EQ(feed_->alerts, 1);

    // The first-generation tablet's limit is 40 MiB.
    EXPECT_EQ(cache_->maxImageDownloadingSize(), kVLMaxImageDownloadingSize);
    // The limit is worked out at each call from the device type, so the change shows at once.
    feed_->device = kVLFirstGenerationTabletDeviceType;
    EXPECT_EQ(cache_->maxImageDownloadingSize(), kVLMaxImageDownloadingSizeFirstTablet);
}

TEST_F(PhotoFeedTest, TheWishListCancelsOtherDownloadsAndPutsTheFirstWishFirst) {
    std::vector<ItemPtr> p;
    for (int i = 0; i < 6; ++i) p.push_back(photo("p" + std::to_string(i)));
    cache_->initImageCacheWithDataSource(listOf(p), p[2], false, false);
    // Drops the request made by the start, leaving only those of the fetch below.
    feed_->downloads.clear();
    // Queued: a photo far away, and a copy (same entity and id) of a wish.
    feed_->queue = {p[5], photo("p3"), video("p1")};
    // At trend 0 the wishes are p2, p3 and p1. Of the queue, p5 is no wish and is cancelled; the
    // second p3 object matches by type and id and is spared; the video shares the id p1 but not
    // the type, so it is cancelled too.
    cache_->startFetchForLocalItems();
    // Just the first wish is switched to, although all three are then requested in order.
    EXPECT_EQ(feed_->switched, std::vector<ItemPtr>{p[2]});
    ASSERT_EQ(feed_->cancelled.size(), 2u);
    EXPECT_EQ(feed_->cancelled[0], p[5]);
    EXPECT_EQ(feed_->cancelled[1]->className(), "VLVideoItem");
    // The queued copy of p3 does not suppress its request: the feed hands over each wish and
    // leaves duplicates to the services.
    EXPECT_EQ(feed_->downloadedItems(), (std::vector<ItemPtr>{p[2], p[3], p[1]}));
}

TEST_F(PhotoFeedTest, TheSizeAlertIsOnlyForTheSecondWish) {
    const unsigned long long big = kVLMaxImageDownloadingSize;
    // Trend 0: wishes are current, next, previous.
    for (int bigAt : {1, 2}) {
        SCOPED_TRACE(bigAt);
        // The fake outlives each round, so its alert count is reset by hand.
        feed_->alerts = 0;
        // With b as the current photo the wishes are b, c, a. So bigAt is an index into the wishes
        // and not into this list: 1 makes c too large, 2 makes a too large.
        std::vector<ItemPtr> p{photo("a"), photo("b"), photo("c")};
        if (bigAt == 1) p[2]->setSize(big);  // next of b
        if (bigAt == 2) p[0]->setSize(big);  // previous of b
        cache_->initImageCacheWithDataSource(listOf(p), p[1], false, false);
        feed_->downloads.clear();
        cache_->startFetchForLocalItems();
        // Alerts are queued on the main queue; draining it here also keeps one round's alert out
        // of the next.
        drainMainQueue();
        EXPECT_EQ(feed_->alerts, bigAt == 1 ? 1 : 0);
        // In both rounds the oversized photo is skipped and the other two are requested; only the
        // alert differs.
        EXPECT_EQ(feed_->downloads.size(), 2u);
    }
}

TEST_F(PhotoFeedTest, ADownloadedPhotoIsScaledRecordedAndAnnounced) {
    auto p0 = photo("p0"), p1 = photo("p1");
    cache_->initImageCacheWithDataSource(listOf({p0, p1}), p0, false, false);
    // The path comes from the recorded request, and at() throws if the start made none.
    const std::string download = feed_->downloads.at(0).path;
    pftest::makeSolidImage("4000x3000", "teal", download);
    feed_->downloads.clear();
    // Pretends another picture is still downloading, so that the result must not resume the
    // uploads.
    feed_->picturesCount = 1;
    finish(p0, download, true);

    // The copy, then (the first result resolves the wishes) the same copy from cache.
    auto heard = announcements();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, kVLCacheManagerImageReadyNotification);
    EXPECT_EQ(heard[0].item, p0);
    // The copy's name is the download path with an underscore added, so the two can lie side by
    // side until the original is deleted.
    EXPECT_EQ(heard[0].path, download + "_");
    EXPECT_FALSE(heard[0].fromCache);
    EXPECT_EQ(heard[1].path, download + "_");
    EXPECT_TRUE(heard[1].fromCache);
    // Posted from a background thread, so an observer that touches the interface has to switch
    // threads itself.
    EXPECT_FALSE(heard[0].onMainThread);
    EXPECT_FALSE(exists(download));
    // The identify format prints type and quality: a download becomes a JPEG of quality 80.
    EXPECT_EQ(pftest::identifyFormat(download + "_", "%m %Q"), "JPEG 80");
    auto size = pftest::identifySize(download + "_");
    ASSERT_TRUE(size);
    // The limit is on the pixel count and not on the sides. 4000 x 3000 is 12 million pixels; the
    // copy has to end within one percent below the limit, so that shrinking too far fails as well.
    EXPECT_LE(size->first * size->second, maxPrefferedTotalSizeForDownscaling());
    EXPECT_GT(size->first * size->second, maxPrefferedTotalSizeForDownscaling() * 99 / 100);
    EXPECT_EQ(cache_->pathForCachedImageAtUrl(*p0->itemUrl()), download + "_");
    // The store records the photo's url once, not the path of the copy.
    EXPECT_EQ(recordedURLs(), std::vector<std::string>{*p0->itemUrl()});
    // The other wish is fetched; uploads wait while pictures download.
    EXPECT_EQ(feed_->downloadedItems(), std::vector<ItemPtr>{p1});
    EXPECT_EQ(feed_->resumes, 0);

    // Another download of the same photo: the copy in the index is announced from cache.
    pftest::makeSolidImage("10x10", "teal", "jpg:" + download + "2");
    // No picture is left in the queue now, so this result lets the uploads resume, exactly once.
    feed_->picturesCount = 0;
    finish(p0, download + "2", true);
    heard = announcements();
    ASSERT_EQ(heard.size(), 3u);
    // The announced path is still that of the first copy, although the second download arrived
    // under another name.
    EXPECT_EQ(heard[2].path, download + "_");
    EXPECT_TRUE(heard[2].fromCache);
    EXPECT_EQ(feed_->resumes, 1);
}

// The viewer decodes an announced copy while a photo fetched twice may be
// written again: the copy only ever appears under its name whole.
TEST_F(PhotoFeedTest, TheScaledCopyIsNeverWrittenInPlaceUnderItsName) {
    auto p0 = photo("p0");
    cache_->initImageCacheWithDataSource(listOf({p0}), p0, false, false);
    const std::string download = feed_->downloads.at(0).path;
    pftest::makeSolidImage("400x300", "teal", "jpg:" + download);
    // Non-blocking, so that the read loop ends once the pending events are used up instead of
    // waiting for more.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The directory is watched because the copy does not exist yet. The watch starts after the
    // test has written its download and before finish, so it sees just what the feed does.
    ASSERT_GE(::inotify_add_watch(watch, std::filesystem::path(download).parent_path().c_str(),
                                  IN_CREATE | IN_MODIFY | IN_MOVED_TO),
              0);
    finish(p0, download, true);
    // Besides counting, this waits for the photo queues, so the file events are pending before
    // they are read.
    ASSERT_EQ(announcements().size(), 2u);
    const std::string copy = std::filesystem::path(download + "_").filename();
    std::vector<std::uint32_t> masks;
    // The bytes are read as inotify_event structures, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[16384];
    ssize_t n;
    while ((n = ::read(watch, buffer, sizeof buffer)) > 0)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Events without a name have length 0 and are passed over, as are those of a temporary
            // file under another name.
            if (event->len && copy == event->name) masks.push_back(event->mask);
            // Records vary in size: a fixed header followed by len bytes of name, padding
            // included.
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    // Exactly one event, a move into place. A create or modify event under this name would mean
    // that a reader could open a half-written copy.
    EXPECT_EQ(masks, std::vector<std::uint32_t>{IN_MOVED_TO}) << "made and filled elsewhere, then moved in";
}

TEST_F(PhotoFeedTest, ACopyThatCannotBeScaledIsAnnouncedAsFailedAndNotRecorded) {
    auto p0 = photo("p0");
    cache_->initImageCacheWithDataSource(listOf({p0}), p0, false, false);
    const std::string download = feed_->downloads.at(0).path;
    // The download is reported as a success, so the failure shows up only when the bytes are
    // decoded for scaling.
    writeFile(download, 3000);  // not a picture
    finish(p0, download, true);
    auto heard = announcements();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, kVLCacheManagerImageFailedNotification);
    EXPECT_EQ(heard[0].item, p0);
    EXPECT_FALSE(exists(download));
    EXPECT_FALSE(exists(download + "_"));
    // With neither an index entry nor a record, nothing points to a copy that was not made.
    EXPECT_TRUE(cache_->imageIndex().empty());
    EXPECT_TRUE(recordedURLs().empty());
}

TEST_F(PhotoFeedTest, AFailedDownloadIsDeletedAndAnnouncedInOrder) {
    auto p0 = photo("p0"), p1 = photo("p1"), p2 = photo("p2");
    cache_->initImageCacheWithDataSource(listOf({p0, p1, p2}), p1, false, false);
    const std::string broken = cache_->downloadPathForImageAtUrl(*p0->itemUrl());
    writeFile(broken, 10);
    finish(p0, broken, false);
    const std::string good = cache_->downloadPathForImageAtUrl(*p1->itemUrl());
    pftest::makeSolidImage("300x200", "red", good);
    finish(p1, good, true);
    // There is no file at this path; having nothing to delete must not stop the announcement.
    finish(p2, "/nowhere/p2.jpg", false);
    auto heard = announcements();
    // The order follows the finish calls, although p1 needs scaling between two failures that need
    // none.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].name, kVLCacheManagerImageFailedNotification);
    EXPECT_EQ(heard[0].item, p0);
    EXPECT_EQ(heard[1].name, kVLCacheManagerImageReadyNotification);
    EXPECT_EQ(heard[1].item, p1);
    EXPECT_EQ(heard[2].name, kVLCacheManagerImageFailedNotification);
    EXPECT_EQ(heard[2].item, p2);
    EXPECT_FALSE(exists(broken));
}

TEST_F(PhotoFeedTest, ALocalPhotoIsScaledInPlaceToFit1200) {
    const std::string local = in(home_.path(), "local.jpg");
    pftest::makeSolidImage("3000x4000", "navy", local);
    // The url is a plain file path, which makes the photo local: no request goes to the network.
    auto item = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"id", "l"}, {"url", local}, {"name", "local"}});
    cache_->initImageCacheWithDataSource(listOf({item}), item, false, false);
    auto heard = announcements();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, kVLCacheManagerImageReadyNotification);
    EXPECT_FALSE(heard[0].fromCache);
    EXPECT_TRUE(feed_->downloads.empty());
    // The longer side sets the scale: 4000 becomes 1200, a factor of 0.3, so 3000 becomes 900.
    // Unlike a download, a local photo becomes a PNG.
    EXPECT_EQ(pftest::identifyFormat(heard[0].path, "%m %w %h"), "PNG 900 1200");
    EXPECT_EQ(cache_->pathForCachedImageAtUrl(local), heard[0].path);
    // The copy is in the index, but the store keeps no record of it; the original also stays,
    // while a download is deleted after scaling.
    EXPECT_TRUE(recordedURLs().empty());
    EXPECT_TRUE(exists(local));

    // A local file that is no picture: announced as failed.
    const std::string notes = in(home_.path(), "notes.jpg");
    writeFile(notes, 100);
    auto broken = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"id", "n"}, {"url", notes}, {"name", "n"}});
    cache_->initImageCacheWithDataSource(listOf({broken}), broken, false, false);
    heard = announcements();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].name, kVLCacheManagerImageFailedNotification);
    EXPECT_EQ(heard[1].item, broken);
}

TEST_F(PhotoFeedTest, TerminationEmptiesTheFeedAndTheImageCache) {
    auto p0 = photo("p0");
    // Shuffle is on so that a shuffled list exists and its removal below can be seen.
    cache_->initImageCacheWithDataSource(listOf({p0}), p0, true, false);
    cache_->setPhotoSlideshowLoop(true);
    // A leftover that this run's feed never produced: the directory is emptied as a whole, not
    // entry by entry from the index.
    writeFile(in(VLCacheManager::imageCachePath(), "left.jpg_"), 10);
    cache_->terminateImageCaching();
    EXPECT_EQ(feed_->cancelAllExcluding, 1);
    EXPECT_FALSE(cache_->currentItem());
    EXPECT_TRUE(cache_->photosDataSource().empty());
    EXPECT_FALSE(cache_->photoDataSourceShuffled());
    // The loop setting outlives termination, unlike the lists and the current photo.
    EXPECT_TRUE(cache_->photoSlideshowLoop());
    auto left = pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(VLCacheManager::imageCachePath());
    // The listing itself has to succeed, so the directory must remain and only its contents go.
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->empty());
}

// Adds nothing of its own; the name groups the tests that look up images by name instead of by
// url.
class NamedImageTest : public PhotoFeedTest {};

TEST_F(NamedImageTest, DecodedFromTheSecondRequestOn) {
    const std::string bundle = in(home_.path(), "Bundle");
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(bundle, true));
    pftest::makeSolidImage("24x24", "red", in(bundle, "default-folder.png"));
    ::setenv("PELLORAN_BUNDLE", bundle.c_str(), 1);

    EXPECT_FALSE(cache_->imageWithFilename(std::nullopt));
    EXPECT_FALSE(cache_->imageWithFilename(std::string("no-such-image")));
    auto first = cache_->imageWithFilename(std::string("default-folder"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isDecoded());
    // The second request still returns the undecoded image at once, while a decoded version is
    // prepared in the background.
    auto second = cache_->imageWithFilename(std::string("default-folder"));
    EXPECT_EQ(second, first);
    // Without this wait the third request could come before the decoded image is ready.
    cache_->waitForNamedImageDecodes();
    auto third = cache_->imageWithFilename(std::string("default-folder"));
    ASSERT_TRUE(third);
    // Decoding makes a new object and leaves the first untouched, so a holder of the old pointer
    // keeps a valid, undecoded image.
    EXPECT_NE(third, first);
    EXPECT_TRUE(third->isDecoded());
    EXPECT_EQ(third->size(), (pf::Size{24, 24}));
    EXPECT_EQ(cache_->imageWithFilename(std::string("default-folder")), third);

    // A memory warning forgets them: the next request starts over.
    cache_->handleMemoryWarning();
    // Starting over gives the same undecoded object as the very first request.
    EXPECT_EQ(cache_->imageWithFilename(std::string("default-folder")), first);
    ::unsetenv("PELLORAN_BUNDLE");
}

TEST_F(NamedImageTest, RepeatButtonFollowsTheRepeatMode) {
    // All three names are registered, so a wrong choice shows up as a wrong name and not as a
    // missing image.
    pf::Image::registerNamed("media-repeat", {30, 30});
    pf::Image::registerNamed("media-repeat_h", {30, 30});
    pf::Image::registerNamed("media-repeat_one_h", {30, 30});
    struct Case {
        long mode;
        const char* name;
    } cases[] = {{0, "media-repeat"}, {1, "media-repeat_h"}, {2, "media-repeat_one_h"}, {3, nullptr}};
    for (const Case& c : cases) {
        feed_->repeat = c.mode;
        auto image = cache_->repeatButtonImage();
        if (!c.name) {
            // Mode 3 is outside the known range and gives no image instead of a default one.
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image) << c.mode;
        EXPECT_EQ(image->name(), c.name);
    }
}

}  // namespace
