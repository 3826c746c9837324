// The list cells' images: default images, thumbnails kept in memory and on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLEThumbnailManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/UIConstants.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

// Exercises the thumbnail manager from its naming and cost rules through storing, looking up and
// making images to cleaning up. An image is looked for in memory, then on disk, and is made from
// the source file only when both miss. The fixture gives each test its own cache folder and
// registers the default images. Part of the work runs on the manager's two queues, so tests call
// settle() before they look at files or counts, or wait on a delivery object.
const char* const kThumbnailCacheDefaultNames[] = {"default-photo-nothumb-list", "default-music-sq",
                                                   "default-video-sq",           "default-document-list",
                                                   "default-folder-sq",          "shared-folder-sq"};

std::shared_ptr<VLEFileItem> thumbnailCacheFile(const std::string& fileType, std::optional<std::string> url = {}) {
    auto item = std::make_shared<VLEFileItem>();
    item->type = kVLEItemTypeFile;
    item->fileType = fileType;
    item->url = std::move(url);
    return item;
}

// The pixels are the same opaque colour in every image, and only the declared alpha kind differs.
// A choice of file format that depends on alpha is therefore tested on the declaration, not on the
// pixel values.
pf::ImagePtr thumbnailCacheImage(long width, long height, pf::ImageAlphaInfo alpha, double scale = 1) {
    auto bitmap = pf::Bitmap::create(width, height);
    bitmap->setBitmapInfo(pf::withAlphaInfo(bitmap->bitmapInfo(), alpha));
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) bitmap->row(y)[x] = 0xFF20A040;
    return pf::Image::imageWithBitmap(bitmap, scale);
}

/// The image a block receives on another thread.
class ThumbnailCacheDelivery {
public:
    // The block holds a plain pointer to this object, so the delivery must outlive any call the
    // manager may still make.
    VLEThumbnailManager::Completion block() {
        return [this](const pf::ImagePtr& image) {
            // Image and count change under one lock, so a waiter that sees the count above zero
            // also sees the image that came with it.
            std::lock_guard lock(mutex_);
            image_ = image;
            ++calls_;
            arrived_.notify_all();
        };
    }
    pf::ImagePtr wait() {
        std::unique_lock lock(mutex_);
        // The condition is checked before sleeping, so a block that ran before wait() is not
        // missed. After 30 seconds the wait ends and the image is still null, which fails the test
        // instead of hanging it.
        arrived_.wait_for(lock, std::chrono::seconds(30), [this] { return calls_ > 0; });
        return image_;
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    pf::ImagePtr image_;
    int calls_ = 0;
};

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names go into a registry shared by the whole process, so they are registered before
        // each test and removed again in TearDown.
        for (const char* name : kThumbnailCacheDefaultNames) pf::Image::registerNamed(name, {10, 10});
        manager_ = VLEThumbnailManager::create(dir_.file("cache"));
    }
    void TearDown() override {
        for (const char* name : kThumbnailCacheDefaultNames) pf::Image::unregisterNamed(name);
    }
    // Waits for the work already queued by running an empty block on each queue. The image queue
    // comes first because its work can lead to disk writes; in the opposite order such a write
    // could still be pending on return.
    void settle() {
        manager_->imageProcessingQueue()->sync([] {});
        manager_->ioProcessingQueue()->sync([] {});
    }
    std::string diskFile(const std::string& key) const {
        return manager_->diskCachePath() + "/" + VLEThumbnailManager::cacheNameForKey(key);
    }

    // Members are destroyed in reverse order, so the manager is released before the folder that
    // holds its cache.
    pftest::TempDir dir_;
    std::shared_ptr<VLEThumbnailManager> manager_;
};

TEST_F(ThumbnailCacheTest, NamesAndCostsFollowTheirRules) {
    // The file name is the MD5 digest of the key in hex, so a key with slashes in it still gives
    // one flat name in the cache folder.
    EXPECT_EQ(VLEThumbnailManager::cacheNameForKey("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(VLEThumbnailManager::cacheNameForKey(std::nullopt), "d41d8cd98f00b204e9800998ecf8427e");
    // The cost is the number of pixels, not points. A 10 by 20 bitmap costs 200 whatever its
    // scale, while an image of 10 by 20 points at scale 2 is 20 by 40 pixels and costs 800.
    EXPECT_EQ(VLEThumbnailManager::costsForImage(*thumbnailCacheImage(10, 20, pf::ImageAlphaInfo::None, 2)), 200u);
    EXPECT_EQ(VLEThumbnailManager::costsForImage(pf::Image("", {10, 20}, 2)), 800u);
}

TEST_F(ThumbnailCacheTest, EachKindGetsItsDefaultImage) {
    auto shared = std::make_shared<VLEFolderItem>();
    shared->type = kVLEItemTypeFolder;
    shared->partitionType = kVLEPartitionTypeOther;
    auto primary = std::make_shared<VLEFolderItem>();
    primary->type = kVLEItemTypeFolder;
    auto other = std::make_shared<VLEBaseItem>();
    // File types are matched exactly, so "photo" in lower case gets no image and does not fall
    // back to the document one. Folders are told apart by partition type: one left at its default
    // gets the plain folder image, one marked as other gets the shared one. The up entry and a
    // plain entry have none.
    struct Case {
        std::shared_ptr<VLEBaseItem> item;
        const char* image;
    } cases[] = {
        {thumbnailCacheFile("PHOTO"), "default-photo-nothumb-list"},
        {thumbnailCacheFile("MUSIC"), "default-music-sq"},
        {thumbnailCacheFile("VIDEO"), "default-video-sq"},
        {thumbnailCacheFile("DOC"), "default-document-list"},
        {thumbnailCacheFile("MISC"), "default-document-list"},
        {thumbnailCacheFile("Uncategorised"), "default-document-list"},
        {thumbnailCacheFile("photo"), nullptr},
        {primary, "default-folder-sq"},
        {shared, "shared-folder-sq"},
        {VLEBaseItem::parentItemWithPath("/static/Data/Music"), nullptr},
        {other, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image ? c.image : "(none)");
        const pf::ImagePtr image = VLEThumbnailManager::defaultThumbnailForItem(c.item.get());
        EXPECT_EQ(image, c.image ? pf::Image::imageNamed(c.image) : nullptr);
    }
    EXPECT_EQ(VLEThumbnailManager::defaultThumbnailForItem(nullptr), nullptr);
}

TEST_F(ThumbnailCacheTest, AnImageWithAlphaIsKeptAsPNGAndOneWithoutAsJPEG) {
    struct Case {
        pf::ImageAlphaInfo alpha;
        bool png;
    } cases[] = {
        {pf::ImageAlphaInfo::PremultipliedLast, true},
        {pf::ImageAlphaInfo::PremultipliedFirst, true},
        {pf::ImageAlphaInfo::Last, true},
        {pf::ImageAlphaInfo::First, true},
        {pf::ImageAlphaInfo::Only, true},
        {pf::ImageAlphaInfo::None, false},
        {pf::ImageAlphaInfo::NoneSkipLast, false},
        {pf::ImageAlphaInfo::NoneSkipFirst, false},
    };
    for (const Case& c : cases) {
        // The alpha kind is part of the key, so each case reads the file it wrote itself and not
        // one left by an earlier case.
        const std::string key = "/local/" + std::to_string(static_cast<int>(c.alpha));
        SCOPED_TRACE(key);
        manager_->storeImage(thumbnailCacheImage(8, 6, c.alpha), key);
        settle();
        const std::string bytes = pftest::readFile(diskFile(key));
        ASSERT_GE(bytes.size(), 4u);
        // The first bytes of the file give its format: a PNG begins with 0x89 and "PNG", a JPEG
        // with 0xFF 0xD8. The length check above keeps substr within the data.
        EXPECT_EQ(bytes.substr(0, 4) == "\x89PNG", c.png);
        EXPECT_EQ(bytes.substr(0, 2) == "\xFF\xD8", !c.png);
    }
    // Nothing without an image or a key.
    manager_->storeImage(nullptr, "/local/none");
    manager_->storeImage(thumbnailCacheImage(8, 6, pf::ImageAlphaInfo::None), std::nullopt);
    settle();
    EXPECT_EQ(manager_->imageCache().objectForKey("/local/none"), nullptr);
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(diskFile("")));
}

TEST_F(ThumbnailCacheTest, TheDiskServesWhatMemoryForgotAndABrokenFileIsAMiss) {
    manager_->storeImage(thumbnailCacheImage(8, 6, pf::ImageAlphaInfo::First), "/local/a.png");
    settle();
    // The file has been written by now, so the memory warning can drop the image from memory and
    // the next lookup has to go to disk.
    pf::NotificationCenter::defaultCenter()->postNotificationName(pf::kApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(manager_->imageCache().objectForKey("/local/a.png"), nullptr);
    const pf::ImagePtr fromDisk = manager_->cachedImageForForKey("/local/a.png");
    ASSERT_NE(fromDisk, nullptr);
    EXPECT_EQ(fromDisk->pixelWidth(), 8);
    // A hit on disk is put back into memory, and later lookups get this same object without
    // reading the file again.
    EXPECT_EQ(manager_->imageCache().objectForKey("/local/a.png"), fromDisk);

    // Written under the name the key maps to, so the lookup does find a file and fails only when
    // it tries to decode it.
    pftest::writeFile(diskFile("/local/broken"), "not an image");
    EXPECT_EQ(manager_->cachedImageForForKey("/local/broken"), nullptr);
    EXPECT_EQ(manager_->cachedImageForForKey("/local/never"), nullptr);
}

TEST_F(ThumbnailCacheTest, APhotoIsMadeOnceAndASecondSizeGetsTheFirst) {
    pftest::makeSolidImage("400x200", "red", dir_.file("beach.jpg"));
    auto photo = thumbnailCacheFile("PHOTO", dir_.file("beach.jpg"));
    const pf::ImagePtr first = manager_->thumbnailForItem(photo, 100);
    ASSERT_NE(first, nullptr);
    // The size limits the longer side: 400 by 200 at 100 comes out 100 wide. The tall picture in
    // the next test is limited by its height in the same way.
    EXPECT_EQ(first->pixelWidth(), 100);
    // The requested size is not part of the cache key, so asking for 50 returns the image already
    // made at 100. Whichever size is asked for first decides what later callers get.
    EXPECT_EQ(manager_->thumbnailForItem(photo, 50), first);
    settle();
    // With memory emptied the answer comes from disk. It is still 100 wide, which shows that the
    // photo was not made again at 50.
    manager_->cleanupMemoryCache();
    const pf::ImagePtr again = manager_->thumbnailForItem(photo, 50);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pixelWidth(), 100);

    // A photo that cannot be made is none; a document gets its default image, not cached.
    EXPECT_EQ(manager_->thumbnailForItem(thumbnailCacheFile("PHOTO", dir_.file("gone.jpg")), 100), nullptr);
    auto document = thumbnailCacheFile("DOC", dir_.file("beach.jpg"));
    document->url = dir_.file("letter.txt");
    EXPECT_EQ(manager_->thumbnailForItem(document, 100), pf::Image::imageNamed("default-document-list"));
    // The item's URL is the cache key, so this lookup would find the default image if it had been
    // stored for the document.
    EXPECT_EQ(manager_->imageCache().objectForKey(dir_.file("letter.txt")), nullptr);
    EXPECT_EQ(manager_->thumbnailForItem(nullptr, 100), nullptr);
}

TEST_F(ThumbnailCacheTest, TheQuickFormGivesTheDefaultNowAndTheThumbnailLater) {
    pftest::makeSolidImage("120x300", "blue", dir_.file("tall.png"));
    // The address is given as a file URL here and as a plain path in the test above; both forms
    // lead to the picture.
    auto photo = thumbnailCacheFile("PHOTO", "file://" + dir_.file("tall.png"));
    ThumbnailCacheDelivery delivery;
    // Returned before the thumbnail exists, so a list cell has something to show at once. The
    // block brings the real image later, possibly on another thread.
    EXPECT_EQ(manager_->thumbnailForItem(photo, 60, delivery.block()),
              pf::Image::imageNamed("default-photo-nothumb-list"));
    const pf::ImagePtr made = delivery.wait();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->pixelHeight(), 60);

    // Now in memory: returned at once, the block not called.
    ThumbnailCacheDelivery unused;
    EXPECT_EQ(manager_->thumbnailForItem(photo, 60, unused.block()), made);
    // A photo that cannot be made never calls its block with none.
    auto gone = thumbnailCacheFile("PHOTO", dir_.file("gone.png"));
    EXPECT_EQ(manager_->thumbnailForItem(gone, 60, unused.block()),
              pf::Image::imageNamed("default-photo-nothumb-list"));
    // Lets the failed attempt finish before the count is read. The one delivery object served both
    // calls, so a count of 0 covers the memory hit as well as the missing file.
    settle();
    EXPECT_EQ(unused.calls(), 0);
}

TEST_F(ThumbnailCacheTest, CleaningTheDiskRemovesVisibleFilesOnly) {
    manager_->storeImage(thumbnailCacheImage(4, 4, pf::ImageAlphaInfo::None), "/local/x");
    settle();
    const std::string folder = manager_->diskCachePath();
    pf::FileManager::defaultManager()->createDirectoryAtPath(folder + "/deeper", true);
    pftest::writeFile(folder + "/deeper/y", "y");
    pftest::writeFile(folder + "/.hidden", "h");
    // Cleaning goes down into subfolders and removes the files there, but leaves the folders
    // themselves and names that begin with a dot.
    manager_->cleanupDiskCache();
    const auto fm = pf::FileManager::defaultManager();
    EXPECT_FALSE(fm->fileExistsAtPath(diskFile("/local/x")));
    EXPECT_FALSE(fm->fileExistsAtPath(folder + "/deeper/y"));
    EXPECT_TRUE(fm->fileExistsAtPath(folder + "/deeper"));
    EXPECT_TRUE(fm->fileExistsAtPath(folder + "/.hidden"));
    // The memory cache is another matter.
    EXPECT_NE(manager_->imageCache().objectForKey("/local/x"), nullptr);
}

TEST_F(ThumbnailCacheTest, TheSharedManagerNamesItsCacheAndQueues) {
    const auto shared = VLEThumbnailManager::sharedManager();
    EXPECT_EQ(shared, VLEThumbnailManager::sharedManager());
    // Only the endings of these names are checked, since what comes before them is not fixed here.
    // The disk folder's last component must equal the memory cache's name, so the two cannot be
    // renamed separately.
    EXPECT_TRUE(shared->imageCache().name().ends_with(".extensionThumbnailsCache"));
    EXPECT_TRUE(shared->diskCachePath().ends_with("/" + shared->imageCache().name())) << shared->diskCachePath();
    EXPECT_TRUE(shared->imageProcessingQueue()->label().ends_with(".extensionThumbnailsProcessingQueue"));
    EXPECT_TRUE(shared->ioProcessingQueue()->label().ends_with(".extensionThumbnailsIOProcessingQueue"));
}

}  // namespace
