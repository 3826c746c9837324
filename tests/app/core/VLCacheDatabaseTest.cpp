/*
 * Exercises the store's two kinds of cache record, image records and URL mappings, through saving,
 * summing, listing and removing. Image records belong to the device whose uid the connection holds
 * at the time of the call, so the tests switch that uid between calls to the same store. Listings
 * meant for eviction merge both kinds by date, which is why a manual clock spaces out the saves
 * where order matters. The remaining tests cover URLs containing quotes, removal across devices
 * and saving from a worker thread.
 */
#include <sqlite3.h>

#include <thread>

#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLCacheRecords.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLPhotoItem.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/testing/ManualClockScope.h"

namespace {

using localstoretest::LocalStoreTest;

class CacheDatabaseTest : public LocalStoreTest {
protected:
    std::shared_ptr<VLPhotoItem> photo(const std::string& url, unsigned long long size) {
        auto item = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"url", url}, {"name", "P"}, {"size", size}});
        // Set after the dictionary has been read, so the size the test passed is the one the item
        // ends up with.
        item->setSize(size);
        return item;
    }
    // Reads the URL by key because a list may mix image records and mappings, and both answer to
    // itemURL. The order of the records is kept, so comparing the result also checks sorting.
    static std::vector<std::string> urlsOf(const std::vector<pf::ManagedObjectPtr>& records) {
        std::vector<std::string> urls;
        for (const auto& r : records) urls.push_back(r->valueForKey("itemURL").stringValue());
        return urls;
    }
    pf::test::ManualClockScope clock_;
};

TEST_F(CacheDatabaseTest, ImageRecordsArePerDeviceAndSummedOverAll) {
    connection_->uid = "device-A";
    store_->saveInCacheDBItem(*photo("http://dev/a.jpg", 100), "/c/a", VLContentPicture, std::nullopt);
    store_->saveInCacheDBItem(*photo("http://dev/a.jpg", 999), "/c/a2", VLContentPicture, std::nullopt);  // kept as is
    connection_->uid = "device-B";
    store_->saveInCacheDBItem(*photo("http://dev/a.jpg", 30), "/c/b", VLContentPicture, std::nullopt);
    // 100 for device A plus 30 for device B. Had the second save replaced the first, the sum would
    // be 1029; had the device been left out of the identity, it would be 100.
    EXPECT_EQ(store_->getCacheSizeFromCacheDB(), 130u);
    // The first argument decides whether the device is ignored: device B alone has one record, all
    // devices together have two.
    EXPECT_EQ(store_->getAllCacheURLsFromCacheDBIgnoreDevice(false, true)->size(), 1u);
    EXPECT_EQ(store_->getAllCacheURLsFromCacheDBIgnoreDevice(true, true)->size(), 2u);

    // The uid is still device-B, so its 30 bytes go and device A's 100 stay.
    store_->removeFromCacheDBItemWithURL("http://dev/a.jpg");  // only this device's
    EXPECT_EQ(store_->getCacheSizeFromCacheDB(), 100u);
    connection_->uid.reset();
    EXPECT_TRUE(store_->getAllCacheURLsFromCacheDBIgnoreDevice(false, false)->empty())
        << "without a device only records without a device match";
    // No device is set at this point, yet device A's record goes too: clearing everything is not
    // limited to the current device.
    store_->removeAllItemsFromCacheDB();
    EXPECT_EQ(store_->getCacheSizeFromCacheDB(), 0u);
}

TEST_F(CacheDatabaseTest, EvictionOrderIsUndatedFirstThenOldestAcrossKinds) {
    store_->saveInCacheDBItem(*photo("http://dev/old.jpg", 1), "/c/1", VLContentPicture, std::nullopt);
    // Without a gap between the saves the dates could be equal, and the expected order would no
    // longer be determined.
    clock_.advance(10);
    // The mapping is dated between the two photos, so a list that put one kind after the other,
    // instead of merging them by date, would fail.
    store_->saveInDBCacheMappingWithInitialURL("http://dev/song.mp3", "/c/2", 5, VLContentMusic);
    clock_.advance(10);
    store_->saveInCacheDBItem(*photo("http://dev/new.jpg", 1), "/c/3", VLContentPicture, std::nullopt);
    // A mapping without a date (an older record).
    auto context = delegate_->managedObjectContext();
    auto undated = context->insertNewObject<VLCacheMapping>(kVLCacheMappingEntity);
    undated->setItemURL(std::string("http://dev/undated.mp3"));
    undated->setItemType(VLContentMusic);
    ASSERT_TRUE(context->save());

    EXPECT_EQ(urlsOf(store_->getAllCacheDataFromCacheDBIgnoreDevice(true, true)),
              (std::vector<std::string>{"http://dev/undated.mp3", "http://dev/old.jpg", "http://dev/song.mp3",
                                        "http://dev/new.jpg"}));
    // Asking for one type with the flag set reverses the order to newest first, and the two music
    // mappings drop out.
    auto newestFirst = store_->getAllCacheURLsFromCacheDBForType(VLContentPicture, true);
    EXPECT_EQ(urlsOf(*newestFirst), (std::vector<std::string>{"http://dev/new.jpg", "http://dev/old.jpg"}));
}

TEST_F(CacheDatabaseTest, MappingsByURLAndTypeWithQuotesBoundAsValues) {
    // The URL holds both kinds of quote and a piece of SQL. Pasted into a query's text, the single
    // quote would end the literal and the rest would be read as a condition that matches
    // everything.
    const std::string tricky = "http://dev/it's \"quoted\" ' OR 1=1 --.mp3";
    store_->saveInDBCacheMappingWithInitialURL(tricky, "/c/q", 7, VLContentMusic);
    store_->saveInDBCacheMappingWithInitialURL(tricky, "/c/other", 9, VLContentMusic);  // exists: unchanged
    store_->saveInDBCacheMappingWithInitialURL("http://dev/plain.mp3", "/c/p", 11, VLContentMusic);
    EXPECT_EQ(store_->cacheMappingURLForPath(tricky, VLContentMusic), "/c/q");
    // The type is part of the key: the same URL under another type finds nothing.
    EXPECT_FALSE(store_->cacheMappingURLForPath(tricky, VLContentMovie));
    // This is the URL cut off just before its quote, so a lookup that stopped reading there would
    // wrongly match.
    EXPECT_FALSE(store_->cacheMappingURLForPath("http://dev/it", VLContentMusic));
    // 7 + 11. An overwrite by the second save would give 20, and an extra record 27.
    EXPECT_EQ(store_->allDBCacheMappingsSizeSum(), 18u);

    store_->removeFromDBCacheMappingForInitialURL(tricky, VLContentMusic);
    EXPECT_EQ(store_->allDBCacheMappings()->size(), 1u);
    store_->removeAllDBCacheMappings();
    EXPECT_TRUE(store_->allDBCacheMappings()->empty());

    // What the store file holds, read through a connection of our own.
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, so success here does not show that the store wrote
    // anything; the row count from sqlite_master below does.
    ASSERT_EQ(sqlite3_open((pf::Home::documents() + "/Model.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int(statement, 0), 0) << "the store's tables survived the quoted URL";
    // The statement must be finalized first, because sqlite3_close refuses to close a connection
    // that still has one open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(CacheDatabaseTest, RemovingARecordRemovesItsKindsRecordsOfTheSameFile) {
    connection_->uid = "A";
    store_->saveInCacheDBItem(*photo("http://dev/a.jpg", 1), "/c/a", VLContentPicture, std::nullopt);
    connection_->uid = "B";
    store_->saveInCacheDBItem(*photo("http://dev/a.jpg", 1), "/c/b", VLContentPicture, std::nullopt);
    store_->saveInCacheDBItem(*photo("http://dev/keep.jpg", 1), "/c/k", VLContentPicture, std::nullopt);
    store_->saveInDBCacheMappingWithInitialURL("http://dev/a.jpg", "/c/m", 1, VLContentMusic);
    auto records = store_->getAllCacheURLsFromCacheDBIgnoreDevice(true, true);
    // Guards the call to front below, which is undefined on an empty list.
    ASSERT_FALSE(records->empty());
    // The current device is B, yet both a.jpg records go and only keep.jpg is left. Unlike removal
    // by URL, removal by record does not stop at the device.
    store_->removeFromCacheDBItem(records->front());  // a.jpg of device A
    EXPECT_EQ(urlsOf(*store_->getAllCacheURLsFromCacheDBIgnoreDevice(true, true)),
              std::vector<std::string>{"http://dev/keep.jpg"});
    EXPECT_EQ(store_->allDBCacheMappings()->size(), 1u) << "a mapping is another kind";
}

TEST_F(CacheDatabaseTest, OffTheMainThreadTheThreadedContextIsUsed) {
    std::thread worker([&] {
        store_->saveInDBCacheMappingWithInitialURL("http://dev/bg.mp3", "/c/bg", 3, VLContentMusic);
        EXPECT_EQ(store_->cacheMappingURLForPath("http://dev/bg.mp3", VLContentMusic), "/c/bg");
    });
    // The join makes sure the save has finished before the main thread reads. It also keeps the
    // captured references valid, and destroying a thread that is still joinable would end the
    // process.
    worker.join();
    EXPECT_EQ(store_->cacheMappingURLForPath("http://dev/bg.mp3", VLContentMusic), "/c/bg")
        << "saved into the main context";
}

}  // namespace
