// The selection list (filled from a list screen's rows), batch operations,
// the move/copy list, totals, the folder stack and slideshow pictures.

#include <gtest/gtest.h>

#include <fstream>

#include "app/content/DataManagerTestSupport.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/ui/UITestDriver.h"

namespace {

using datamanagertest::DataManagerTest;
using datamanagertest::Posts;
using datamanagertest::SelectionScreen;

class DataManagerListsTest : public DataManagerTest {};

TEST_F(DataManagerListsTest, SelectedRowsFillTheSelectionListAndOnlyTheFlushIsAnnounced) {
    auto dm = VLDataManager::sharedInstance();
    auto a = item("Alpha", "/static/Data/a.txt");
    auto b = item("Beta", "/static/Data/b.txt");
    auto c = item("Gamma", std::nullopt);
    auto screen = SelectionScreen::create({a, b, c});
    show(screen);
    int announced = 0;
    auto observation = dm->observe("localPlaylists", 0, [&](pf::Observable*, const pf::Dictionary&) { ++announced; });

    ASSERT_TRUE(pf::UITestDriver::selectRow(screen->table, pf::IndexPath{0, 2}));
    ASSERT_TRUE(pf::UITestDriver::selectRow(screen->table, pf::IndexPath{0, 0}));
    EXPECT_EQ(dm->localPlaylists(), (std::vector<VLBaseItemPtr>{c, a}));
    ASSERT_TRUE(pf::UITestDriver::selectRow(screen->table, pf::IndexPath{0, 0}));  // deselects
    dm->addLocalPlaylistsFromArray({b, b});
    dm->removeLocalPlaylistItem(b);
    EXPECT_EQ(dm->localPlaylists(), (std::vector<VLBaseItemPtr>{c}));
    dm->addLocalPlaylistsFromArray({a, b});
    EXPECT_EQ(announced, 0);

    dm->flushPlaylistLocal();
    EXPECT_TRUE(dm->localPlaylists().empty());
    EXPECT_EQ(announced, 1);
    // Entries without a URL have no progress view to detach.
    EXPECT_EQ(recorder->detachedProgressUrls, (std::vector<std::string>{"/static/Data/a.txt", "/static/Data/b.txt"}));
}

TEST_F(DataManagerListsTest, TheSelectionListKeepsCountsOfItsKinds) {
    auto dm = VLDataManager::sharedInstance();
    auto folder = VLFolderItem::itemWithDictionary(pf::Dictionary{{"title", "f"}}, main());
    auto video = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "v.mp4"}}, main());
    auto song = VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"title", "s.mp3"}}, main());
    auto photo = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"title", "p.jpg"}}, main());
    auto plain = item("Alpha", "/static/Data/a.txt");
    dm->addLocalPlaylistsFromArray({folder, video, video, song, photo, plain, nullptr});
    EXPECT_EQ(dm->localPlaylistsCount(), 6u);
    EXPECT_EQ(dm->localPlaylistsKinds(), (VLItemKindCounts{1, 2, 1, 1}));
    dm->removeLocalPlaylistItem(video);  // both entries
    dm->removeLocalPlaylistItem(folder);
    dm->removeLocalPlaylistItem(folder);  // no longer there
    EXPECT_EQ(dm->localPlaylistsKinds(), (VLItemKindCounts{0, 0, 1, 1}));
    dm->removeAllLocalPlaylists();
    EXPECT_EQ(dm->localPlaylistsKinds(), VLItemKindCounts{});
    dm->addLocalPlaylistItem(photo);
    dm->flushPlaylistLocal();
    EXPECT_EQ(dm->localPlaylistsKinds(), VLItemKindCounts{});
}

std::shared_ptr<VLBatchOperation> batch(pf::Array items) {
    auto b = VLBatchOperation::create();
    b->setItems(std::move(items));
    return b;
}

TEST_F(DataManagerListsTest, RemovingABatchRemovesEveryBatchWithTheSameFirstItem) {
    auto dm = VLDataManager::sharedInstance();
    auto song = item("Song", "/s");
    auto first = batch({pf::Value(pf::ObjectPtr(song)), pf::Value(pf::Dictionary{{"uniqueIdentifier", "/x"}})});
    auto second = batch({pf::Value(pf::Dictionary{{"uniqueIdentifier", "/s"}})});
    auto other = batch({pf::Value(pf::Dictionary{{"uniqueIdentifier", "/t"}})});
    auto empty = batch({});
    for (auto& b : {first, second, other, empty}) dm->addBatchOperation(b);
    dm->removeBatchOperation(batch({}));
    EXPECT_EQ(dm->batchOperations().size(), 4u);
    dm->removeBatchOperation(batch({pf::Value(pf::Dictionary{{"uniqueIdentifier", "/s"}})}));
    EXPECT_EQ(dm->batchOperations(), (std::vector<std::shared_ptr<VLBatchOperation>>{other, empty}));
    dm->removeAllBatchOperation();
    EXPECT_TRUE(dm->batchOperations().empty());
}

TEST_F(DataManagerListsTest, InstalledTheListsAreTheOnesTheFileOperationsKeep) {
    auto dm = VLDataManager::sharedInstance();
    VLInstallDataManagerBatches();
    auto registry = VLBatchOperationRegistryProvider::current();
    ASSERT_TRUE(registry);
    auto song = item("Song", "/s");
    auto running = batch({pf::Value(pf::ObjectPtr(song))});
    registry->addBatchOperation(running);
    EXPECT_TRUE(registry->hasBatchOperations());
    EXPECT_EQ(dm->batchOperations(), std::vector<std::shared_ptr<VLBatchOperation>>{running});
    dm->addLocalPlaylistItem(song);
    ASSERT_EQ(registry->localPlaylists().size(), 1u);
    EXPECT_EQ(registry->localPlaylists()[0].object(), song);
    registry->removeBatchOperation(batch({pf::Value(pf::Dictionary{{"uniqueIdentifier", "/s"}})}));
    EXPECT_TRUE(dm->batchOperations().empty());
    dm->removeLocalPlaylistItem(song);
    VLInstallDataManagerBatches(false);
    EXPECT_FALSE(VLBatchOperationRegistryProvider::current());
}

TEST_F(DataManagerListsTest, MovedItemsGoInAsDictionariesOtherValuesAsTheyAre) {
    auto dm = VLDataManager::sharedInstance();
    auto folder = item("Folder", "/static/Data/Folder");
    dm->addToMoveOrCopyListItem(pf::Value(pf::ObjectPtr(folder)));
    dm->addToMoveOrCopyListItem(pf::Value("/static/Data/loose.txt"));
    dm->addToMoveOrCopyListItemsFromArray({pf::Value("/a"), pf::Value("/a")});
    ASSERT_EQ(dm->itemsInProgressOfMoveOrCopy().size(), 4u);
    EXPECT_EQ(*dm->itemsInProgressOfMoveOrCopy()[0].dictionary(), folder->convertToDictionary());
    dm->removeFromMoveOrCopyListItem(pf::Value("/a"));
    dm->removeFromMoveOrCopyListItem(pf::Value(folder->convertToDictionary()));
    ASSERT_EQ(dm->itemsInProgressOfMoveOrCopy().size(), 1u);
    EXPECT_EQ(dm->itemsInProgressOfMoveOrCopy()[0].stringValue(), "/static/Data/loose.txt");
    dm->removeAllFromMoveOrCopyList();
    EXPECT_TRUE(dm->itemsInProgressOfMoveOrCopy().empty());
}

TEST_F(DataManagerListsTest, TotalsStartUnknown) {
    auto dm = std::make_shared<VLDataManager>();
    EXPECT_EQ(dm->totalNumberOfDocuments(), -1);
    EXPECT_EQ(dm->totalNumberOfMusic(), -1);
    EXPECT_EQ(dm->totalNumberOfPhotos(), -1);
    EXPECT_EQ(dm->totalNumberOfRecentlyViewed(), -1);
    EXPECT_EQ(dm->totalNumberOfVideos(), -1);
    EXPECT_EQ(dm->totalNumberOfMoments(), -1);
    dm->setTotalNumberOfVideos(12);
    EXPECT_EQ(dm->totalNumberOfVideos(), 12);
}

TEST_F(DataManagerListsTest, TheFolderStackListsTheAncestorsDeepestFirst) {
    auto dm = VLDataManager::sharedInstance();
    struct Case {
        std::optional<std::string> relative;
        std::vector<std::string> stack;
    };
    const Case cases[] = {
        {"/static/Data/Part%201/Trips/2021", {"/static/Data/Part 1/Trips/2021", "/static/Data/Part 1/Trips"}},
        {"/static/Data/Part1", {}},
        {"/mnt/elsewhere/a/b", {}},
        {std::nullopt, {}},
    };
    for (const Case& c : cases) {
        auto folder = VLFolderItem::folderItem(main());
        folder->setFolderRelUrl(c.relative);
        std::vector<std::string> stack = dm->folderStackForItem(folder);
        ASSERT_EQ(stack.size(), c.stack.size()) << c.relative.value_or("none");
        for (std::size_t i = 0; i < stack.size(); ++i) {
            EXPECT_EQ(stack[i], encodedURLParameterString(c.stack[i]));
        }
    }
    EXPECT_TRUE(dm->folderStackForItem(nullptr).empty());
}

TEST_F(DataManagerListsTest, ASlideshowPictureIsAnnouncedAndIndexed) {
    auto dm = VLDataManager::sharedInstance();
    Posts posts(kVLSlideShowImageBecameAvailableNotification);
    auto photo = item("Harbour.png", "/static/Data/Photos/Harbour.png");
    std::string path = VLCacheManager::sharedInstance()->downloadPathForImageAtUrl("/static/Data/Photos/Harbour.png");
    {
        std::ofstream out(path);
        out << "png";
    }
    dm->pictureResponseForItem(photo, path);
    dm->pictureResponseForItem(photo, std::nullopt);
    ASSERT_EQ(posts.infos.size(), 2u);
    EXPECT_EQ(posts.infos[0][kVLSlideShowItemPathValueKey].stringValue(), path);
    EXPECT_EQ(posts.infos[0][kVLSlideShowItemItemValueKey].objectAs<VLBaseItem>(), photo);
    EXPECT_TRUE(posts.infos[1].empty());
    EXPECT_EQ(VLCacheManager::sharedInstance()->pathForCachedImageAtUrl("/static/Data/Photos/Harbour.png"), path);
}

}  // namespace
