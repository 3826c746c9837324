// The library's albums as collections (by type and subtype, sorted assets)
// and the image manager's sizes, fallbacks and delivery.

#include <gtest/gtest.h>

#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/ImageManager.h"
#include "platform/ui/Bitmap.h"

namespace {

using pf::AssetCollection;
using pf::AssetCollectionType;
using pf::AssetsLibrary;

// The library and the image manager keep static state, so both are reset before and after each
// test; albums or settings would otherwise leak into the next one.
class AssetCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetsLibrary::reset();
        pf::ImageManager::reset();
    }
    void TearDown() override {
        // Queued answers run before the resets, while the state they refer to is still in place.
        pf::test::runUntilIdle();
        AssetsLibrary::reset();
        pf::ImageManager::reset();
    }
    // Encodes a blank bitmap as real PNG bytes and saves it, so the image manager has something to
    // decode. If encoding fails, the asset gets empty data.
    static pf::AssetPtr picture(long width, long height) {
        auto png = pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(pf::Bitmap::create(width, height)));
        return AssetsLibrary::addSavedPhoto(png.value_or(pf::Data()), std::string("p.png"));
    }
    // Keeps the order of the fetch, so comparing titles checks the order of the collections too.
    static std::vector<std::string> titles(const std::vector<pf::AssetCollectionPtr>& collections) {
        std::vector<std::string> out;
        for (const auto& c : collections) out.push_back(c->localizedTitle());
        return out;
    }
};

TEST_F(AssetCollectionTest, CollectionsByTypeAndSubtypeFollowTheLibrary) {
    AssetsLibrary::makeAlbum("Trips");
    AssetsLibrary::makeAlbum("Pets");
    // The subtype filters differently for each type. The user library subtype asked of ordinary
    // albums still lists them, while the regular subtype asked of smart albums gives nothing. The
    // unmatched subtype 100 also gives an empty list.
    const struct {
        AssetCollectionType type;
        long subtype;
        std::vector<std::string> titles;
    } cases[] = {
        {AssetCollectionType::SmartAlbum, pf::AssetCollectionSubtypeSmartAlbumUserLibrary, {"Camera Roll"}},
        {AssetCollectionType::SmartAlbum, pf::AssetCollectionSubtypeAny, {"Camera Roll"}},
        {AssetCollectionType::SmartAlbum, pf::AssetCollectionSubtypeAlbumRegular, {}},
        {AssetCollectionType::Album, pf::AssetCollectionSubtypeSmartAlbumUserLibrary, {"Trips", "Pets"}},
        {AssetCollectionType::Album, pf::AssetCollectionSubtypeAlbumRegular, {"Trips", "Pets"}},
        {AssetCollectionType::Album, 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<long>(c.type)) + "/" + std::to_string(c.subtype));
        EXPECT_EQ(titles(AssetCollection::fetchAssetCollectionsWithType(c.type, c.subtype)), c.titles);
    }
    auto roll = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum,
                                                               pf::AssetCollectionSubtypeSmartAlbumUserLibrary);
    ASSERT_EQ(roll.size(), 1u);
    EXPECT_EQ(roll[0]->assetCollectionSubtype(), pf::AssetCollectionSubtypeSmartAlbumUserLibrary);
    // A later fetch gives an equal collection that sees what was added since.
    EXPECT_EQ(roll[0]->estimatedAssetCount(), 0u);
    // roll was fetched before this picture, yet its count goes from 0 to 1 below: a collection
    // reads the library when asked and is no snapshot.
    picture(2, 2);
    auto again =
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, pf::AssetCollectionSubtypeAny);
    EXPECT_TRUE(again[0]->isEqual(*roll[0]));
    // Equal collections need equal hashes, or two fetches of one album would count as two entries
    // in a hashed set.
    EXPECT_EQ(again[0]->hash(), roll[0]->hash());
    EXPECT_EQ(roll[0]->estimatedAssetCount(), 1u);
    auto albums =
        AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, pf::AssetCollectionSubtypeAny);
    EXPECT_FALSE(albums[0]->isEqual(*albums[1]));
}

TEST_F(AssetCollectionTest, AssetsComeInAlbumOrderOrByCreationDate) {
    auto late = picture(2, 2);
    late->setDate(pf::Date(200));
    // Left without a date on purpose: it sorts as earlier than any dated asset, so it comes first
    // ascending and last descending. Adding late, undated, early also makes album order differ
    // from both sorted orders.
    auto undated = picture(2, 2);
    auto early = picture(2, 2);
    early->setDate(pf::Date(100));
    auto roll = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum,
                                                               pf::AssetCollectionSubtypeAny)[0];
    EXPECT_EQ(AssetCollection::fetchAssetsInAssetCollection(roll)->assets(),
              (std::vector<pf::AssetPtr>{late, undated, early}));
    pf::AssetFetchOptions ascending;
    // The flag beside the key is true for ascending.
    ascending.sortDescriptors = {{"creationDate", true}};
    EXPECT_EQ(AssetCollection::fetchAssetsInAssetCollection(roll, ascending)->assets(),
              (std::vector<pf::AssetPtr>{undated, early, late}));
    pf::AssetFetchOptions descending;
    descending.sortDescriptors = {{"creationDate", false}};
    auto result = AssetCollection::fetchAssetsInAssetCollection(roll, descending);
    EXPECT_EQ(result->assets(), (std::vector<pf::AssetPtr>{late, early, undated}));
    EXPECT_EQ(result->firstObject(), late);
    // Three assets have indexes 0 to 2, so index 3 is one past the end and gives null.
    EXPECT_EQ(result->objectAtIndex(3), nullptr);

    auto empty = AssetCollection::fetchAssetsInAssetCollection(
        std::make_shared<AssetCollection>(AssetsLibrary::makeAlbum("None")));
    EXPECT_EQ(empty->count(), 0u);
    EXPECT_EQ(empty->firstObject(), nullptr);
    // A null collection gives an empty result object, so count() can be called without a check.
    EXPECT_EQ(AssetCollection::fetchAssetsInAssetCollection(nullptr)->count(), 0u);
}

TEST_F(AssetCollectionTest, TheImageManagerScalesDownToFitOrCoverAndFallsBackToTheThumbnail) {
    auto wide = picture(400, 200);
    auto tiny = picture(40, 20);
    // Sixteen equal bytes do not decode as an image. The video below has the same bytes, so its
    // picture can come only from the thumbnail set on it.
    auto garbage = AssetsLibrary::addSavedPhoto(pf::Data(16, 3));
    auto video = AssetsLibrary::addSavedPhoto(pf::Data(16, 3));
    video->setType(pf::kAssetTypeVideo);
    video->setAspectRatioThumbnail(pf::Image::create(pf::Size{12, 9}));
    using Mode = pf::ImageContentMode;
    using Resize = pf::ImageRequestResizeMode;
    // The target is 78 by 78. For the 400 by 200 picture the ratios are 78/400 = 0.195 and 78/200
    // = 0.39: filling takes the larger and gives 156 by 78, fitting takes the smaller and gives 78
    // by 39. For the 40 by 20 picture filling would need 3.9, but the factor stops at 1.
    // Resize::None ignores the target.
    const struct {
        const char* name;
        pf::AssetPtr asset;
        Mode mode;
        Resize resize;
        double width, height;  // 0: no image
    } cases[] = {
        {"fill", wide, Mode::AspectFill, Resize::Exact, 156, 78},
        {"fit", wide, Mode::AspectFit, Resize::Exact, 78, 39},
        {"own size", wide, Mode::AspectFill, Resize::None, 400, 200},
        {"never enlarged", tiny, Mode::AspectFill, Resize::Exact, 40, 20},
        {"no image in the bytes", garbage, Mode::AspectFill, Resize::Exact, 0, 0},
        {"video thumbnail", video, Mode::AspectFill, Resize::Exact, 12, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback captures these locals by reference, so it has to run before this iteration
        // ends; the assertion on answered checks that.
        bool answered = false;
        pf::ImagePtr image;
        pf::ImageRequestOptions options;
        options.resizeMode = c.resize;
        pf::ImageManager::defaultManager()->requestImageForAsset(c.asset, pf::Size{78, 78}, c.mode, options,
                                                                 [&](const pf::ImagePtr& i, const pf::Dictionary&) {
                                                                     answered = true;
                                                                     image = i;
                                                                 });
        ASSERT_TRUE(answered) << "before returning";
        // Even without an image the callback must run, with a null image, so a caller is not left
        // waiting. There is no size to check then.
        if (c.width == 0) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        // Size times scale gives pixels, so the expected numbers hold whatever scale the image
        // carries.
        EXPECT_EQ(image->size().width * image->scale(), c.width);
        EXPECT_EQ(image->size().height * image->scale(), c.height);
    }
}

TEST_F(AssetCollectionTest, AnswersLaterComeOnTheMainQueueButSynchronousRequestsNever) {
    auto asset = picture(8, 8);
    // From here on, ordinary requests are answered when the main loop runs, not inside the call.
    pf::ImageManager::setAnswersLater(true);
    int answers = 0;
    auto count = [&](const pf::ImagePtr& image, const pf::Dictionary&) {
        EXPECT_TRUE(image);
        ++answers;
    };
    auto manager = pf::ImageManager::defaultManager();
    const long first = manager->requestImageForAsset(asset, pf::Size{4, 4}, pf::ImageContentMode::AspectFit, {}, count);
    // Still 0 right after the call shows that the answer was queued.
    EXPECT_EQ(answers, 0);
    pf::ImageRequestOptions synchronous;
    synchronous.synchronous = true;
    const long second =
        manager->requestImageForAsset(asset, pf::Size{4, 4}, pf::ImageContentMode::AspectFit, synchronous, count);
    // The synchronous request overtakes the earlier one: it has answered on return, while the
    // first still waits for the loop.
    EXPECT_EQ(answers, 1);
    EXPECT_NE(first, second);
    pf::test::runUntilIdle();
    EXPECT_EQ(answers, 2);
    // Counts requests of both kinds, queued and synchronous.
    EXPECT_EQ(pf::ImageManager::imageRequests(), 2);
}

}  // namespace
