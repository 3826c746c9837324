// The photo library's view of the one in-memory library: the user-library
// album, assets sorted by creation date, and change details for observers.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/URL.h"
#include "platform/media/AssetRepresentation.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Screen.h"
#include "support/Fixtures.h"
#include "support/ImageFixtures.h"

namespace {

// Collects what each notification says about the result in kept. A change with no details still
// appends an empty optional, so the length of details is also the number of calls received.
class FetchObserver : public pf::PhotoLibraryChangeObserver {
public:
    pf::AssetFetchResultPtr kept;
    // Filled on whatever thread delivers the change and guarded by no lock, so a test reads it
    // only after AssetsLibrary::waitUntilIdle().
    std::vector<std::optional<pf::PhotoFetchResultChangeDetails>> details;
    // Once false it stays false, so a single delivery on another thread shows. It is also true
    // when nothing was delivered, so the number of details has to be checked before it means
    // anything.
    bool onLibraryThread = true;
    void photoLibraryDidChange(const pf::PhotoLibraryChange& change) override {
        onLibraryThread = onLibraryThread && pf::AssetsLibrary::isDeliveryThread();
        details.push_back(change.changeDetailsForFetchResult(kept));
    }
};

class PhotoLibraryFetchTest : public ::testing::Test {
protected:
    // Both libraries are reached through static calls and outlive the fixture object; the resets
    // here and in TearDown keep one test's assets out of the next one's counts.
    void SetUp() override {
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
    }
    void TearDown() override {
        // Work the test left queued finishes before the state beneath it is reset.
        pf::AssetsLibrary::waitUntilIdle();
        pf::PhotoLibrary::reset();
        pf::AssetsLibrary::reset();
    }
    // The three bytes are no image, which suits tests that look only at dates and identity. Equal
    // bytes still make separate assets: three calls give a count of 3.
    static pf::AssetPtr dated(double seconds) {
        return pf::AssetsLibrary::addSavedPhoto(pf::Data{1, 2, 3}, std::nullopt,
                                                pf::Date::dateWithTimeIntervalSince1970(seconds));
    }
    // Null unless exactly one album matches, so a duplicate user library fails a test just as a
    // missing one does.
    static pf::AssetCollectionPtr userLibrary() {
        auto found = pf::AssetCollection::fetchAssetCollectionsWithType(
            pf::AssetCollectionType::SmartAlbum, pf::AssetCollectionSubtypeSmartAlbumUserLibrary);
        return found.size() == 1 ? found.front() : nullptr;
    }
    static pf::AssetFetchOptions byCreation(bool ascending) {
        pf::AssetFetchOptions options;
        options.sortDescriptors = {{"creationDate", ascending}};
        return options;
    }
};

TEST_F(PhotoLibraryFetchTest, TheUserLibraryIsTheSavedPhotosAlbumSortedByCreationDate) {
    // Added in the order 300, 100, 200, so neither insertion order nor its reverse can pass for
    // the sorted one.
    auto late = dated(300), early = dated(100), middle = dated(200);
    auto collection = userLibrary();
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->localizedTitle(), "Camera Roll");
    auto assets = pf::AssetCollection::fetchAssetsInAssetCollection(collection, byCreation(true));
    ASSERT_EQ(assets->count(), 3u);
    EXPECT_EQ(assets->objectAtIndex(0), early);
    EXPECT_EQ(assets->objectAtIndex(1), middle);
    EXPECT_EQ(assets->objectAtIndex(2), late);
    // An index equal to the count gives a null asset instead of an error.
    EXPECT_FALSE(assets->objectAtIndex(3));
    EXPECT_FALSE(assets->objectAtIndex(0)->localIdentifier().empty());
    // The ending "/L0/001" has seven characters, so the first slash must stand at size - 7. In
    // "ab/L0/001", nine characters long, that is index 2; a further slash in the front part would
    // fail the check.
    EXPECT_EQ(assets->objectAtIndex(0)->localIdentifier().find('/'),
              assets->objectAtIndex(0)->localIdentifier().size() - 7)
        << "id/L0/001";
    EXPECT_EQ(assets->objectAtIndex(0)->mediaType(), pf::AssetMediaType::Image);
    // No user albums yet; no user library once taken away.
    EXPECT_TRUE(pf::AssetCollection::fetchAssetCollectionsWithType(pf::AssetCollectionType::Album,
                                                                   pf::AssetCollectionSubtypeAlbumRegular)
                    .empty());
    pf::AssetCollection::setUserLibraryAlbum(false);
    EXPECT_FALSE(userLibrary());
    // Without a title the album is there again but reads back an empty string, not "Camera Roll".
    pf::AssetCollection::setUserLibraryAlbum(true, std::nullopt);
    EXPECT_EQ(userLibrary()->localizedTitle(), "");
}

TEST_F(PhotoLibraryFetchTest, ObserversGetTheInsertedAssetsForTheResultTheyKept) {
    dated(100);
    auto observer = std::make_shared<FetchObserver>();
    // Fetched before the next asset is added, so the kept result holds one asset and the change
    // has something to differ from.
    observer->kept = pf::AssetCollection::fetchAssetsInAssetCollection(userLibrary(), byCreation(true));
    pf::PhotoLibrary::registerChangeObserver(observer);
    // The date 50 sorts before 100, so the new asset must come first in the result after the
    // change, not at its end.
    auto added = dated(50);
    // Details arrive on the library's delivery thread; reading them before this returns could find
    // none.
    pf::AssetsLibrary::waitUntilIdle();
    ASSERT_EQ(observer->details.size(), 1u);
    ASSERT_TRUE(observer->details[0]);
    EXPECT_TRUE(observer->onLibraryThread);
    ASSERT_EQ(observer->details[0]->insertedObjects.size(), 1u);
    EXPECT_EQ(observer->details[0]->insertedObjects[0], added);
    EXPECT_EQ(observer->details[0]->fetchResultAfterChanges->count(), 2u);
    EXPECT_EQ(observer->details[0]->fetchResultAfterChanges->firstObject(), added);
    // A result that already holds everything has no details; an unregistered observer hears nothing.
    observer->kept = observer->details[0]->fetchResultAfterChanges;
    pf::AssetsLibrary::makeAlbum("Trips");
    // Removal goes by the raw pointer, while registration took the shared one; the local variable
    // keeps the observer alive for the checks that follow.
    pf::PhotoLibrary::unregisterChangeObserver(observer.get());
    dated(10);
    pf::AssetsLibrary::waitUntilIdle();
    EXPECT_EQ(observer->details.size(), 1u);
}

}  // namespace

namespace {

/// A JPEG of the size, turned by an EXIF orientation when one is given.
pf::Data photoJPEG(long width, long height, int orientation = 1) {
    auto bitmap = pf::Bitmap::create(width, height);
    // The picture is split at half its width into two colours: 64 pixels wide, columns 0 to 31 get
    // the first and 32 to 63 the second.
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) bitmap->row(y)[x] = x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    auto jpeg = pf::ImageJPEGRepresentation(*pf::Image::imageWithBitmap(bitmap), 0.9);
    EXPECT_TRUE(jpeg);
    // Orientation 1 is EXIF for upright, so no tag is needed. A failed encoding has already been
    // reported by the check above and gives empty data here.
    if (!jpeg || orientation == 1) return jpeg.value_or(pf::Data{});
    pftest::TempDir dir;
    const std::string path = dir.path() + "/p.jpg";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the EXIF step opens it by path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
    pftest::insertJPEGExif(path, orientation);
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole rewritten file is read.
    return pf::Data(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(PhotoLibraryFetchTest, AssetsAreFoundByTheirLibraryURLsWithTheirSeenPixelSize) {
    auto wide = pf::AssetsLibrary::addSavedPhoto(photoJPEG(64, 32));
    // Stored 64 x 32 like the other photo, but orientation 6 is a quarter turn, so its size must
    // read 32 x 64.
    auto turned = pf::AssetsLibrary::addSavedPhoto(photoJPEG(64, 32, 6));
    auto notAPicture = dated(50);
    const auto nowhere = pf::URL::URLWithString("assets-library://asset/asset.JPG?id=none&ext=JPG");
    // Four URLs go in and three assets come out, in the order asked: the unknown id is skipped
    // without leaving a gap, and the asset that is no picture is still found.
    auto found = pf::PhotoLibrary::fetchAssetsWithALAssetURLs(
        {turned->assetURL(), nowhere, wide->assetURL(), notAPicture->assetURL()});
    ASSERT_EQ(found->count(), 3u);
    EXPECT_EQ(found->objectAtIndex(0), turned);
    EXPECT_EQ(found->objectAtIndex(1), wide);
    EXPECT_EQ(found->objectAtIndex(0)->pixelWidth(), 32) << "seen turned by its orientation";
    EXPECT_EQ(found->objectAtIndex(0)->pixelHeight(), 64);
    EXPECT_EQ(found->objectAtIndex(1)->pixelWidth(), 64);
    EXPECT_EQ(found->objectAtIndex(2)->pixelWidth(), 0) << "bytes without an image header";
}

TEST_F(PhotoLibraryFetchTest, AFullScreenImageIsUprightAndNoLargerThanTheScreen) {
    const pf::Rect screen = pf::Screen::mainScreen()->nativeBounds();
    const long longest = static_cast<long>(std::max(screen.width(), screen.height()));
    // With a longest screen side of 1000 this is stored 2000 x 1000, seen 1000 x 2000, and halved
    // to 500 x 1000.
    auto big = pf::AssetsLibrary::addSavedPhoto(photoJPEG(longest * 2, longest, 6));
    auto image = big->defaultRepresentation()->fullScreenImage();
    ASSERT_NE(image, nullptr);
    // Stored 2L x L on its side: seen L x 2L, scaled to fit the screen's longest side.
    EXPECT_EQ(image->size(), (pf::Size{longest / 2.0, static_cast<double>(longest)}));

    auto small = pf::AssetsLibrary::addSavedPhoto(photoJPEG(40, 30));
    auto same = small->defaultRepresentation()->fullScreenImage();
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->size(), (pf::Size{40, 30})) << "never enlarged";
    // Bytes that cannot be decoded still have a representation; only its image is null.
    EXPECT_EQ(dated(1)->defaultRepresentation()->fullScreenImage(), nullptr);
}

namespace {

TEST_F(PhotoLibraryFetchTest, APredicateOnTheCreationDateKeepsOnlyLaterAssetsAndUndatedOnesNever) {
    auto first = dated(100);
    auto later = dated(300), middle = dated(200);
    pf::AssetsLibrary::addSavedPhoto(pf::Data{9}, std::nullopt, std::nullopt);
    auto options = byCreation(true);
    // The bound is exclusive: the asset dated exactly 100 is left out, and 200 and 300 stay.
    options.createdAfter = pf::Date::dateWithTimeIntervalSince1970(100);
    auto result = pf::AssetCollection::fetchAssetsInAssetCollection(userLibrary(), options);
    ASSERT_EQ(result->count(), 2u);
    EXPECT_EQ(result->objectAtIndex(0), middle);
    EXPECT_EQ(result->objectAtIndex(1), later);
    // The whole library and a fetch by identifiers keep to the same predicate.
    auto whole = pf::AssetCollection::fetchAssetsWithOptions(options);
    ASSERT_EQ(whole->count(), 2u);
    EXPECT_EQ(whole->objectAtIndex(0), middle);
    // Both identifiers exist in the library, so the one missing from the result was dropped by its
    // date.
    EXPECT_EQ(
        pf::PhotoLibrary::fetchAssetsWithLocalIdentifiers({later->localIdentifier(), first->localIdentifier()}, options)
            ->assets(),
        std::vector<pf::AssetPtr>{later});
    // A refetch after a change keeps the predicate.
    auto newer = dated(400);
    // Of the two additions 400 passes the predicate and 50 does not, so the refetch grows from two
    // assets to three: 200, 300, 400.
    dated(50);
    auto again = result->refetched();
    ASSERT_EQ(again->count(), 3u);
    EXPECT_EQ(again->objectAtIndex(2), newer);
}

TEST_F(PhotoLibraryFetchTest, ADeleteRequestRemovesTheAssetsOnlyWhenTheUserAgrees) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        // SetUp runs once for the whole test, not for each pass. Without these resets the second
        // pass would count the assets of the first.
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        auto a = dated(100), b = dated(200);
        pf::PhotoLibrary::setDeleteRequestAnswer(agree);
        auto found = pf::PhotoLibrary::fetchAssetsWithLocalIdentifiers({a->localIdentifier()});
        ASSERT_EQ(found->count(), 1u);
        // The answer may come on another thread, so the mutex guards it and the condition variable
        // wakes the test.
        std::mutex m;
        std::condition_variable cv;
        std::optional<bool> answered;
        pf::PhotoLibrary::performChangesDeletingAssets(found->assets(), [&](bool success, const pf::ErrorPtr&) {
            // Notifying under the lock matters: the waiting test cannot go on, and so cannot
            // destroy cv, until this handler has let go of the mutex.
            std::lock_guard lock(m);
            answered = success;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        // The predicate covers an answer given before the wait began as well as spurious wakes.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return answered.has_value(); }));
        EXPECT_EQ(*answered, agree);
        EXPECT_EQ(pf::AssetsLibrary::savedPhotosGroup()->numberOfAssets(), agree ? 1u : 2u);
        // A refused request is counted as well as a granted one.
        EXPECT_EQ(pf::PhotoLibrary::deleteRequests(), 1);
        EXPECT_EQ(pf::AssetsLibrary::savedPhotosGroup()->assets().back(), b);
    }
}

TEST_F(PhotoLibraryFetchTest, ImageDataComesWithItsFileButNotForVideosOrAssetsOnlyInTheCloud) {
    pftest::TempDir folder;
    pftest::makeSolidImage("20x10", "red", folder.file("a.jpg"));
    { std::ofstream(folder.file("b.mov")) << "not much of a movie"; }
    // The assets come back with a.jpg first and b.mov second; b.mov counts as a video although it
    // holds only text.
    auto seeded = pf::AssetsLibrary::seedFromFolder(folder.path());
    ASSERT_EQ(seeded.size(), 2u);
    auto photo = seeded[0];
    auto video = seeded[1];
    const auto dataOf = [](const pf::AssetPtr& asset, pf::Dictionary* info) {
        std::optional<pf::Data> out;
        pf::ImageRequestOptions options;
        // A synchronous request calls its handler before it returns, so out is filled by the time
        // it is handed back. An empty result means that no data was given.
        options.synchronous = true;
        pf::ImageManager::defaultManager()->requestImageDataForAsset(
            asset, options,
            [&](const std::optional<pf::Data>& data, const std::string&, long, const pf::Dictionary& i) {
                out = data;
                *info = i;
            });
        return out;
    };
    pf::Dictionary info;
    auto data = dataOf(photo, &info);
    ASSERT_TRUE(data);
    // The same length as the file: the data is not a picture encoded anew at another size.
    EXPECT_EQ(data->size(), std::filesystem::file_size(folder.file("a.jpg")));
    auto url = info[pf::kImageFileURLKey].objectAs<pf::URL>();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), folder.file("a.jpg"));
    EXPECT_FALSE(dataOf(video, &info));
    // This is the same asset as photo. Its file is still on disk, yet the request now gives no
    // data and says in info that the result is in the cloud.
    seeded[0]->setCloudOnly(true);
    EXPECT_FALSE(dataOf(photo, &info));
    EXPECT_TRUE(info[pf::kImageResultIsInCloudKey].boolValue());
    // The same file gives the same identifier in every seeding.
    const std::string id = photo->localIdentifier();
    pf::AssetsLibrary::reset();
    EXPECT_EQ(pf::AssetsLibrary::seedFromFolder(folder.path())[0]->localIdentifier(), id);
}

}  // namespace
