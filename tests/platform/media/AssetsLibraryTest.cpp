/*
 * Exercises the asset library's asynchronous writes, lookups and group enumeration, then its
 * switchable faults. Objects from create() work on one static store, which the fixture resets
 * around each test. Results of these requests arrive in callbacks on a delivery thread, so the
 * tests call waitUntilIdle() before they read what a callback captured.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Bitmap.h"

namespace {

using pf::AssetsLibrary;

class AssetsLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { AssetsLibrary::reset(); }
    void TearDown() override { AssetsLibrary::reset(); }

    static pf::ImagePtr smallImage() {
        auto bitmap = pf::Bitmap::create(8, 6);
        bitmap->setOpaque(true);
        for (long y = 0; y < 6; ++y)
            for (long x = 0; x < 8; ++x) bitmap->row(y)[x] = 0xFF00FF00u;
        return pf::Image::imageWithBitmap(bitmap);
    }
};

TEST_F(AssetsLibraryTest, WritesOnTheDeliveryThreadAndAnotherLibrarySeesIt) {
    auto library = AssetsLibrary::create();
    pf::URLPtr written;
    bool onDelivery = false;
    library->writeImageToSavedPhotosAlbum(smallImage(), pf::ImageOrientation::Right,
                                          [&](const pf::URLPtr& url, const pf::ErrorPtr& error) {
                                              EXPECT_FALSE(error);
                                              written = url;
                                              // The thread has to be asked about inside the
                                              // callback; after the wait, the answer would concern
                                              // the test's own thread.
                                              onDelivery = AssetsLibrary::isDeliveryThread();
                                          });
    AssetsLibrary::waitUntilIdle();
    ASSERT_TRUE(written);
    EXPECT_TRUE(onDelivery);
    EXPECT_EQ(written->scheme(), "assets-library");
    EXPECT_EQ(AssetsLibrary::savedPhotosGroup()->numberOfAssets(), 1u);

    pf::AssetPtr found;
    // This library object is a temporary that may be gone before the answer comes, so the request
    // must not depend on it. Finding the asset through a second object also shows that the store
    // is shared.
    AssetsLibrary::create()->assetForURL(
        written, [&](const pf::AssetPtr& asset) { found = asset; }, nullptr);
    AssetsLibrary::waitUntilIdle();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->orientation(), pf::ImageOrientation::Right);
    EXPECT_GT(found->defaultRepresentation()->size(), 0);
}

TEST_F(AssetsLibraryTest, EnumeratesGroupsThenNoneAndHonoursFaults) {
    AssetsLibrary::makeAlbum("Trips");
    AssetsLibrary::makeAlbum("Family");
    auto library = AssetsLibrary::create();
    std::vector<std::string> names;
    int ends = 0;
    library->enumerateGroupsWithTypes(
        pf::AssetsGroupAlbum,
        [&](const pf::AssetsGroupPtr& group, bool*) { group ? names.push_back(group->name()) : void(++ends); },
        [](const pf::ErrorPtr&) { ADD_FAILURE(); });
    AssetsLibrary::waitUntilIdle();
    EXPECT_EQ(names, (std::vector<std::string>{"Trips", "Family"}));
    EXPECT_EQ(ends, 1);

    pf::AssetsLibraryFaults faults;
    faults.enumerationFails = true;
    faults.writeFails = true;
    // The next two addAsset() calls fail and later ones work again, as the three tries below show.
    faults.failingAdds = 2;
    AssetsLibrary::setFaults(faults);
    pf::ErrorPtr enumerationError, writeError;
    library->enumerateGroupsWithTypes(
        pf::AssetsGroupAlbum, [](const pf::AssetsGroupPtr&, bool*) { ADD_FAILURE(); },
        [&](const pf::ErrorPtr& error) { enumerationError = error; });
    library->writeImageToSavedPhotosAlbum(smallImage(), pf::ImageOrientation::Up,
                                          [&](const pf::URLPtr& url, const pf::ErrorPtr& error) {
                                              EXPECT_FALSE(url);
                                              writeError = error;
                                          });
    AssetsLibrary::waitUntilIdle();
    // Both errors must exist before code() is read through the pointer.
    ASSERT_TRUE(enumerationError && writeError);
    EXPECT_EQ(writeError->code(), pf::AssetsLibraryWriteFailedError);

    auto album = AssetsLibrary::makeAlbum("Mine");
    auto asset = AssetsLibrary::addSavedPhoto(pf::Data(10, 'x'));
    EXPECT_FALSE(album->addAsset(asset));
    EXPECT_FALSE(album->addAsset(asset));
    EXPECT_TRUE(album->addAsset(asset));
    EXPECT_EQ(album->numberOfAssets(), 1u);
    // Failed tries count too: two refusals and one success make 3.
    EXPECT_EQ(AssetsLibrary::addAttempts(), 3);
    // The planned failures are used up by now, so this refusal comes from the saved photos group
    // itself.
    EXPECT_FALSE(AssetsLibrary::savedPhotosGroup()->addAsset(asset));
}

}  // namespace
