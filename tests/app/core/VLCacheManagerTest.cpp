/*
 * Drives the cache manager together with the real store: files on disk, the manager's in-memory
 * indexes and the database records have to agree after each step. The free disk space is faked,
 * which sets the size limit, and a manual clock gives records distinct dates so that the oldest is
 * well defined. Indexing a download is what triggers eviction by size and trimming by count, so
 * most tests first fill the cache and then index one more file. The rest cover lookups of vanished
 * files, the making of download paths, and clearing.
 */
#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLCacheRecords.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/ManualClockScope.h"

namespace {

using localstoretest::LocalStoreTest;

class CacheManagerTest : public LocalStoreTest {
protected:
    // Fixes the limit as well, since that is a quarter of this value: 400 bytes free gives a limit
    // of 100. The number is captured by copy because the source is called long after this function
    // has returned.
    void setFree(std::uint64_t bytes) {
        cache_->setFreeDiskSpaceSource([bytes] { return bytes; });
    }
    /// A scaled photo as the feed records it: file, database record, index record.
    std::string cachePhoto(const std::string& url, std::size_t size) {
        // The path is asked for once and reused, because an image path changes with the clock even
        // for the same URL.
        const std::string path = cache_->downloadPathForImageAtUrl(url);
        writeFile(path, size);
        auto item = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"url", url}, {"name", url}});
        item->setSize(size);
        // Indexing comes before the database record is saved, so the total that eviction works
        // with does not yet contain this photo. That is how a test can go past the limit: with 80
        // of 100 bytes recorded, a third photo of 40 evicts nothing and leaves 120 recorded.
        cache_->indexDownloadedImage(path, url);
        store_->saveInCacheDBItem(*item, path, VLContentPicture, std::nullopt);
        // Makes the next record strictly newer, which the eviction order relies on.
        clock_.advance(1);
        return path;
    }
    // Image records of all devices, without song mappings; a null result from the store reads as
    // no records.
    std::vector<std::string> recordedURLs() {
        std::vector<std::string> urls;
        auto records = store_->getAllCacheURLsFromCacheDBIgnoreDevice(true, true);
        if (!records) return urls;
        for (const auto& r : *records) urls.push_back(r->valueForKey("itemURL").stringValue());
        return urls;
    }
    pf::test::ManualClockScope clock_;
};

TEST_F(CacheManagerTest, TheLimitIsAQuarterOfTheFreeSpaceUpTo500MiB) {
    // The quarter is rounded down: 2097151999 / 4 is 524287999.75 and gives 524287999. One byte
    // more reaches exactly 500 MiB, and everything above stays there. The last case, 2^62, would
    // expose a result squeezed into fewer bits.
    struct Case {
        std::uint64_t free;
        std::uint64_t limit;
    } cases[] = {
        {0, 0},
        {400, 100},
        {1000000000, 250000000},
        {2097151999, 524287999},
        {2097152000, 524288000},
        {4000000000, 524288000},
        {std::uint64_t(1) << 62, 524288000},
    };
    for (const auto& c : cases) {
        setFree(c.free);
        EXPECT_EQ(cache_->getCacheSizeLimit(), c.limit) << c.free;
    }
    setFree(400);
    cachePhoto("http://dev/a.jpg", 99);
    std::uint64_t used = 0;
    EXPECT_FALSE(cache_->isCacheSizeLimitReached(&used));
    EXPECT_EQ(used, 99u);
    cachePhoto("http://dev/b.jpg", 1);
    EXPECT_TRUE(cache_->isCacheSizeLimitReached(&used)) << "equal to the limit counts as reached";
}

TEST_F(CacheManagerTest, EvictionRemovesOldestFirstAndStopsWhenTheFileFits) {
    setFree(400);  // limit 100 bytes
    const std::string a = cachePhoto("http://dev/a.jpg", 40);
    const std::string b = cachePhoto("http://dev/b.jpg", 40);
    const std::string c = cachePhoto("http://dev/c.jpg", 40);  // 120 recorded: over the limit

    const std::string incoming = cache_->downloadPathForImageAtUrl("http://dev/d.jpg");
    writeFile(incoming, 30);
    // 120 bytes are recorded against a limit of 100. Dropping a leaves 80, and 80 + 30 is still
    // too much; dropping b leaves 40, and 70 fits, so c survives.
    cache_->indexDownloadedImage(incoming, "http://dev/d.jpg");
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(b));
    EXPECT_TRUE(exists(c)) << "40 + 30 fits: eviction stopped";
    EXPECT_EQ(recordedURLs(), std::vector<std::string>{"http://dev/c.jpg"});
    // Only the index knows this file, since the test saved no database record for it. That is why
    // the list above holds c.jpg alone.
    EXPECT_EQ(cache_->pathForCachedImageAtUrl("http://dev/d.jpg"), incoming);
    EXPECT_FALSE(cache_->pathForCachedImageAtUrl("http://dev/a.jpg"));
}

TEST_F(CacheManagerTest, EvictionTakesSongMappingsInDateOrderToo) {
    setFree(400);
    const std::string a = cachePhoto("http://dev/a.jpg", 10);
    // No file exists at this path, so evicting the mapping has to work without one to delete.
    store_->saveInDBCacheMappingWithInitialURL("http://dev/s.mp3", "/nowhere/s.mp3", 50, VLContentMusic);
    clock_.advance(1);
    const std::string b = cachePhoto("http://dev/b.jpg", 95);
    const std::string song = in(VLCacheManager::musicCachePath(), "new.mp3");
    writeFile(song, 10);
    cache_->indexDownloadedMusic("http://dev/new.mp3", song, nullptr);
    // 105 recorded: the oldest photo goes (95 + 10 > 100), then the older mapping (45 + 10): fits.
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(b));
    EXPECT_EQ(recordedURLs(), std::vector<std::string>{"http://dev/b.jpg"});
    EXPECT_FALSE(store_->cacheMappingURLForPath("http://dev/s.mp3", VLContentMusic));
    EXPECT_EQ(cache_->pathForCachedMusicAtUrl("http://dev/new.mp3"), song);
}

TEST_F(CacheManagerTest, AFileLargerThanTheLimitEvictsNothing) {
    setFree(400);
    const std::string a = cachePhoto("http://dev/a.jpg", 60);
    const std::string b = cachePhoto("http://dev/b.jpg", 60);
    const std::string huge = cache_->downloadPathForImageAtUrl("http://dev/huge.jpg");
    writeFile(huge, 101);
    // 101 bytes cannot fit under a limit of 100 even in an empty cache, so evicting would cost
    // both photos and gain nothing. With 120 bytes already recorded, an ordinary file would have
    // set eviction off here.
    cache_->indexDownloadedImage(huge, "http://dev/huge.jpg");
    EXPECT_TRUE(exists(a) && exists(b));
    EXPECT_EQ(recordedURLs().size(), 2u);
    EXPECT_EQ(cache_->pathForCachedImageAtUrl("http://dev/huge.jpg"), huge) << "recorded all the same";
}

TEST_F(CacheManagerTest, TheFiftyFirstPhotoTrimsTheOldestFileAndRecord) {
    // Raises the limit to 500 MiB so that size never matters and only the number of photos can
    // cause a removal.
    setFree(4000000000);
    std::vector<std::string> paths;
    for (int i = 0; i < 51; ++i) paths.push_back(cachePhoto(pf::format("http://dev/%d.jpg", i), 1));
    EXPECT_EQ(cache_->imageIndex().size(), 50u);
    EXPECT_FALSE(exists(paths.front()));
    EXPECT_TRUE(exists(paths[1]));
    EXPECT_FALSE(cache_->pathForCachedImageAtUrl("http://dev/0.jpg"));
    // The trimmed file's record went with it, so the total is not overstated.
    EXPECT_EQ(store_->getCacheSizeFromCacheDB(), 50u);

    cache_->indexDownloadedImage(paths[5], "http://dev/5.jpg");  // already recorded: nothing added
    EXPECT_EQ(cache_->imageIndex().size(), 50u);
}

TEST_F(CacheManagerTest, AVanishedFileDropsItsRecordOnLookup) {
    setFree(4000000000);
    const std::string first = cachePhoto("http://dev/a.jpg", 1);
    // Deleted behind the manager's back, so the index still points to a file that is gone until
    // the next lookup notices.
    ASSERT_TRUE(pf::FileManager::defaultManager()->removeItemAtPath(first));
    EXPECT_FALSE(cache_->pathForCachedImageAtUrl("http://dev/a.jpg"));
    EXPECT_TRUE(cache_->imageIndex().empty());
    // Caching the photo again gives it a new path, as the clock has moved on. The lookup must then
    // return this one, not the path of the deleted file.
    const std::string second = cachePhoto("http://dev/a.jpg", 1);
    EXPECT_EQ(cache_->pathForCachedImageAtUrl("http://dev/a.jpg"), second);

    const std::string doc = cache_->downloadPathForDocumentAtUrl("http://dev/x/r.pdf");
    writeFile(doc, 1);
    cache_->indexDownloadedDocument(doc, std::string("http://dev/x/r.pdf"));
    EXPECT_EQ(cache_->pathForCachedDocumentAtUrl("http://dev/x/r.pdf"), doc);
    ASSERT_TRUE(pf::FileManager::defaultManager()->removeItemAtPath(doc));
    EXPECT_FALSE(cache_->pathForCachedDocumentAtUrl("http://dev/x/r.pdf"));

    store_->saveInDBCacheMappingWithInitialURL("http://dev/s.mp3", "/nowhere/s.mp3", 1, VLContentMusic);
    // The lookup returns nothing and also deletes the mapping, so a read changes the database
    // here.
    EXPECT_FALSE(cache_->pathForCachedMusicAtUrl("http://dev/s.mp3"));
    EXPECT_TRUE(store_->allDBCacheMappings()->empty()) << "the dead mapping is dropped";
}

TEST_F(CacheManagerTest, FilesOfOneNameFromDifferentFoldersGetDifferentCachePaths) {
    // The two URLs differ only in their folder. A path built from the file name alone would let
    // one report overwrite the other.
    EXPECT_NE(cache_->downloadPathForDocumentAtUrl("http://dev/a/Report.pdf"),
              cache_->downloadPathForDocumentAtUrl("http://dev/b/Report.pdf"));
    EXPECT_NE(cache_->downloadPathForMusicAtUrl("http://dev/a/01%20Track.mp3"),
              cache_->downloadPathForMusicAtUrl("http://dev/b/01%20Track.mp3"));
    // Music paths depend on the URL alone and come out the same on every call, unlike image paths.
    EXPECT_EQ(cache_->downloadPathForMusicAtUrl("http://dev/a/01%20Track.mp3"),
              cache_->downloadPathForMusicAtUrl("http://dev/a/01%20Track.mp3"));
    // The escape %20 is decoded to a space, and whatever sets the folders apart stands before the
    // dash, so the readable name and its extension stay at the end.
    EXPECT_TRUE(pf::lastPathComponent(cache_->downloadPathForMusicAtUrl("http://dev/a/01%20Track.mp3"))
                    .ends_with("-01 Track.mp3"));
    const std::string first = cache_->downloadPathForImageAtUrl("http://dev/p.jpg");
    // One millisecond is enough to give the same image URL another path, so a caller has to keep
    // the path it was given.
    clock_.advance(0.001);
    EXPECT_NE(cache_->downloadPathForImageAtUrl("http://dev/p.jpg"), first);
}

TEST_F(CacheManagerTest, ClearingIndexesPostsTheNotificationFirst) {
    setFree(4000000000);
    cachePhoto("http://dev/a.jpg", 1);
    cache_->cacheDuration(12, "http://dev/v.mp4");
    std::size_t imagesWhenPosted = 0;
    double durationWhenPosted = 0;
    // The observer queries the manager from inside the notification. It still sees the old
    // contents, which gives listeners a last chance to read them before they go.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLCacheClearNotification, nullptr, [&](const pf::Notification&) {
            imagesWhenPosted = cache_->imageIndex().size();
            durationWhenPosted = cache_->fetchDurationForUrl("http://dev/v.mp4");
        });
    cache_->clearAllIndexes();
    // Ends the observation before the locals captured by reference go out of scope.
    token.reset();
    // Both variables started at 0, so 1 and 12 also prove that the observer was called.
    EXPECT_EQ(imagesWhenPosted, 1u);
    EXPECT_DOUBLE_EQ(durationWhenPosted, 12);
    EXPECT_TRUE(cache_->imageIndex().empty());
    // A URL with no recorded duration gives 0, not an error.
    EXPECT_DOUBLE_EQ(cache_->fetchDurationForUrl("http://dev/v.mp4"), 0);
}

TEST_F(CacheManagerTest, ClearingCachesEmptiesFoldersAndRecords) {
    setFree(4000000000);
    const std::string photo = cachePhoto("http://dev/a.jpg", 1);
    const std::string song = in(VLCacheManager::musicCachePath(), "s.mp3");
    writeFile(song, 1);
    cache_->indexDownloadedMusic("http://dev/s.mp3", song, nullptr);
    cache_->clearAllCaches();
    EXPECT_FALSE(exists(photo));
    EXPECT_FALSE(exists(song));
    // The folders themselves must survive the clearing, so that later downloads have somewhere to
    // go.
    EXPECT_TRUE(exists(VLCacheManager::imageCachePath()) && exists(VLCacheManager::musicCachePath()) &&
                exists(VLCacheManager::documentCachePath()));
    EXPECT_EQ(store_->getCacheSizeFromCacheDB(), 0u);
    EXPECT_TRUE(store_->allDBCacheMappings()->empty());
    EXPECT_EQ(services_->imageCacheClears, 1);

    // Files waiting for automatic upload have their own folder and their own removal call; again
    // the contents go and the folder stays.
    const std::string upload = in(cache_->pathForAutoUploadTemporaryDirectory(), "IMG_1.jpg");
    writeFile(upload, 1);
    cache_->removeAllAutouploadFilesNow();
    EXPECT_FALSE(exists(upload));
    EXPECT_TRUE(exists(cache_->pathForAutoUploadTemporaryDirectory()));
}

}  // namespace
