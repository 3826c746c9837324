// The album-contents screen over the in-memory photo library: items made
// from the assets, rebuilt on a change of their number only, a tap that plays
// or (while casting) asks, select all, the items gone with the screen, and an
// upload of picked assets and an album reaching the upload seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "app/content/VLOperationServices.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/moments/VLMediaLibraryAlbumDetails.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/UITestDriver.h"

namespace {

class RecordingPlayback : public VLMediaLibraryPlayback {
public:
    bool connected = false;
    std::vector<std::pair<std::shared_ptr<VLPhotoItem>, bool>> pictures;
    std::vector<std::pair<std::shared_ptr<VLVideoItem>, bool>> videos;
    std::shared_ptr<pf::AlertViewDelegate> handler = std::make_shared<pf::AlertViewDelegate>();
    bool isConnected() const override { return connected; }
    void presentPictureItem(const std::shared_ptr<VLPhotoItem>& item, bool autoplay) override {
        pictures.emplace_back(item, autoplay);
    }
    void presentVideoItem(const std::shared_ptr<VLVideoItem>& item, bool playLocally) override {
        videos.emplace_back(item, playLocally);
    }
    std::shared_ptr<pf::AlertViewDelegate> playHandlerForItem(const std::shared_ptr<VLBaseItem>&) override {
        return handler;
    }
};

/// The uploads behind the operation performer, recorded (they arrive on a background queue).
class RecordingUploads : public VLOperationServices {
public:
    void uploadItems(const pf::Array& itemDictionaries) override {
        std::lock_guard lock(mutex);
        items = itemDictionaries;
        uploaded = true;
        changed.notify_all();
    }
    void uploadAllPHItemsFromGroup(const pf::ObjectPtr& collection) override {
        std::lock_guard lock(mutex);
        albums.push_back(collection);
    }
    bool waitForItems() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return uploaded; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool uploaded = false;
    pf::Array items;
    std::vector<pf::ObjectPtr> albums;
};

class MediaLibraryAlbumDetailsTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        previousClock_ = pf::Clock::currentShared();
        pf::UITestDriver::reset();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        playback = std::make_shared<RecordingPlayback>();
        VLMediaLibrarySetPlayback(playback);
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLAlertManager::sharedManager()->discardAllAlerts();
    }
    void TearDown() override {
        screen.reset();
        pf::UITestDriver::advance(1);
        pf::UITestDriver::reset();
        pf::AssetsLibrary::waitUntilIdle();
        pf::test::runUntilIdle();
        VLMediaLibrarySetPlayback(nullptr);
        VLOperationServicesProvider::setCurrent(nullptr);
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::PhotoLibrary::reset();
        pf::AssetsLibrary::reset();
        pf::Clock::setCurrent(previousClock_);
        itemtest::ItemStoreTest::TearDown();
    }
    static pf::AssetPtr asset(double modified, const char* type = pf::kAssetTypePhoto) {
        auto a = pf::AssetsLibrary::addSavedPhoto(pf::Data{1, 2}, std::nullopt, pf::Date(modified));
        a->setType(type);
        return a;
    }
    std::shared_ptr<VLMediaLibraryAlbumDetails> show(pf::AssetCollectionPtr album = nullptr) {
        screen = std::make_shared<VLMediaLibraryAlbumDetails>();
        screen->assetCollection = std::move(album);
        screen->awakeFromNib();
        pf::UITestDriver::showRoot(screen);
        pf::UITestDriver::runUntilIdle();
        return screen;
    }
    /// A library change delivered and handled on the main queue.
    static void settleChanges() {
        pf::AssetsLibrary::waitUntilIdle();
        pf::test::runUntilIdle();
    }
    static std::string urlOf(const pf::AssetPtr& a) {
        return "assets-library://asset/asset." +
               std::string(a->mediaType() == pf::AssetMediaType::Image ? "JPG" : "MOV") +
               "?id=" + a->localIdentifier().substr(0, a->localIdentifier().find('/')) +
               "&ext=" + (a->mediaType() == pf::AssetMediaType::Image ? "JPG" : "MOV");
    }

    std::shared_ptr<RecordingPlayback> playback;
    std::shared_ptr<VLMediaLibraryAlbumDetails> screen;
    std::shared_ptr<pf::Clock> previousClock_;
};

TEST_F(MediaLibraryAlbumDetailsTest, TheWholeLibraryBecomesItemsNewestFirstInAllMedia) {
    auto old = asset(100), film = asset(300, pf::kAssetTypeVideo), fresh = asset(200);
    film->setDuration(12.0);
    auto s = show();
    ASSERT_EQ(s->itemsForProxyDelegates.size(), 3u);
    EXPECT_TRUE(s->labelNoContents->isHidden());
    EXPECT_EQ(s->collectionView()->numberOfItemsInSection(0), 3);
    const std::vector<pf::AssetPtr> order{film, fresh, old};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& item = s->itemsForProxyDelegates[i];
        EXPECT_EQ(item->url(), urlOf(order[i])) << i;
        EXPECT_EQ(item->entityID(), urlOf(order[i])) << i;
        ASSERT_TRUE(item->assetURL()) << i;
        EXPECT_EQ(item->assetURL()->absoluteString(), urlOf(order[i])) << i;
        EXPECT_EQ(item->containingFolderName(), "All Media") << i;
        EXPECT_TRUE(item->isLibraryAsset()) << i;
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<VLVideoItem>(s->itemsForProxyDelegates[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<VLPhotoItem>(s->itemsForProxyDelegates[1]));
    EXPECT_EQ(s->referenceItem(), s->itemsForProxyDelegates[2]) << "the last photo made";
    EXPECT_EQ(s->contentType(), kVLMediaLibraryAlbumContentContentType);
    EXPECT_EQ(s->displayProxy()->displayTitle(), "All Media");
    EXPECT_TRUE(s->itemsAvailable());
}

TEST_F(MediaLibraryAlbumDetailsTest, AnAlbumShowsItsOwnAssetsUnderItsTitleOrNoContents) {
    auto trips = pf::AssetsLibrary::makeAlbum("Trips");
    auto s = show(std::make_shared<pf::AssetCollection>(trips));
    EXPECT_TRUE(s->itemsForProxyDelegates.empty());
    EXPECT_FALSE(s->labelNoContents->isHidden());
    EXPECT_EQ(s->labelNoContents->text(), "    No contents available");
    EXPECT_FALSE(s->itemsAvailable());

    // An asset added to the album changes its count: the items are made anew.
    auto a = asset(10);
    settleChanges();
    EXPECT_TRUE(s->itemsForProxyDelegates.empty()) << "the camera roll is not this album";
    ASSERT_TRUE(trips->addAsset(a));
    settleChanges();
    ASSERT_EQ(s->itemsForProxyDelegates.size(), 1u);
    EXPECT_EQ(s->itemsForProxyDelegates[0]->containingFolderName(), "Trips");
    EXPECT_TRUE(s->labelNoContents->isHidden());
}

TEST_F(MediaLibraryAlbumDetailsTest, OnlyAChangeOfTheNumberOfAssetsRebuildsTheItems) {
    asset(1);
    asset(2);
    auto s = show();
    const auto before = s->itemsForProxyDelegates;
    ASSERT_EQ(before.size(), 2u);
    // The same number: the items are kept.
    s->fetchDataForAlbum(nullptr, false);
    EXPECT_EQ(s->itemsForProxyDelegates, before);
    // One more: every item is made again, the new one first.
    auto added = asset(3);
    settleChanges();
    ASSERT_EQ(s->itemsForProxyDelegates.size(), 3u);
    // Items of the old list that the new one does not hold leave the store.
    long dropped = 0;
    for (const auto& old : before) {
        if (std::find(s->itemsForProxyDelegates.begin(), s->itemsForProxyDelegates.end(), old) !=
            s->itemsForProxyDelegates.end())
            continue;
        ++dropped;
        EXPECT_TRUE(old->isDeleted() || !old->managedObjectContext());
    }
    EXPECT_EQ(dropped, 2) << "every item made anew";
    EXPECT_FALSE(main()->hasChanges());
    EXPECT_EQ(s->itemsForProxyDelegates[0]->url(), urlOf(added));
    EXPECT_EQ(s->collectionView()->numberOfItemsInSection(0), 3);
    // A change of another album gives no details for this screen's result: nothing is fetched.
    const auto now = s->itemsForProxyDelegates;
    auto other = pf::AssetsLibrary::makeAlbum("Other");
    other->addAsset(added);
    settleChanges();
    EXPECT_EQ(s->itemsForProxyDelegates, now);
}

TEST_F(MediaLibraryAlbumDetailsTest, ATapPlaysOrWhileCastingAsksAndPlaysNothing) {
    asset(1, pf::kAssetTypeVideo);
    asset(2);
    auto s = show();
    const auto photoPath = pf::IndexPath::indexPathForItem(0, 0), videoPath = pf::IndexPath::indexPathForItem(1, 0);
    s->didSelectItemAtIndexPath(s->collectionView(), photoPath);
    s->didSelectItemAtIndexPath(s->collectionView(), videoPath);
    ASSERT_EQ(playback->pictures.size(), 1u);
    EXPECT_EQ(playback->pictures[0].first, s->itemsForProxyDelegates[0]);
    EXPECT_FALSE(playback->pictures[0].second) << "no autoplay";
    ASSERT_EQ(playback->videos.size(), 1u);
    EXPECT_TRUE(playback->videos[0].second) << "played locally";
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 0u);

    playback->connected = true;
    s->didSelectItemAtIndexPath(s->collectionView(), videoPath);
    EXPECT_EQ(playback->videos.size(), 1u) << "no playback by itself";
    const auto& alerts = VLAlertManager::sharedManager()->alertQueue();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->alertTag(), 1061);
    const auto listed = VLDataManager::sharedInstance()->localPlaylists();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], s->itemsForProxyDelegates[1]) << "where the play-locally answer finds it";
}

TEST_F(MediaLibraryAlbumDetailsTest, SelectAllPicksEveryItemAndNoneDropsThem) {
    for (int i = 0; i < 4; ++i) asset(i);
    auto s = show();
    auto data = VLDataManager::sharedInstance();
    s->markAllCellsSelected(true);
    EXPECT_EQ(s->collectionView()->indexPathsForSelectedItems().size(), 4u);
    EXPECT_EQ(data->localPlaylistsCount(), 4u);
    for (const auto& item : s->itemsForProxyDelegates) EXPECT_TRUE(item->selected());
    EXPECT_EQ(s->selectedDataItems().size(), 4u);
    s->markAllCellsSelected(false);
    EXPECT_TRUE(s->collectionView()->indexPathsForSelectedItems().empty());
    EXPECT_EQ(data->localPlaylistsCount(), 0u);
    for (const auto& item : s->itemsForProxyDelegates) EXPECT_FALSE(item->selected());
}

TEST_F(MediaLibraryAlbumDetailsTest, TheItemsLeaveTheStoreWithTheScreen) {
    asset(1);
    asset(2, pf::kAssetTypeVideo);
    auto s = show();
    const auto items = s->itemsForProxyDelegates;
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) EXPECT_EQ(item->managedObjectContext(), main());
    screen.reset();
    s.reset();
    pf::UITestDriver::reset();
    pf::test::runUntilIdle();
    for (const auto& item : items) EXPECT_TRUE(item->isDeleted() || !item->managedObjectContext());
    EXPECT_FALSE(main()->hasChanges()) << "and the context was saved";
}

TEST_F(MediaLibraryAlbumDetailsTest, AnUploadOfTwoAssetsAndAnAlbumReachesTheUploadSeam) {
    auto trips = pf::AssetsLibrary::makeAlbum("Trips");
    auto first = asset(1), second = asset(2, pf::kAssetTypeVideo);
    trips->addAsset(first);
    trips->addAsset(second);
    auto uploads = std::make_shared<RecordingUploads>();
    VLOperationServicesProvider::setCurrent(uploads);
    auto album = std::make_shared<pf::AssetCollection>(trips);
    auto s = show(album);
    ASSERT_EQ(s->itemsForProxyDelegates.size(), 2u);
    s->markAllCellsSelected(true);
    auto albumItem = VLLocalContentHandler::selectableItemForCollection(album, main());
    ASSERT_TRUE(albumItem);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(albumItem);

    s->operationPerformer()->uploadSelectedItems(nullptr);
    ASSERT_TRUE(uploads->waitForItems());
    std::lock_guard lock(uploads->mutex);
    ASSERT_EQ(uploads->albums.size(), 1u);
    auto sent = std::dynamic_pointer_cast<pf::AssetCollection>(uploads->albums[0]);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->isEqual(*album));
    ASSERT_EQ(uploads->items.size(), 2u);
    std::vector<std::string> urls, folders;
    for (const auto& v : uploads->items) {
        ASSERT_TRUE(v.dictionary());
        urls.push_back((*v.dictionary())["url"].stringValue());
        folders.push_back((*v.dictionary())["containingFolderName"].stringValue());
    }
    EXPECT_EQ(urls, (std::vector<std::string>{urlOf(second), urlOf(first)}));
    EXPECT_EQ(folders, (std::vector<std::string>{"Trips", "Trips"}));
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 0u) << "the list is emptied";
}

}  // namespace

namespace {

TEST_F(MediaLibraryAlbumDetailsTest, OpenInReplacesTheMenuShownAndClearsTheSharedItem) {
    asset(1);
    auto s = show();
    pf::DocumentInteractionController::registerApplication("com.example.viewer",
                                                           {pf::DocumentInteractionController::kAnyDataType});
    delegate_->setCurrentItemForSharing(s->itemsForProxyDelegates[0]);
    s->showDocumentViewerWithURL(pf::URL::fileURLWithPath("/tmp/My%20Trip.jpg"));
    auto first = delegate_->documentInteractionController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "My Trip.jpg");
    EXPECT_EQ(first->delegate().get(), static_cast<pf::DocumentInteractionControllerDelegate*>(s.get()));
    EXPECT_EQ(pf::DocumentInteractionController::controllerShowingMenu(), first);
    EXPECT_EQ(first->menuView(), s->view());
    EXPECT_EQ(first->menuRect(), pf::kRectZero);
    EXPECT_FALSE(delegate_->currentItemForSharing());
    // Without a URL the shown menu goes and nothing new is made.
    s->showDocumentViewerWithURL(nullptr);
    EXPECT_FALSE(first->delegate());
    EXPECT_FALSE(pf::DocumentInteractionController::controllerShowingMenu());
}

}  // namespace
