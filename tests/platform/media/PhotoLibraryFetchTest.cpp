// The photo library's view of the one in-memory library: the user-library
// album, assets sorted by creation date, and change details for observers.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"

namespace {

class FetchObserver : public pf::PhotoLibraryChangeObserver {
public:
    pf::PhotoAssetFetchResultPtr kept;
    std::vector<std::optional<pf::PhotoFetchResultChangeDetails>> details;
    bool onLibraryThread = true;
    void photoLibraryDidChange(const pf::PhotoLibraryChange& change) override {
        onLibraryThread = onLibraryThread && pf::AssetsLibrary::isDeliveryThread();
        details.push_back(change.changeDetailsForFetchResult(kept));
    }
};

class PhotoLibraryFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
    }
    void TearDown() override {
        pf::AssetsLibrary::waitUntilIdle();
        pf::PhotoLibrary::reset();
        pf::AssetsLibrary::reset();
    }
    static pf::AssetPtr dated(double seconds) {
        return pf::AssetsLibrary::addSavedPhoto(pf::Data{1, 2, 3}, std::nullopt,
                                                pf::Date::dateWithTimeIntervalSince1970(seconds));
    }
    static pf::PhotoAssetCollectionPtr userLibrary() {
        auto found = pf::PhotoLibrary::fetchAssetCollections(pf::kPhotoAssetCollectionTypeSmartAlbum,
                                                             pf::kPhotoAssetCollectionSubtypeSmartAlbumUserLibrary,
                                                             nullptr);
        return found->count() == 1 ? found->firstObject() : nullptr;
    }
};

TEST_F(PhotoLibraryFetchTest, TheUserLibraryIsTheSavedPhotosAlbumSortedByCreationDate) {
    auto late = dated(300), early = dated(100), middle = dated(200);
    auto collection = userLibrary();
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->localizedTitle(), "Camera Roll");
    pf::PhotoFetchOptions options{"creationDate", true};
    auto assets = pf::PhotoLibrary::fetchAssetsInAssetCollection(collection, &options);
    ASSERT_EQ(assets->count(), 3u);
    EXPECT_EQ(assets->objectAtIndex(0)->asset(), early);
    EXPECT_EQ(assets->objectAtIndex(1)->asset(), middle);
    EXPECT_EQ(assets->objectAtIndex(2)->asset(), late);
    EXPECT_FALSE(assets->objectAtIndex(3));
    EXPECT_FALSE(assets->objectAtIndex(0)->localIdentifier().empty());
    EXPECT_EQ(assets->objectAtIndex(0)->mediaType(), pf::PhotoAssetMediaType::Image);
    // Other kinds of album are not there; nor is the user library once taken away.
    EXPECT_EQ(pf::PhotoLibrary::fetchAssetCollections(1, 2, nullptr)->count(), 0u);
    pf::PhotoLibrary::setUserLibraryAlbum(false);
    EXPECT_FALSE(userLibrary());
    pf::PhotoLibrary::setUserLibraryAlbum(true, std::nullopt);
    EXPECT_FALSE(userLibrary()->localizedTitle());
}

TEST_F(PhotoLibraryFetchTest, ObserversGetTheInsertedAssetsForTheResultTheyKept) {
    dated(100);
    auto observer = std::make_shared<FetchObserver>();
    pf::PhotoFetchOptions options{"creationDate", true};
    observer->kept = pf::PhotoLibrary::fetchAssetsInAssetCollection(userLibrary(), &options);
    pf::PhotoLibrary::registerChangeObserver(observer);
    auto added = dated(50);
    pf::AssetsLibrary::waitUntilIdle();
    ASSERT_EQ(observer->details.size(), 1u);
    ASSERT_TRUE(observer->details[0]);
    EXPECT_TRUE(observer->onLibraryThread);
    ASSERT_EQ(observer->details[0]->insertedObjects.size(), 1u);
    EXPECT_EQ(observer->details[0]->insertedObjects[0]->asset(), added);
    EXPECT_EQ(observer->details[0]->fetchResultAfterChanges->count(), 2u);
    EXPECT_EQ(observer->details[0]->fetchResultAfterChanges->firstObject()->asset(), added);
    // A result that already holds everything has no details; an unregistered observer hears nothing.
    observer->kept = observer->details[0]->fetchResultAfterChanges;
    pf::AssetsLibrary::makeAlbum("Trips");
    pf::PhotoLibrary::unregisterChangeObserver(observer.get());
    dated(10);
    pf::AssetsLibrary::waitUntilIdle();
    EXPECT_EQ(observer->details.size(), 1u);
}

}  // namespace
