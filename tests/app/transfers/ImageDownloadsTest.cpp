// The picture queue (duplicates, switch-to, the photo library's tag through
// trimming, deleted items, the three cancel forms, the outcome) and saving
// pictures into the photo library (the album made once, one save at a time,
// a picture already downloading still saved).

#include "app/transfers/TransfersTestSupport.h"

#include <atomic>
#include <mutex>

#include "app/content/VLContentTypeTables.h"
#include "app/core/VLPhotoItem.h"
#include "app/netmanager/VLAutoUploadYielding.h"
#include "app/netmanager/VLNetManagerImageDownloadDelegate.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/transfers/VLSaveManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/store/ManagedObjectContext.h"
#include "support/ImageFixtures.h"

namespace {

using namespace transferstest;

/// Every outcome of a queued image, with whether it came on the main thread.
class RecordingImageReceiver : public VLNetManagerImageDownloadDelegate {
public:
    // The lock is needed because an outcome arrives on another thread while the test polls
    // count(). onMain is sticky: one delivery on the main thread sets it for good, so a single
    // check at the end covers the outcomes received so far.
    void imageDownloadFinished(const pf::Dictionary& result) override {
        std::lock_guard lock(mutex);
        outcomes.push_back(result);
        onMain = onMain || pf::Thread::isMainThread();
    }
    std::size_t count() const {
        std::lock_guard lock(mutex);
        return outcomes.size();
    }
    // Mutable so that the const count() can still take the lock.
    mutable std::mutex mutex;
    std::vector<pf::Dictionary> outcomes;
    bool onMain = false;
};

class ImageDownloadsTest : public TransfersTest {
protected:
    // The base goes first because it provides files.folder. The photo folder has to exist before
    // photo() writes into it, and both libraries are process-wide, so the exact counts in the save
    // tests depend on the resets.
    void SetUp() override {
        TransfersTest::SetUp();
        std::filesystem::create_directories(files.folder.path() + "/Data/Photos");
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
    }
    // The order matters: the manager is dropped first, then the library finishes what it was
    // already given, and only then are the libraries reset. A reset before the wait could let a
    // late save show up in the next test's counts.
    void TearDown() override {
        VLSaveManager::resetSharedInstance();
        pf::AssetsLibrary::waitUntilIdle();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        TransfersTest::TearDown();
    }
    // Draws the picture only if the file is missing, so a second call with the same name reuses
    // the bytes but builds a new item. The item's url is the served path, for example
    // "/static/Data/Photos/a.png" for "a.png", which is the string itemURLOf() hands back for
    // comparison.
    std::shared_ptr<VLPhotoItem> photo(const std::string& name) {
        const std::string path = files.folder.path() + "/Data/Photos/" + name;
        if (!std::filesystem::exists(path)) pftest::makeSolidImage("32x32", "blue", path);
        return VLPhotoItem::itemWithDictionary(
            pf::Dictionary{{"url", "/static/Data/Photos/" + name}, {"title", name}, {"name", name}},
            delegate->managedObjectContext());
    }
    // The destination lies outside the served folder, so comparing it with the original really
    // compares two files.
    std::string pathFor(const std::string& name) const { return home_.path() + "/img-" + name; }
    // A snapshot of the queue in its own order, with operations that are not requests left out. A
    // cancelled request can still be in it until it leaves the queue, so callers that care filter
    // on isCancelled().
    std::vector<std::shared_ptr<RQEHTTPRequest>> pictureRequests() {
        std::vector<std::shared_ptr<RQEHTTPRequest>> out;
        for (const auto& op : net->picturesQueue->operations())
            if (auto r = vltransfer::requestOf(op)) out.push_back(r);
        return out;
    }
    // Keeps the main loop turning instead of blocking, and settles afterwards even when the bound
    // ran out. The result is the one seen before settling.
    bool picturesDrained(double bound = 30) {
        const bool drained = wstest::runMainUntil([&] { return net->picturesQueue->operationCount() == 0; }, bound);
        settle();
        return drained;
    }
    // Finds the photo through the request's user info rather than its address. An item that is
    // absent or has no url gives an empty string.
    static std::string itemURLOf(const RQEHTTPRequest& r) {
        auto item = vltransfer::baseItemOf((*r.userInfo().dictionary())[kVLNetManImageInfoImageItemKey]);
        return item ? item->url().value_or("") : "";
    }
    std::shared_ptr<RecordingImageReceiver> receiver = std::make_shared<RecordingImageReceiver>();
};

TEST_F(ImageDownloadsTest, APhotoQueuedTwiceIsOneRequestAndItsOutcomeComesOffTheMainThread) {
    net->imageDwnloadDelegate = receiver;
    auto p = photo("a.png");
    // A silent device holds the request open, so the queue can be inspected before anything
    // finishes.
    device->setSilent(true);
    net->downloadImageItem(p, pathFor("a.png"), false);
    net->downloadImageItem(p, pathFor("a.png"), false);
    ASSERT_EQ(pictureRequests().size(), 1u);
    // The last argument of downloadImageItem picks the tag: false gives 1051, as here, and true
    // gives 1050, which marks an image meant for the photo library.
    EXPECT_EQ(pictureRequests()[0]->tag(), 1051);
    EXPECT_TRUE(p->downloading());
    // Cancelled while the device still holds it: once silence ends the device
    // closes what it held, which would be a failure of its own.
    net->picturesQueue->cancelAllOperations();
    ASSERT_TRUE(picturesDrained());
    device->setSilent(false);
    EXPECT_EQ(receiver->count(), 0u) << "a cancelled image tells nothing";
    // One activity although the photo was asked for twice, since only one request ever existed.
    EXPECT_EQ(activities->count(kVLActivityStatusTypeCancelled), 1);

    net->downloadImageItem(p, pathFor("a.png"), false);
    ASSERT_TRUE(picturesDrained());
    // An empty queue does not yet mean the outcome was delivered, because that happens on another
    // thread. It is waited for separately before outcomes[0] is read.
    ASSERT_TRUE(wstest::runMainUntil([&] { return receiver->count() == 1; }));
    EXPECT_TRUE(receiver->outcomes[0][kVLNetManImageInfoSuccessKey].boolValue());
    EXPECT_FALSE(receiver->onMain);
    EXPECT_FALSE(p->downloading());
    EXPECT_EQ(sha256Hex(fileBytes(pathFor("a.png"))), sha256Hex(fileBytes(files.folder.path() + "/Data/Photos/a.png")));
    // A library asset is never queued.
    auto asset = photo("asset.png");
    // The flag alone keeps it out: the file exists and the call is otherwise the same as the ones
    // above.
    asset->setIsLibraryAsset(true);
    net->downloadImageItem(asset, pathFor("asset.png"), false);
    EXPECT_TRUE(pictureRequests().empty());
}

TEST_F(ImageDownloadsTest, AQueuedFileOrPictureMakesTheAutomaticUploadsStepAside) {
    // Counts only the requests to step aside; resuming is left empty because this test makes no
    // claim about it.
    struct Uploads : VLAutoUploadYielding {
        int suspended = 0;
        void suspendAllAutoUploadTasks() override { ++suspended; }
        void resumeAllAutoUploadTasks() override {}
    };
    auto uploads = std::make_shared<Uploads>();
    // The provider is shared by the whole process, so it has to be cleared again at the end. The
    // checks in between are EXPECTs, which let the test run on to that line even when one fails.
    VLAutoUploadYieldingProvider::setCurrent(uploads);
    device->setSilent(true);
    auto p = photo("a.png");
    net->downloadImageItem(p, pathFor("a.png"), false);
    EXPECT_EQ(uploads->suspended, 1);
    net->downloadImageItem(p, pathFor("a.png"), false);
    EXPECT_EQ(uploads->suspended, 1) << "a picture already queued queues nothing";
    files.add("movie.mp4", "bytes");
    net->downloadItem(video("movie.mp4", 5));
    // The count runs across both queues: one for the picture, none for its duplicate, one for the
    // file, which makes 2.
    EXPECT_EQ(uploads->suspended, 2);
    device->setSilent(false);
    net->picturesQueue->cancelAllOperations();
    net->itemQueue->cancelAllOperations();
    EXPECT_TRUE(picturesDrained());
    EXPECT_TRUE(itemQueueDrained());
    VLAutoUploadYieldingProvider::setCurrent(nullptr);
}

TEST_F(ImageDownloadsTest, SwitchingToAPhotoPutsItFirstAndRequeuesTheRunningOneBehind) {
    net->imageDwnloadDelegate = receiver;
    auto running = photo("run.png");
    auto waiting = photo("wait.png");
    auto wanted = photo("want.png");
    device->setSilent(true);
    net->downloadImageItem(running, pathFor("run.png"), false);
    net->downloadImageItem(waiting, pathFor("wait.png"), false);
    // The first picture must really be running before the switch. Were it still waiting, there
    // would be nothing to cancel and requeue.
    ASSERT_TRUE(wstest::runMainUntil([&] { return pictureRequests().front()->isExecuting(); }));
    // Kept by pointer, since the cancelled request may leave the queue while its replacement
    // carries the same url.
    const auto original = pictureRequests().front();

    net->switchToDownloadingImageItem(wanted);
    // The engine cancels on its own thread.
    EXPECT_TRUE(wstest::runMainUntil([&] { return original->isCancelled(); }));
    std::map<std::string, long> priority;
    long copies = 0;
    // The cancelled original can still be listed beside its copy under the same url. Skipping it
    // leaves run.png counted once and keeps its old priority out of the map.
    for (const auto& r : pictureRequests()) {
        if (r->isCancelled()) continue;
        priority[itemURLOf(*r)] = r->queuePriority();
        copies += itemURLOf(*r) == "/static/Data/Photos/run.png";
    }
    // Priority 8 against 0 for the other two is what lets the wanted picture start before both,
    // although it was queued last.
    EXPECT_EQ(priority["/static/Data/Photos/want.png"], 8);
    EXPECT_EQ(priority["/static/Data/Photos/run.png"], 0) << "a copy of the running one, queued again";
    EXPECT_EQ(priority["/static/Data/Photos/wait.png"], 0);
    EXPECT_EQ(copies, 1);

    // Switching to the one that runs now cancels nothing.
    ASSERT_TRUE(wstest::runMainUntil([&] {
        for (const auto& r : pictureRequests())
            if (r->isExecuting() && !r->isCancelled()) return true;
        return false;
    }));
    // A second look at the queue to get hold of the running request itself; the wait above only
    // proved that there is one.
    std::shared_ptr<RQEHTTPRequest> now;
    for (const auto& r : pictureRequests())
        if (r->isExecuting() && !r->isCancelled()) now = r;
    EXPECT_EQ(itemURLOf(*now), "/static/Data/Photos/want.png") << "the wanted image runs next";
    // The wanted picture is already running, so a second switch must leave its request alone
    // rather than restart it.
    net->switchToDownloadingImageItem(wanted);
    EXPECT_FALSE(now->isCancelled());
    device->setSilent(false);
    net->picturesQueue->cancelAllOperations();
    picturesDrained();
}

TEST_F(ImageDownloadsTest, TheThreeCancelFormsAndTheLibrarysTag) {
    // In both vectors index 0 is the library's image and index 1 the viewer's, the same order in
    // which the two are queued below.
    struct Case {
        const char* name;
        int form;  // 0 one item, 1 all but the library's, 2 all
        bool suspend;
        std::vector<bool> cancelled;  // library image, viewer image
        std::vector<bool> fileKept;
    };
    // Suspending decides what happens to the partial file, not who is cancelled. In "one, dropped"
    // the viewer's request is cancelled and its file goes; in "one, suspended" the same request is
    // cancelled but the file stays. The library's file is lost only in "all", the one case that
    // cancels it without suspending.
    const Case cases[] = {
        {"one, dropped", 0, false, {false, true}, {true, false}},
        {"one, suspended", 0, true, {false, true}, {true, true}},
        {"trimming keeps the library's", 1, false, {false, true}, {true, false}},
        {"all", 2, false, {true, true}, {false, false}},
        {"all, suspended", 2, true, {true, true}, {true, true}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->setSilent(true);
        // Numbered names give each case its own files and urls, lib0.png and view0.png first, then
        // lib1.png and view1.png, so nothing left by one case can affect the next.
        const std::string libraryName = "lib" + std::to_string(n) + ".png",
                          viewerName = "view" + std::to_string(n) + ".png";
        ++n;
        auto library = photo(libraryName);
        auto viewer = photo(viewerName);
        // Stands for a download that was cut short. The silent device sends no bytes, so whether
        // this file survives depends on the cancel form alone.
        for (const auto& name : {libraryName, viewerName}) pftest::writeFile(pathFor(name), "partial");
        net->downloadImageItem(library, pathFor(libraryName), true);
        net->downloadImageItem(viewer, pathFor(viewerName), false);
        const auto requests = pictureRequests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0]->tag(), 1050);
        EXPECT_EQ(net->imageItemsInQueue().size(), 1u) << "the library's image is not the feed's";
        if (c.form == 0) net->cancelImageItem(viewer, c.suspend);
        if (c.form == 1) net->cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(c.suspend);
        if (c.form == 2) net->cancelAllImageItemsAndSuspend(c.suspend);
        // The engine cancels on its own thread: once the expected ones are, the others must not be.
        EXPECT_TRUE(wstest::runMainUntil([&] {
            // A request that should survive counts as satisfied at once. For {false, true} the
            // wait is therefore only for the viewer's request, and the library's is judged
            // afterwards.
            return (!c.cancelled[0] || requests[0]->isCancelled()) && (!c.cancelled[1] || requests[1]->isCancelled());
        }));
        pf::test::runUntilIdle();
        EXPECT_EQ(requests[0]->isCancelled(), c.cancelled[0]);
        EXPECT_EQ(requests[1]->isCancelled(), c.cancelled[1]);
        EXPECT_EQ(std::filesystem::exists(pathFor(libraryName)), c.fileKept[0]);
        EXPECT_EQ(std::filesystem::exists(pathFor(viewerName)), c.fileKept[1]);
        device->setSilent(false);
        // Some forms leave the library's request queued. It has to go before the next round, which
        // expects exactly two requests.
        net->picturesQueue->cancelAllOperations();
        ASSERT_TRUE(picturesDrained());
    }
}

TEST_F(ImageDownloadsTest, AnItemDeletedBeforeItsImageCameGetsNoOutcome) {
    net->imageDwnloadDelegate = receiver;
    auto p = photo("gone.png");
    // Saved first, so that the deletion below removes an object the store already holds.
    ASSERT_TRUE(delegate->managedObjectContext()->save());
    // Silence keeps the request unanswered while its item is deleted. The answer then arrives for
    // an item that no longer exists.
    device->setSilent(true);
    net->downloadImageItem(p, pathFor("gone.png"), true);
    delegate->managedObjectContext()->deleteObject(p);
    ASSERT_TRUE(delegate->managedObjectContext()->save());
    device->setSilent(false);
    ASSERT_TRUE(picturesDrained());
    EXPECT_EQ(receiver->count(), 0u);
    // Neither a success nor a failure may be booked for it, although the request itself was not
    // cancelled.
    EXPECT_TRUE(activities->added.empty());
}

TEST_F(ImageDownloadsTest, ARefusedImageFailsWithItsActivity) {
    net->imageDwnloadDelegate = receiver;
    auto p = photo("refused.png");
    // Only this picture's request is answered with status 500; the picture itself exists in the
    // served folder, so the refusal is the sole reason for the failure.
    device->answerRaw("refused.png", "busy", 500);
    net->downloadImageItem(p, pathFor("refused.png"), false);
    ASSERT_TRUE(picturesDrained());
    ASSERT_TRUE(wstest::runMainUntil([&] { return receiver->count() == 1; }));
    EXPECT_FALSE(receiver->outcomes[0][kVLNetManImageInfoSuccessKey].boolValue());
    EXPECT_FALSE(std::filesystem::exists(pathFor("refused.png"))) << "the refusal's body is no picture";
    ASSERT_EQ(activities->count(kVLActivityStatusTypeFailed), 1);
    // The activity names the file, not its path.
    EXPECT_EQ(activities->added[0].info[kVLNotificationActivitySourceFilesKey].stringValue(), "refused.png");
}

class SaveManagerTest : public ImageDownloadsTest {
protected:
    void SetUp() override {
        ImageDownloadsTest::SetUp();
        // The photos are the main context's: a read of one on another queue stops the test.
        pf::ManagedObjectContext::setConcurrencyDebugEnabled(true);
    }
    // Each matching group adds one, so a second album made by mistake gives 2 rather than passing
    // unnoticed.
    static long albumsNamed(const std::string& name) {
        long n = 0;
        for (const auto& g : pf::AssetsLibrary::groupsNow()) n += g->name() == name;
        return n;
    }
    static std::size_t saved() { return pf::AssetsLibrary::savedPhotosGroup()->assets().size(); }
    // Waits for at least the count, so a surplus save ends the wait instead of running into the
    // bound. An exact comparison has to follow where duplicates matter.
    bool savedReach(std::size_t count) {
        return wstest::runMainUntil(
            [&] {
                pf::AssetsLibrary::waitUntilIdle();
                return saved() >= count;
            },
            30);
    }
};

TEST_F(SaveManagerTest, TheAlbumIsMadeOnceAndEachPictureIsSavedOnce) {
    auto manager = VLSaveManager::sharedInstance();
    EXPECT_EQ(VLSaveManager::sharedInstance(), manager);
    const std::string album = mediaApplicationName();
    manager->savePictures({photo("s1.png"), photo("s2.png"), photo("s3.png")});
    pf::AssetsLibrary::waitUntilIdle();
    EXPECT_EQ(albumsNamed(album), 1);
    ASSERT_TRUE(savedReach(3));
    // The empty block serves as a barrier on the manager's own queue: its bookkeeping after the
    // last save has to be done before picturesQueue() is read.
    manager->queue()->sync([] {});
    EXPECT_EQ(saved(), 3u);
    EXPECT_TRUE(manager->picturesQueue().empty());
    for (const auto& g : pf::AssetsLibrary::groupsNow()) {
        if (g->name() == album) {
            EXPECT_EQ(g->assets().size(), 3u) << "in the app's album too";
        }
    }

    // A second batch through the same manager has to find the existing album instead of creating
    // another.
    manager->savePictures({photo("s4.png")});
    ASSERT_TRUE(savedReach(4));
    EXPECT_EQ(albumsNamed(album), 1) << "made once";
}

TEST_F(SaveManagerTest, APictureAlreadyDownloadingForTheViewerIsStillSaved) {
    auto manager = VLSaveManager::sharedInstance();
    auto viewing = photo("v.png");
    device->setSilent(true);
    // The cache manager's own path is used here instead of pathFor(), so this download goes where
    // the app itself keeps that image.
    net->downloadImageItem(viewing, VLCacheManager::sharedInstance()->downloadPathForImageAtUrl(*viewing->itemUrl()),
                           false);
    // The same photo is given twice and is also downloading already. All of that must come down to
    // one request, one entry in the manager's queue and, at the end, one saved picture.
    manager->savePictures({viewing, viewing});
    ASSERT_EQ(pictureRequests().size(), 1u) << "not asked for again";
    // It was queued with false, hence as 1051. Asking to save it changes the tag on the existing
    // request, and this tag is what spares it from the trimming below.
    EXPECT_EQ(pictureRequests()[0]->tag(), 1050) << "marked for the photo library";
    EXPECT_EQ(manager->picturesQueue().size(), 1u);
    // Trimming the viewer's wishes keeps it.
    net->cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(false);
    EXPECT_FALSE(pictureRequests()[0]->isCancelled());
    device->setSilent(false);
    ASSERT_TRUE(picturesDrained());
    ASSERT_TRUE(savedReach(1));
    manager->queue()->sync([] {});
    EXPECT_EQ(saved(), 1u);
}

TEST_F(SaveManagerTest, AnImageNobodyAskedToSaveIsNotSaved) {
    auto manager = VLSaveManager::sharedInstance();
    auto other = photo("o.png");
    const std::string path = home_.path() + "/o.png";
    // A real picture on disk, so that the only reason left for not saving it is that nobody asked.
    pftest::makeSolidImage("16x16", "red", path);
    // Posted by hand, just as if the cache had announced a finished image, without any download.
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLCacheManagerImageReadyNotification, nullptr,
        pf::Dictionary{{kVLCacheManagerImageItemKey, pf::Value(other)},
                       {kVLCacheManagerImageScaledImagePathKey, path}});
    // A wrong save would pass through the manager's queue and then the library, so the two are
    // waited for in that order before the count is read.
    manager->queue()->sync([] {});
    pf::AssetsLibrary::waitUntilIdle();
    EXPECT_EQ(saved(), 0u);
}

}  // namespace
