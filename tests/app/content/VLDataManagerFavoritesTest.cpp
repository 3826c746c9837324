// Favourites: pinned per device in the store, counted without fetching,
// found again after a restart; damaged or unfindable input answered plainly.

#include <gtest/gtest.h>

#include "app/content/DataManagerTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFavoriteItem.h"
#include "app/foundation/VLUtils.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/UITestDriver.h"

namespace {

using datamanagertest::DataManagerTest;

class FavoritesTest : public DataManagerTest {
protected:
    // Pinning reports its end through a callback, so the helper waits for it and tests can check
    // results on the next line. A failed assertion in here ends only the helper; the test itself
    // goes on.
    void pin(const std::vector<VLBaseItemPtr>& items, unsigned long contentType = 0) {
        bool done = false;
        VLDataManager::sharedInstance()->createFavoritesFromItems(items, contentType, [&] { done = true; });
        ASSERT_TRUE(pf::test::runUntil([&] { return done; }, 30));
    }
    void unpin(const std::vector<pf::ObjectPtr>& objects) {
        bool done = false;
        VLDataManager::sharedInstance()->deleteFavoriteItems(objects, [&] { done = true; });
        ASSERT_TRUE(pf::test::runUntil([&] { return done; }, 30));
    }
    /// Every favourite record in the main context, of any device.
    std::vector<VLFavoriteItemPtr> allRecords() {
        std::vector<VLFavoriteItemPtr> records;
        auto found = main()->executeFetchRequest(pf::FetchRequest(kVLFavoriteItemEntity));
        if (found)
            for (auto& o : *found) records.push_back(std::dynamic_pointer_cast<VLFavoriteItem>(o));
        return records;
    }
    // Covers only the device whose uid is currently set, so its answer changes when a test
    // switches uid.
    long long count() { return VLDataManager::sharedInstance()->totalNumberOfFavorites(); }
};

TEST_F(FavoritesTest, OnePinPerItemAndDeviceSurvivesARestartAndIsCountedWithoutFetching) {
    auto dm = VLDataManager::sharedInstance();
    auto song = item("Across the Bay", "/static/Data/Music/Across the Bay.wav");
    song->setItemContentType(2);
    song->setEntityID("e-17");
    auto film = item("Harbour", "/static/Data/Videos/Harbour.mp4");
    // The user selects both rows of a list screen and pins the selection.
    auto screen = datamanagertest::SelectionScreen::create({song, film});
    show(screen);
    ASSERT_TRUE(pf::UITestDriver::selectRow(screen->table, pf::IndexPath{0, 0}));
    ASSERT_TRUE(pf::UITestDriver::selectRow(screen->table, pf::IndexPath{0, 1}));
    std::vector<VLBaseItemPtr> selection = dm->localPlaylists();
    // The song is now in the selection twice and is pinned once more on its own below, yet it must
    // end up as one record: two items, count 2.
    selection.push_back(song);
    pin(selection, 3);
    pin({song});
    EXPECT_EQ(count(), 2);

    // Another device is connected from here on. The first device's pins stay in the store but are
    // neither counted nor found.
    connectionServices->uid = "UID-2";
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(dm->isItemPinned(song, main()));
    pin({song});
    EXPECT_EQ(count(), 1);

    // Taken before the restart, to be compared at the end with what the record kept.
    pf::Dictionary songDictionary = song->convertToDictionary();
    restartStore();
    EXPECT_EQ(count(), 1);
    // Has to come before any lookup: those load records into the context, and then an empty
    // context would no longer show that counting fetched nothing.
    EXPECT_TRUE(main()->registeredObjects().empty()) << "counting fetched records";
    connectionServices->uid = "UID-1";
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(dm->isItemWithURLPinned("/static/Data/Videos/Harbour.mp4", main()));
    // Two records of UID-1 and one of UID-2.
    EXPECT_EQ(allRecords().size(), 3u);

    // A newly made item finds the record, so the match goes by the item's values and not by object
    // identity.
    auto record = dm->getFavoriteItem(item("Across the Bay", "/static/Data/Music/Across the Bay.wav"), main());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->deviceUID(), "UID-1");
    EXPECT_EQ(record->url(), "/static/Data/Music/Across the Bay.wav");
    // The url serves as identifier when there is one; an item without a url is identified by its
    // title, as the root view test shows.
    EXPECT_EQ(record->uniqueIdentifier(), "/static/Data/Music/Across the Bay.wav");
    EXPECT_EQ(record->itemClass(), "VLBaseItem");
    EXPECT_EQ(record->baseItemID(), "e-17");
    // The content type given to the pin call, not the item's own, which is 2.
    EXPECT_EQ(record->rootContentType(), 3);
    // Holds the sorting priority worked out from the item's type, not the type itself.
    EXPECT_EQ(record->pinItemContentType(), VLUtils::favoritesSortingPriorityForContentType(2));
    EXPECT_EQ(record->contentTypeName(), VLUtils::nameForContentType(2));
    EXPECT_TRUE(record->creationDate());
    ASSERT_TRUE(record->itemDictionary());
    EXPECT_EQ(*record->itemDictionary(), songDictionary);
}

TEST_F(FavoritesTest, ARootViewIsPinnedWithItsIndexAsRootType) {
    auto root = item("Videos", std::nullopt);
    root->setItemContentType(24);
    // This index, 1, is expected back as the root type, although the pin call passes content type
    // 0.
    root->setIdx(1);
    auto plain = item("Plain", "/static/Data/plain.txt");
    pin({root, plain});
    auto rootRecord = VLDataManager::sharedInstance()->getFavoriteItem(root, main());
    ASSERT_TRUE(rootRecord);
    EXPECT_EQ(rootRecord->url(), std::nullopt);
    EXPECT_EQ(rootRecord->uniqueIdentifier(), "Videos");
    EXPECT_EQ(rootRecord->rootContentType(), 1);
    EXPECT_TRUE(VLDataManager::sharedInstance()->isItemWithIdentiferPinned("Videos", main()));
    auto plainRecord = VLDataManager::sharedInstance()->getFavoriteItem(plain, main());
    ASSERT_TRUE(plainRecord);
    // With content type 0 an ordinary item gets no root type at all, rather than a stored 0.
    EXPECT_EQ(plainRecord->rootContentType(), std::nullopt);
}

TEST_F(FavoritesTest, UnpinningTakesOnlyTheConnectedDevicesRecords) {
    auto dm = VLDataManager::sharedInstance();
    auto a = item("A", "/a");
    auto b = item("B", "/b");
    pin({a, b});
    connectionServices->uid = "UID-2";
    pin({a});
    // Item A is pinned on both devices. Removing it while UID-2 is connected brings that count to
    // 0 and leaves both pins of UID-1.
    unpin({a});
    EXPECT_EQ(count(), 0);
    connectionServices->uid = "UID-1";
    EXPECT_EQ(count(), 2);
    // A favourite record stands for its item.
    unpin({dm->getFavoriteItem(b, main())});
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(dm->isItemPinned(a, main()));
    EXPECT_FALSE(dm->isItemPinned(b, main()));
}

// Covers an item with neither url nor title, an object that is no item, and null. Lookups answer
// null or false, and pinning or unpinning them must still call back, or the helpers' waits would
// fail.
TEST_F(FavoritesTest, AnObjectWithoutUrlAndIdentifierHasADefinedAnswer) {
    auto dm = VLDataManager::sharedInstance();
    auto kept = item("Kept", "/kept");
    pin({kept});
    auto anonymous = VLBaseItem::baseItem(main());
    auto stranger = std::make_shared<pf::Object>();
    pin({anonymous});
    unpin({anonymous, stranger, nullptr});
    EXPECT_EQ(dm->getFavoriteItem(anonymous, main()), nullptr);
    EXPECT_EQ(dm->getFavoriteItem(stranger, main()), nullptr);
    EXPECT_EQ(dm->getFavoriteItem(nullptr, main()), nullptr);
    EXPECT_FALSE(dm->isItemPinned(anonymous, main()));
    EXPECT_FALSE(dm->isItemPinned(stranger, main()));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(allRecords().size(), 1u);
    EXPECT_TRUE(dm->isItemPinned(kept, main()));
}

TEST_F(FavoritesTest, ADamagedArchiveReadsAsNoItemAndLosesNoOtherRecord) {
    auto dm = VLDataManager::sharedInstance();
    auto a = item("A", "/a");
    auto b = item("B", "/b");
    pin({a, b});
    auto damaged = dm->getFavoriteItem(a, main());
    ASSERT_TRUE(damaged);
    // Ten bytes that can't be read back as an item dictionary, put in place of the archive the pin
    // wrote.
    damaged->setItem(pf::Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xd0, 0x01});
    ASSERT_TRUE(main()->save());
    // Makes the record come from the store again, so the damaged bytes are really read and not
    // answered from memory.
    restartStore();
    damaged = dm->getFavoriteItem(item("A", "/a"), main());
    // The record itself survives: it is still found by url and counted, and only its item
    // dictionary is empty.
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->itemDictionary(), std::nullopt);
    auto intact = dm->getFavoriteItem(item("B", "/b"), main());
    ASSERT_TRUE(intact && intact->itemDictionary());
    EXPECT_EQ((*intact->itemDictionary())["url"].stringValue(), "/b");
    EXPECT_EQ(count(), 2);
}

TEST_F(FavoritesTest, TwoRecordsForOneUrlCountAsNotPinned) {
    auto dm = VLDataManager::sharedInstance();
    for (int i = 0; i < 2; ++i) {
        // Inserted directly, because pinning keeps one record per item and device and could not
        // produce the pair.
        auto record = main()->insertNewObject<VLFavoriteItem>(kVLFavoriteItemEntity);
        record->setUrl("/twice");
        record->setDeviceUID("UID-1");
    }
    ASSERT_TRUE(main()->save());
    // A lookup answers only when exactly one record matches; the count still includes both.
    EXPECT_FALSE(dm->isItemWithURLPinned("/twice", main()));
    EXPECT_EQ(dm->getFavoriteItem(item("T", "/twice"), main()), nullptr);
    EXPECT_EQ(count(), 2);
}

TEST_F(FavoritesTest, TheStoredItemOfAFavouriteIsFoundByUrlElseByTitle) {
    auto dm = VLDataManager::sharedInstance();
    auto byUrl = item("Song", "/static/Data/Music/Song.wav");
    auto byTitle = item("Videos", std::nullopt);
    // Saved before pinning, so that the items are in the store when the lookups search for them.
    ASSERT_TRUE(main()->save());
    pin({byUrl, byTitle});
    EXPECT_EQ(dm->findBaseItemByFavoriteItem(dm->getFavoriteItem(byUrl, main()), main()), byUrl);
    EXPECT_EQ(dm->findBaseItemByFavoriteItem(dm->getFavoriteItem(byTitle, main()), main()), byTitle);
    // The stored item went: nothing stands for the pin.
    main()->deleteObject(byUrl);
    ASSERT_TRUE(main()->save());
    // This record has a url but no title, so once the item with that url is deleted neither way of
    // searching leads anywhere.
    auto orphan = main()->insertNewObject<VLFavoriteItem>(kVLFavoriteItemEntity);
    orphan->setUrl("/static/Data/Music/Song.wav");
    EXPECT_EQ(dm->findBaseItemByFavoriteItem(orphan, main()), nullptr);
    EXPECT_EQ(dm->findBaseItemByFavoriteItem(nullptr, main()), nullptr);
}

}  // namespace
