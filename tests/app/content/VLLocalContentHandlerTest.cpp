// The phone's own content: the local files with the "Media Library" folder
// at the root, a local folder's files, a photo-library album's assets read
// on the asset queue, the access question, an enumeration that fails, the
// albums with their thumbnails, and library assets and albums chosen for upload.

#include <gtest/gtest.h>

#include "app/content/PerformerTestSupport.h"
#include "app/content/VLContentItemServices.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Screen.h"

namespace performertest {
namespace {

class LocalContentHandlerTest : public PerformerTest {
protected:
    void SetUp() override {
        PerformerTest::SetUp();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pf::ImageManager::reset();
        handler = VLLocalContentHandler::create();
        handler->setContentType(8);
    }
    void TearDown() override {
        handler.reset();
        pf::AssetsLibrary::waitUntilIdle();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pf::ImageManager::reset();
        PerformerTest::TearDown();
    }
    void writeFile(const std::string& folder, const std::string& name, std::size_t size = 4) {
        auto files = pf::FileManager::defaultManager();
        files->createDirectoryAtPath(folder, true);
        ASSERT_TRUE(files->createFileAtPath(pf::stringByAppendingPathComponent(folder, name), pf::Data(size, 7)));
    }
    /// Opens the listing and waits for its one page.
    bool open(const VLBaseItemPtr& reference = nullptr) {
        handler->setReferenceItem(reference);
        titles.clear();
        total = 0;
        completions = 0;
        bool started =
            handler->fetchFirstPageWithCompletionBlock([this](const pf::Value& page, const pf::Value& all,
                                                              const pf::Value&, unsigned long t, const pf::ErrorPtr&) {
                ++completions;
                total = t;
                pageSize = page.count();
                titles.clear();
                if (const pf::Array* list = all.array()) {
                    for (const auto& v : *list) {
                        auto item = v.objectAs<VLBaseItem>();
                        auto folder = std::dynamic_pointer_cast<VLFolderItem>(item);
                        titles.push_back(folder ? folder->folderName().value_or("") : item->name().value_or("?"));
                        items.push_back(item);
                    }
                }
            });
        return started;
    }
    bool waitForPage() {
        return pf::test::runUntil(
            [&] {
                pf::AssetsLibrary::waitUntilIdle();
                return completions > 0;
            },
            10);
    }

    std::shared_ptr<VLLocalContentHandler> handler;
    std::vector<std::string> titles;
    std::vector<VLBaseItemPtr> items;
    unsigned long total = 0;
    std::size_t pageSize = 0;
    int completions = 0;
};

TEST_F(LocalContentHandlerTest, TheRootListsTheLocalFilesThenTheMediaLibrary) {
    const std::string base = VLLocalContentManager::basePath();
    writeFile(base, "b.pdf");
    writeFile(base, "a.mp4");
    writeFile(base, "c.txt");
    ASSERT_TRUE(open());
    EXPECT_EQ(completions, 1) << "complete at once";
    // The kinds' folders of the local store come first, then its files, then the library.
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(titles.end() - 4, titles.end()),
              (std::vector<std::string>{"a.mp4", "b.pdf", "c.txt", "Media Library"}));
    EXPECT_EQ(total, titles.size()) << "the whole listing is the first page";
    EXPECT_EQ(pageSize, titles.size());
    EXPECT_TRUE(items.back()->isLibraryAsset());
    EXPECT_EQ(items.back()->idx(), static_cast<long>(titles.size()) - 1);
    EXPECT_TRUE(alerttest::queuedTags().empty()) << "access allowed: no alert";
    EXPECT_FALSE(handler->isEnumerating());
}

TEST_F(LocalContentHandlerTest, DeniedAccessShowsItsAlertOnceAndStillListsTheRoot) {
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Denied);
    writeFile(VLLocalContentManager::basePath(), "a.mp4");
    ASSERT_TRUE(open());
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles.back(), "Media Library");
    EXPECT_EQ(titles[titles.size() - 2], "a.mp4");
    const unsigned long listed = total;
    EXPECT_EQ(alerttest::queuedTags(), (std::vector<long>{1066}));
    VLAlertManager::sharedManager()->discardAllAlerts();
    ASSERT_TRUE(open());
    EXPECT_EQ(total, listed);
    EXPECT_TRUE(alerttest::queuedTags().empty()) << "once only";

    // Undecided: the user is asked, the answer is not waited for.
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::NotDetermined);
    EXPECT_FALSE(VLLocalContentHandler::isCameraRollAccesAllowed());
    EXPECT_EQ(pf::PhotoLibrary::authorizationRequests(), 1);
    pf::test::runUntilIdle();
    EXPECT_TRUE(VLLocalContentHandler::isCameraRollAccesAllowed());
}

TEST_F(LocalContentHandlerTest, AnAlbumListsItsAssetsSortedAndAnEmptyLocalFolderNothing) {
    auto album = pf::AssetsLibrary::makeAlbum("Holiday");
    auto named = pf::AssetsLibrary::addSavedPhoto(pf::Data(30, 1), std::string("IMG_2.JPG"));
    auto unnamed = pf::AssetsLibrary::addSavedPhoto(pf::Data(10, 1));
    auto clip = pf::AssetsLibrary::addSavedPhoto(pf::Data(20, 1), std::string("MOV_1.MOV"));
    clip->setType(pf::kAssetTypeVideo);
    clip->setDuration(12.5);
    ASSERT_TRUE(album->addAsset(named));
    ASSERT_TRUE(album->addAsset(unnamed));
    ASSERT_TRUE(album->addAsset(clip));

    auto dictionary = VLLocalContentHandler::dictionaryForAsset(unnamed, "Holiday");
    EXPECT_EQ(dictionary["entity"].stringValue(), "VLPhotoItem");
    EXPECT_FALSE(dictionary.find("name")) << "an asset without a file name has none";
    EXPECT_EQ(dictionary["size"].integerValue(), 10);
    auto video = VLLocalContentHandler::dictionaryForAsset(clip, "Holiday");
    EXPECT_EQ(video["entity"].stringValue(), "VLVideoItem");
    EXPECT_EQ(video["title"].stringValue(), "MOV_1.MOV");
    EXPECT_FALSE(video.find("name"));
    EXPECT_DOUBLE_EQ(video["duration"].doubleValue(), 12.5);

    auto reference = VLFolderItem::folderWithName(std::string("Holiday"), std::string(), main());
    reference->setIsLibraryAsset(true);
    handler->setOrderCriteria(3);  // size, ascending
    ASSERT_TRUE(open(reference));
    EXPECT_TRUE(handler->isEnumerating());
    EXPECT_FALSE(handler->fetchPageWithRange(pf::Range(0, 210), 1, 3, std::nullopt, std::nullopt, reference, 0))
        << "a second fetch while the album is read";
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(total, 3u);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->size(), 10u);
    EXPECT_EQ(items[1]->size(), 20u);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLVideoItem>(items[1]));
    EXPECT_EQ(items[2]->containingFolderName(), "Holiday");
    EXPECT_TRUE(items[2]->isLibraryAsset());
    EXPECT_FALSE(handler->isEnumerating());

    // A local folder without files.
    const std::string empty = pf::stringByAppendingPathComponent(VLLocalContentManager::basePath(), "Empty");
    pf::FileManager::defaultManager()->createDirectoryAtPath(empty, true);
    items.clear();
    ASSERT_TRUE(open(VLFolderItem::folderWithName(std::string("Empty"), empty, main())));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(total, 0u);
    EXPECT_TRUE(items.empty());
}

TEST_F(LocalContentHandlerTest, AFailedEnumerationEndsAndTheNextFetchRuns) {
    pf::AssetsLibraryFaults faults;
    faults.enumerationFails = true;
    pf::AssetsLibrary::setFaults(faults);
    auto reference = VLFolderItem::folderWithName(std::string("Camera Roll"), std::string(), main());
    reference->setIsLibraryAsset(true);
    ASSERT_TRUE(open(reference));
    ASSERT_TRUE(waitForPage()) << "the failure still delivers";
    EXPECT_EQ(total, 0u);
    EXPECT_FALSE(handler->isEnumerating());

    pf::AssetsLibrary::setFaults({});
    pf::AssetsLibrary::addSavedPhoto(pf::Data(5, 1), std::string("IMG_1.JPG"));
    auto saved = pf::AssetsLibrary::savedPhotosGroup();
    reference->setFolderName(saved->name());
    ASSERT_TRUE(open(reference));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(total, 1u);
}

TEST_F(LocalContentHandlerTest, LocalFoldersSeedTheLibraryForUploads) {
    const std::string samples = pf::stringByAppendingPathComponent(VLLocalContentManager::basePath(), "Samples");
    writeFile(samples, "b.jpg", 3);
    writeFile(samples, "a.mov", 6);
    auto seeded = pf::AssetsLibrary::seedFromFolder(samples);
    ASSERT_EQ(seeded.size(), 2u);
    EXPECT_EQ(seeded[0]->type(), pf::kAssetTypeVideo);
    EXPECT_EQ(seeded[1]->type(), pf::kAssetTypePhoto);
    EXPECT_EQ(seeded[1]->defaultRepresentation()->size(), 3);
    EXPECT_TRUE(seeded[0]->date().has_value());
    EXPECT_EQ(pf::AssetsLibrary::savedPhotosGroup()->numberOfAssets(), 2u);
}

/// A photo of that many pixels, as the library holds it.
pf::AssetPtr savedPicture(long width, long height, const std::string& name) {
    auto png = pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(pf::Bitmap::create(width, height)));
    return pf::AssetsLibrary::addSavedPhoto(png.value_or(pf::Data()), name);
}

TEST_F(LocalContentHandlerTest, AlbumsListTheCameraRollThenUserAlbumsWithThumbnails) {
    pf::Screen::mainScreen()->setScale(2);
    auto first = savedPicture(300, 200, "IMG_1.PNG");
    savedPicture(10, 10, "IMG_2.PNG");
    auto trips = pf::AssetsLibrary::makeAlbum("Trips");
    pf::AssetsLibrary::makeAlbum("Nothing yet");
    auto clip = pf::AssetsLibrary::addSavedPhoto(pf::Data(8, 1), std::string("MOV_1.MOV"));
    clip->setType(pf::kAssetTypeVideo);
    ASSERT_TRUE(trips->addAsset(clip));

    const pf::Array albums = VLLocalContentHandler::getCameraRollAndUserAlbums();
    ASSERT_EQ(albums.size(), 2u) << "the empty album is left out";
    EXPECT_EQ(albums[0]["folderName"].stringValue(), "Camera Roll");
    EXPECT_EQ(albums[1]["folderName"].stringValue(), "Trips");
    for (const auto& album : albums) {
        EXPECT_EQ(album["entity"].stringValue(), "VLFolderItem");
        EXPECT_TRUE(album["isLibraryAsset"].boolValue());
    }
    // The first photo covers 78 x 78 points at scale 2, its shape kept.
    auto thumbnail = albums[0]["thumbImage"].objectAs<pf::Image>();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size().width * thumbnail->scale(), 234);
    EXPECT_EQ(thumbnail->size().height * thumbnail->scale(), 156);
    EXPECT_FALSE(albums[1].dictionary()->find("thumbImage")) << "a video without a thumbnail gives none";

    // The folders list as library folders; opening one lists its assets.
    VLContentConversion conversion = handler->conversionForDirection(0);
    auto folders =
        handler->convertFetchedItemsToPersistentModels(pf::Value(albums), 8, pf::Range(0, 2), conversion, main());
    ASSERT_EQ(folders.size(), 2u);
    ASSERT_TRUE(std::dynamic_pointer_cast<VLFolderItem>(folders[1]));
    EXPECT_TRUE(folders[1]->isLibraryAsset());
    ASSERT_TRUE(open(folders[1]));
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(total, 1u);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back()->title(), "MOV_1.MOV");

    // An image made later is not in the copy handed out, and arriving does no harm.
    pf::ImageManager::setAnswersLater(true);
    const long asked = pf::ImageManager::imageRequests();
    auto roll = pf::AssetCollection::fetchAssetCollectionsWithType(pf::AssetCollectionType::SmartAlbum,
                                                                   pf::AssetCollectionSubtypeSmartAlbumUserLibrary);
    ASSERT_EQ(roll.size(), 1u);
    auto late = VLLocalContentHandler::dictionaryDataForCollection(roll[0]);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->find("thumbImage"));
    pf::test::runUntilIdle();
    EXPECT_EQ(pf::ImageManager::imageRequests(), asked + 1);
    EXPECT_FALSE(VLLocalContentHandler::dictionaryDataForCollection(nullptr));
    (void)first;
}

TEST_F(LocalContentHandlerTest, LibraryAssetsAndWholeAlbumsGoToTheUploadFromTheSelection) {
    VLItemServicesProvider::setCurrent(std::make_shared<VLContentItemServices>(services_));
    auto photo = savedPicture(4, 4, "IMG_7.PNG");
    auto album = pf::AssetsLibrary::makeAlbum("Pets");
    ASSERT_TRUE(album->addAsset(photo));
    auto reference = VLFolderItem::folderWithName(std::string("Pets"), std::string(), main());
    reference->setIsLibraryAsset(true);
    ASSERT_TRUE(open(reference));
    ASSERT_TRUE(waitForPage());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->asset(), photo) << "the listed item keeps its library asset";
    ASSERT_TRUE(items[0]->assetURL());
    EXPECT_EQ(items[0]->assetURL()->absoluteString(), photo->assetURL()->absoluteString());

    auto collections = pf::AssetCollection::fetchAssetCollectionsWithType(pf::AssetCollectionType::Album,
                                                                          pf::AssetCollectionSubtypeAny);
    ASSERT_EQ(collections.size(), 1u);
    auto wholeAlbum = VLLocalContentHandler::selectableItemForCollection(collections[0], main());
    ASSERT_TRUE(wholeAlbum);
    EXPECT_EQ(wholeAlbum->folderName(), "Pets");
    EXPECT_TRUE(wholeAlbum->selected());
    auto mediaLibrary = VLFolderItem::folderWithName(std::string("Media Library"), std::string(), main());
    mediaLibrary->setIsLibraryAsset(true);

    auto screen = Screen::create(8);
    screen->select({items[0], mediaLibrary});
    VLDataManager::sharedInstance()->addLocalPlaylistItem(wholeAlbum);
    screen->performer->uploadSelectedItems();
    ASSERT_TRUE(pf::test::runUntil([&] { return services->count("upload ") == 1; }, 10));
    std::lock_guard lock(services->mutex);
    ASSERT_EQ(services->groups.size(), 1u) << "the library folder without an album sends nothing";
    EXPECT_EQ(services->groups[0], collections[0]);
    ASSERT_EQ(services->uploadedLists.size(), 1u);
    ASSERT_EQ(services->uploadedLists[0].size(), 1u);
    const pf::Value& sent = services->uploadedLists[0][0];
    EXPECT_EQ(sent["asset"].objectAs<pf::Asset>(), photo);
    EXPECT_EQ(sent["containingFolderName"].stringValue(), "Pets");
    VLItemServicesProvider::setCurrent(services_);
}

}  // namespace
}  // namespace performertest
