// The album list over the in-memory photo library: its three sections and
// their order, no long press on the first-generation drive, a thumbnail
// dropped when its cell moved on, taps that open the contents or pick whole
// albums, and the access check that comes before the screen.

#include <gtest/gtest.h>

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/core/ItemTestSupport.h"
#include "app/moments/VLMediaLibraryAlbumDetails.h"
#include "app/moments/VLMediaLibraryAlbums.h"
#include "app/moments/VLMediaLibraryThumbCell.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UITestDriver.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

class AlbumsEnvironment : public VLActionBarAppEnvironment {
public:
    long ok = 1;
    std::string model = "Other Drive";
    long serviceOK() const override { return ok; }
    bool isScanning() const override { return scanning; }
    bool scanning = false;
    std::string connectedZRVModelName() const override { return model; }
};

/// The root screen's action bar, recorded.
class RecordingActionBar : public VLMediaLibraryActionBar {
public:
    long state = 0;
    std::vector<long> hintCounts;
    std::vector<long> layouts;
    std::shared_ptr<VLDataDisplayHandler> delegate;
    void setProxyDelegate(const std::shared_ptr<VLDataDisplayHandler>& d) override { delegate = d; }
    void updateActionBarState() override {}
    void refreshActionItems() override {}
    void layoutForState(long s) override { layouts.push_back(s); }
    long actionBarState() const override { return state; }
    void setSmallDisplay(bool small) override { this->small = small; }
    void showSelectedItemsNumberInHintBar(long count, bool) override { hintCounts.push_back(count); }
    bool small = false;
};

class RecordingRoots : public VLMediaLibraryRootScreens {
public:
    std::shared_ptr<RecordingActionBar> bar = std::make_shared<RecordingActionBar>();
    std::vector<long> types;
    std::shared_ptr<VLMediaLibraryActionBar> mainScreenActionBar() override { return nullptr; }
    std::shared_ptr<VLMediaLibraryActionBar> browseScreenActionBar() override { return bar; }
    void setBrowseActiveControllerType(long type) override { types.push_back(type); }
};

class MediaLibraryAlbumsTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        previousClock_ = pf::Clock::currentShared();
        pf::UITestDriver::reset();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pf::ImageManager::reset();
        environment = std::make_shared<AlbumsEnvironment>();
        VLActionBarEnvironmentProvider::setCurrent(environment);
        roots = std::make_shared<RecordingRoots>();
        VLMediaLibrarySetRootScreens(roots);
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLRegisterMediaLibraryStoryboard();
    }
    void TearDown() override {
        nav.reset();
        albums.reset();
        pf::UITestDriver::advance(1);
        pf::UITestDriver::reset();
        pf::AssetsLibrary::waitUntilIdle();
        pf::test::runUntilIdle();
        VLMediaLibrarySetRootScreens(nullptr);
        VLActionBarEnvironmentProvider::setCurrent(std::make_shared<VLActionBarAppEnvironment>());
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        pf::ImageManager::reset();
        pf::PhotoLibrary::reset();
        pf::AssetsLibrary::reset();
        pf::Clock::setCurrent(previousClock_);
        itemtest::ItemStoreTest::TearDown();
    }
    /// An album of that many assets.
    static pf::AssetsGroupPtr album(const std::string& name, int count) {
        auto group = pf::AssetsLibrary::makeAlbum(name);
        for (int i = 0; i < count; ++i) group->addAsset(pf::AssetsLibrary::addSavedPhoto(pf::Data{1}));
        return group;
    }
    std::shared_ptr<VLMediaLibraryAlbums> show() {
        auto board = pf::Storyboard::storyboardWithName(kVLMediaLibraryStoryboardName);
        albums = std::dynamic_pointer_cast<VLMediaLibraryAlbums>(
            board->instantiateViewControllerWithIdentifier(kVLMediaLibraryAlbumsSceneIdentifier));
        EXPECT_TRUE(albums);
        nav = std::make_shared<pf::NavigationController>(albums);
        pf::UITestDriver::showRoot(nav);
        pf::UITestDriver::runUntilIdle();
        return albums;
    }
    static std::vector<std::string> titles(const std::vector<pf::AssetCollectionPtr>& collections) {
        std::vector<std::string> out;
        for (const auto& c : collections) out.push_back(c->localizedTitle());
        return out;
    }

    std::shared_ptr<AlbumsEnvironment> environment;
    std::shared_ptr<RecordingRoots> roots;
    std::shared_ptr<VLMediaLibraryAlbums> albums;
    std::shared_ptr<pf::NavigationController> nav;
    std::shared_ptr<pf::Clock> previousClock_;
};

TEST_F(MediaLibraryAlbumsTest, AFreshInstallSortsByTitleDescendingAndCountsOnlyWhenAskedTo) {
    album("Beach", 1);
    album("Alps", 3);
    album("Canyon", 2);
    pf::AssetCollection::makeSmartAlbum("Favorites", pf::AssetCollectionSubtypeSmartAlbumFavorites);
    pf::AssetCollection::makeSmartAlbum("Bursts");
    auto s = show();
    ASSERT_EQ(s->collectionsFetchResults.size(), 3u);
    EXPECT_EQ(s->collectionsLocalizedTitles, (std::vector<std::string>{"All Items", "Smart Albums", "Albums"}));
    EXPECT_EQ(titles(s->collectionsFetchResults[0]), std::vector<std::string>{"Camera Roll"});
    EXPECT_EQ(s->collectionView()->numberOfItemsInSection(0), 1) << "the whole library alone";
    EXPECT_EQ(titles(s->collectionsFetchResults[2]), (std::vector<std::string>{"Canyon", "Beach", "Alps"}));
    EXPECT_EQ(titles(s->collectionsFetchResults[1]), (std::vector<std::string>{"Favorites", "Camera Roll", "Bursts"}));
    EXPECT_EQ(roots->types, std::vector<long>{kVLMediaLibraryActiveControllerType});
    EXPECT_TRUE(roots->bar->small);
    EXPECT_EQ(s->displayProxy()->contentType(), kVLMediaLibraryAlbumsContentType);
    EXPECT_EQ(s->dataItems().size(), 1u + 3u + 3u);
    EXPECT_TRUE(s->isLocalContent());
    EXPECT_TRUE(s->deviceConnectionOK());
    EXPECT_TRUE(s->deviceScanningComplete());
    environment->ok = 2;
    environment->scanning = true;
    EXPECT_FALSE(s->deviceConnectionOK());
    EXPECT_FALSE(s->deviceScanningComplete());
    environment->ok = 1;
    environment->scanning = false;

    // The sort type set: by count in the stored direction, then by title ascending.
    pf::UserDefaults::standardUserDefaults()->setInteger(1, kVLMediaLibrarySortingAlbumsKey);
    album("Delta", 2);
    s->fetchAlbumsAscending(false);
    EXPECT_EQ(titles(s->collectionsFetchResults[2]), (std::vector<std::string>{"Alps", "Canyon", "Delta", "Beach"}));
    s->fetchAlbumsAscending(true);
    EXPECT_EQ(titles(s->collectionsFetchResults[2]), (std::vector<std::string>{"Beach", "Canyon", "Delta", "Alps"}));
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->boolForKey(kVLMediaLibrarySortingOrderAlbumsKey));
}

TEST_F(MediaLibraryAlbumsTest, TheFirstGenerationDriveOffersNoLongPress) {
    album("Alps", 1);
    for (const char* model : {"Other Drive", kVLMediaLibraryNoLongPressModel}) {
        environment->model = model;
        auto s = show();
        for (long section = 0; section < 3; ++section) {
            if (s->collectionView()->numberOfItemsInSection(section) == 0) continue;
            auto cell = s->cellForItemAtIndexPath(s->collectionView(), pf::IndexPath::indexPathForItem(0, section));
            EXPECT_EQ(cell->gestureRecognizers().size(),
                      std::string(model) == kVLMediaLibraryNoLongPressModel ? 0u : 1u)
                << model << " " << section;
        }
    }
}

TEST_F(MediaLibraryAlbumsTest, AThumbnailForACellThatMovedOnIsDropped) {
    pftest::TempDir pictures;
    pftest::makeSolidImage("300x200", "red", pictures.path() + "/a.jpg");
    ASSERT_EQ(pf::AssetsLibrary::seedFromFolder(pictures.path(), pf::AssetsLibrary::makeAlbum("Alps")).size(), 1u);
    auto s = show();
    pf::ImageManager::setAnswersLater(true);
    const auto path = pf::IndexPath::indexPathForItem(0, 2);
    auto cell =
        std::dynamic_pointer_cast<VLMediaLibraryThumbCell>(s->cellForItemAtIndexPath(s->collectionView(), path));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cellTitleLabel()->text(), "Alps");
    EXPECT_EQ(cell->imageView()->image(), s->defaultThumbnail) << "until the answer comes";
    // Reused for another index before the answer: the tag moved on.
    cell->setTag(cell->tag() + 1);
    pf::test::runUntilIdle();
    EXPECT_EQ(cell->imageView()->image(), s->defaultThumbnail);
    // Not reused: the answer is shown.
    cell = std::dynamic_pointer_cast<VLMediaLibraryThumbCell>(s->cellForItemAtIndexPath(s->collectionView(), path));
    pf::test::runUntilIdle();
    ASSERT_TRUE(cell->imageView()->image());
    EXPECT_NE(cell->imageView()->image(), s->defaultThumbnail);
    EXPECT_EQ(cell->imageView()->image()->size(), (pf::Size{150, 100})) << "100 x 100 aspect fill";
}

TEST_F(MediaLibraryAlbumsTest, ATapOpensTheAlbumOrTheWholeLibrary) {
    auto alps = album("Alps", 2);
    auto s = show();
    for (long section : {2L, 0L}) {
        s->didSelectItemAtIndexPath(s->collectionView(), pf::IndexPath::indexPathForItem(0, section));
        pf::UITestDriver::advance(1);
        auto details = std::dynamic_pointer_cast<VLMediaLibraryAlbumDetails>(nav->topViewController());
        ASSERT_TRUE(details) << section;
        if (section == 2) {
            ASSERT_TRUE(details->assetCollection);
            EXPECT_EQ(details->assetCollection->group(), alps);
            EXPECT_EQ(details->itemsForProxyDelegates.size(), 2u);
        } else {
            EXPECT_FALSE(details->assetCollection) << "the whole library";
        }
        nav->popViewControllerAnimated(false);
        pf::UITestDriver::advance(1);
    }
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 0u);
}

TEST_F(MediaLibraryAlbumsTest, InEditModeTapsAndLongPressesPickWholeAlbums) {
    auto alps = album("Alps", 2);
    album("Beach", 1);
    auto s = show();
    auto data = VLDataManager::sharedInstance();
    // Titles descending: Beach, then Alps.
    const auto alpsPath = pf::IndexPath::indexPathForItem(1, 2), beachPath = pf::IndexPath::indexPathForItem(0, 2);
    // A long press needs the device's service and starts the selection.
    environment->ok = 0;
    s->longPressOnItemAtIndexPath(alpsPath);
    EXPECT_EQ(data->localPlaylistsCount(), 0u);
    environment->ok = 1;
    s->longPressOnItemAtIndexPath(alpsPath);
    ASSERT_EQ(data->localPlaylistsCount(), 1u);
    auto entry = data->localPlaylists()[0];
    auto collection = std::dynamic_pointer_cast<pf::AssetCollection>(entry->asset());
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->group(), alps);
    EXPECT_EQ(roots->bar->hintCounts.back(), 1);
    EXPECT_EQ(roots->bar->layouts.back(), 1);

    roots->bar->state = 1;
    s->didSelectItemAtIndexPath(s->collectionView(), beachPath);
    EXPECT_EQ(data->localPlaylistsCount(), 2u);
    s->didSelectItemAtIndexPath(s->collectionView(), alpsPath);
    EXPECT_EQ(data->localPlaylistsCount(), 1u) << "a second tap drops it";
    s->didDeselectItemAtIndexPath(s->collectionView(), beachPath);
    EXPECT_EQ(data->localPlaylistsCount(), 0u);
    EXPECT_EQ(roots->bar->hintCounts.back(), 0);
    s->longPressOnItemAtIndexPath(alpsPath);
    EXPECT_EQ(data->localPlaylistsCount(), 0u) << "no long press while selecting";
}

TEST_F(MediaLibraryAlbumsTest, AccessNotDeterminedIsAskedOnceAndAnsweredNo) {
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::NotDetermined);
    EXPECT_FALSE(VLLocalContentHandler::isCameraRollAccesAllowed());
    EXPECT_EQ(pf::PhotoLibrary::authorizationRequests(), 1);
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Denied);
    EXPECT_FALSE(VLLocalContentHandler::isCameraRollAccesAllowed());
    EXPECT_EQ(pf::PhotoLibrary::authorizationRequests(), 1) << "a denial is not asked again";
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Authorized);
    EXPECT_TRUE(VLLocalContentHandler::isCameraRollAccesAllowed());
    auto root = VLLocalContentHandler::mediaLibraryModuleRootViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLMediaLibraryAlbums>(root)) << "the storyboard's album list";
    pf::test::runUntilIdle();
}

}  // namespace
