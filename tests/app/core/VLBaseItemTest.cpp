/*
 * Pins down the rules an item applies when it is built from a dictionary, changed, written back to
 * a dictionary or looked up in the store. Items are created in a managed object context, mostly
 * the main one, and creation already has effects: it settles the content type, reports uploads and
 * maps thumbnails. Several tests therefore build an item and look only at what the recording
 * services noted. Others set a value that the rule could not produce itself, so that an unchanged
 * field can be told from a rewritten one.
 */
#include "app/core/VLBaseItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/FetchRequest.h"

namespace {

using itemtest::json;

class BaseItemTest : public itemtest::ItemStoreTest {};

// The expected columns show the rule: 8 and 63 are kept for both classes, while 68, 0, 99, a
// negative number and the string "8" fall back to the class's own code, 1 for a video and 0 for
// the base item.
TEST_F(BaseItemTest, ContentTypeRuleGivesKindsTheirCodeAndKeepsValidStoredCodes) {
    EXPECT_EQ(VLVideoItem::videoItem(main())->itemContentType(), 1);
    EXPECT_EQ(VLBaseItem::baseItem(main())->itemContentType(), 0);
    struct Case {
        const char* dictionary;
        long video;
        long base;
    };
    for (const auto& c : std::vector<Case>{{R"({"contentType":8})", 8, 8},
                                           {R"({"contentType":63})", 63, 63},
                                           {R"({"contentType":68})", 1, 0},
                                           {R"({"contentType":0})", 1, 0},
                                           {R"({"contentType":99})", 1, 0},
                                           {R"({"contentType":-3})", 1, 0},
                                           {R"({"contentType":"8"})", 1, 0}}) {
        auto video = VLVideoItem::itemWithDictionary(json(c.dictionary), main());
        auto base = VLBaseItem::itemWithDictionary(json(c.dictionary), main());
        EXPECT_EQ(video->itemContentType(), c.video) << c.dictionary;
        // For a video, contentType stays 1 even when the stored code is 8 or 63; for the base item
        // it follows the stored code.
        EXPECT_EQ(video->contentType(), 1u);
        EXPECT_EQ(base->itemContentType(), c.base) << c.dictionary;
        EXPECT_EQ(base->contentType(), static_cast<unsigned long>(c.base));
    }
    // A negative code stored by other means is replaced on the next set-up.
    auto video = VLVideoItem::videoItem(main());
    video->setItemContentType(-1);
    video->defaultSetup();
    EXPECT_EQ(video->itemContentType(), 1);
    // This kind also answers with its own type, 0, although the dictionary holds the valid code 8.
    auto other = VLOtherItem::itemWithDictionary(json(R"({"contentType":8})"), main());
    EXPECT_EQ(other->contentType(), 0u);
}

TEST_F(BaseItemTest, UniqueIdentifierIsComputedOnceFromTheUrlElseTheTitle) {
    auto item = VLBaseItem::itemWithDictionary(json(R"({"title":"T","url":"/a/b.mp4"})"), main());
    // This first read fixes the identifier, which is why the changed URL below has no influence on
    // it.
    EXPECT_EQ(item->uniqueIdentifier(), "/a/b.mp4");
    item->setUrl("/elsewhere.mp4");
    EXPECT_EQ(item->uniqueIdentifier(), "/a/b.mp4");

    auto untitled = VLBaseItem::itemWithDictionary(json(R"({"title":"T","url":"/a/b.mp4"})"), main());
    // The URL is removed before the identifier is first read; a read any earlier would have fixed
    // it to the URL.
    untitled->setUrl(std::nullopt);
    EXPECT_EQ(untitled->uniqueIdentifier(), "T");

    auto supplied = VLBaseItem::itemWithDictionary(json(R"({"uniqueIdentifier":"U","url":"/a"})"), main());
    EXPECT_EQ(supplied->uniqueIdentifier(), "U");
    // With neither URL nor title there is no identifier at all, not an empty one.
    EXPECT_EQ(VLBaseItem::baseItem(main())->uniqueIdentifier(), std::nullopt);
}

TEST_F(BaseItemTest, UniqueIdentifierIsComputedAgainAfterAFault) {
    auto item = VLBaseItem::itemWithDictionary(json(R"({"title":"T","url":"/a"})"), main());
    item->setUniqueIdentifier("kept in memory");
    // Saving first puts the URL in the store. Refreshing without merging then drops what the
    // object held in memory, including the identifier set by hand, and the next read computes it
    // from the stored URL again.
    ASSERT_TRUE(main()->save());
    main()->refreshObject(item, false);
    EXPECT_EQ(item->uniqueIdentifier(), "/a");
}

TEST_F(BaseItemTest, HavingAnEntityIdentifierAnswersAsReadingItDoes) {
    auto item = VLVideoItem::itemWithDictionary(json(R"({"title":"T","url":"/a","id":"e1"})"), main());
    auto bare = VLVideoItem::itemWithDictionary(json(R"({"title":"T","url":"/b"})"), main());
    ASSERT_TRUE(item && bare);
    EXPECT_TRUE(item->hasEntityID());
    EXPECT_FALSE(bare->hasEntityID()) << "a url and a title are no entity identifier";
    // The empty string is the telling case: it counts as having an identifier, so the test is for
    // presence and not for length.
    const std::vector<std::optional<std::string>> values = {std::nullopt, std::string(), std::string("e2")};
    for (const auto& v : values) {
        item->setEntityID(v);
        EXPECT_EQ(item->hasEntityID(), item->entityID().has_value()) << v.value_or("(none)");
        EXPECT_EQ(item->hasEntityID(), v.has_value()) << v.value_or("(none)");
    }
}

// Items are equal when both have an identifier and these agree, whatever their class or URL: a and
// b match through "7". Without one, c does not even equal itself, so this comparison cannot find
// such an item in a list.
TEST_F(BaseItemTest, EqualityNeedsTwoIdentifiers) {
    auto a = VLBaseItem::itemWithDictionary(json(R"({"id":"7","url":"/x"})"), main());
    auto b = VLVideoItem::itemWithDictionary(json(R"({"id":"7","url":"/y"})"), main());
    auto c = VLBaseItem::itemWithDictionary(json(R"({"url":"/x"})"), main());
    EXPECT_TRUE(a->isEqualToItem(*b));
    EXPECT_FALSE(a->isEqualToItem(*c));
    EXPECT_FALSE(c->isEqualToItem(*c));
    EXPECT_TRUE(a->isUrlEqualToItemUrl(*c));
    EXPECT_FALSE(a->isUrlEqualToItemUrl(*b));
}

TEST_F(BaseItemTest, FileOperationSetsTheOperationTypeByTable) {
    // Pairs of file operation and resulting operation type. The step between them is not constant
    // (1 gives 4, 6 gives 8, 12 gives 15), so the type cannot be had by adding an offset.
    const std::vector<std::pair<long, long>> table = {{0, 0},  {1, 4},  {2, 5},   {3, 6},   {6, 8},   {7, 9},
                                                      {8, 10}, {9, 11}, {10, 12}, {11, 13}, {12, 15}, {13, 16}};
    auto item = VLBaseItem::baseItem(main());
    for (auto [operation, type] : table) {
        // 99 is in no row, so a setter that left the type alone would be caught, even for the row
        // that gives 0.
        item->setCurrentOperationType(99);
        item->setCurrentExecutingFileOperation(operation);
        EXPECT_EQ(item->currentOperationType(), type) << operation;
    }
    for (long unmapped : {4L, 5L, 14L}) {
        // Here the start value has to survive: these operations are stored but leave the type as
        // it was.
        item->setCurrentOperationType(7);
        item->setCurrentExecutingFileOperation(unmapped);
        EXPECT_EQ(item->currentOperationType(), 7) << unmapped;
        EXPECT_EQ(item->currentExecutingFileOperation(), unmapped);
    }
    // A dictionary's operation type survives only beside file operations 4, 5 and 14.
    EXPECT_EQ(VLBaseItem::itemWithDictionary(json(R"({"currentOperationType":7})"), main())->currentOperationType(), 0);
    // Operation 5 has no row in the table, so the 7 given beside it is kept; without an operation,
    // the case above, it ends as 0.
    EXPECT_EQ(
        VLBaseItem::itemWithDictionary(json(R"({"currentOperationType":7,"currentExecutingFileOperation":5})"), main())
            ->currentOperationType(),
        7);
}

TEST_F(BaseItemTest, DictionaryAlwaysHoldsTheNumbersAndFlags) {
    auto d = VLBaseItem::baseItem(main())->convertToDictionary();
    for (const char* key :
         {kVLBaseItemIndex, kVLBaseItemContentType, kVLBaseItemViewCount, kVLBaseItemProgress, kVLBaseItemSize,
          kVLBaseItemDropboxSyncStat, kVLBaseItemGoogleDriveSyncStat, kVLBaseItemIsLibraryAsset,
          kVLBaseItemIsLocalContent, kVLBaseItemSelected, kVLBaseItemDownloading, kVLBaseItemUploading,
          kVLBaseItemDownloadStartedOnAnotherDevice, kVLBaseItemDownloadStartedOnWAN, kVLBaseItemCurrentOperationType,
          kVLBaseItemCurrentExecutingFileOperation})
        EXPECT_TRUE(d.contains(key)) << key;
    // Values that are not set leave their key out altogether, so a reader has to expect missing
    // keys here.
    for (const char* key : {kVLBaseItemPartitionType, kVLBaseItemId, kVLBaseItemTitle, kVLBaseItemUrl,
                            kVLBaseItemFileCreationDate, kVLBaseItemAsset, kVLBaseItemAssetURL})
        EXPECT_FALSE(d.contains(key)) << key;
    // The 16 keys of the first list and nothing else: a newly added key that is always written has
    // to be entered there too.
    EXPECT_EQ(d.size(), 16u);
}

TEST_F(BaseItemTest, UploadingFlagKeepsTheRegistryInStep) {
    services_->localBytes = 512;
    // Building the item with the flag set already registers the upload, with the size the services
    // report for the local file; clearing the flag then adds the closing entry.
    auto item = VLBaseItem::itemWithDictionary(json(R"({"url":"/u.mp4","uploading":true})"), main());
    item->setUploading(false);
    ASSERT_EQ(services_->registry.size(), 2u);
    EXPECT_TRUE(services_->registry[0].added);
    EXPECT_EQ(services_->registry[0].url, "/u.mp4");
    EXPECT_EQ(services_->registry[0].type, 2);
    EXPECT_EQ(services_->registry[0].size, 512u);
    EXPECT_FALSE(services_->registry[1].added);
    // A listing entry that is not uploading closes a running upload of its URL.
    services_->registry.clear();
    // The item itself is thrown away; building it is what closes the upload.
    VLBaseItem::itemWithDictionary(json(R"({"url":"/u.mp4"})"), main());
    ASSERT_EQ(services_->registry.size(), 1u);
    EXPECT_FALSE(services_->registry[0].added);
}

TEST_F(BaseItemTest, SetupMapsTheThumbnailForTheLocalCopy) {
    // Only the effect of building counts: one mapping from the thumbnail's URL to the item's own.
    VLBaseItem::itemWithDictionary(json(R"({"url":"/p.jpg","thumbUrl":"/t.jpg"})"), main());
    ASSERT_EQ(services_->thumbnailMaps.size(), 1u);
    EXPECT_EQ(services_->thumbnailMaps[0].first, "/t.jpg");
    EXPECT_EQ(services_->thumbnailMaps[0].second, "/p.jpg");
}

TEST_F(BaseItemTest, LocalItemKeepsTheFullSize) {
    std::string folder = pf::Home::documents() + "/Clips";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/big file.mov";
    { std::ofstream(path).put('x'); }
    // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit number, so a size squeezed
    // into such a type on the way would show. The file is made with one byte and then extended, so
    // no such amount is written.
    std::filesystem::resize_file(path, 3000000000ULL);  // sparse
    auto item = VLBaseItem::localItemWithURL(path, main());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->size(), 3000000000ULL);
    EXPECT_EQ(item->title(), "big file.mov");
    EXPECT_EQ(item->url(), path);
    EXPECT_EQ(item->containingFolderName(), "Clips");
    EXPECT_EQ(item->contentType(), 8u);
    // A path with no file behind it gives no item, so callers have to check the result.
    EXPECT_FALSE(VLBaseItem::localItemWithURL(folder + "/missing.mov", main()));
}

TEST_F(BaseItemTest, AssetGivesItsUrlAndADictionaryUrlIsKept) {
    // An empty type suffices: the services below recognise an asset by its class and give the same
    // URL for any of them.
    class Asset : public pf::Object {};
    class Assets : public itemtest::RecordingServices {
    public:
        bool isAsset(const pf::Object& o) const override { return dynamic_cast<const Asset*>(&o) != nullptr; }
        pf::URLPtr assetURL(const pf::Object&) const override { return pf::URL::URLWithString("assets-library://a"); }
    };
    VLItemServicesProvider::setCurrent(std::make_shared<Assets>());
    auto onlyURL = VLBaseItem::itemWithDictionary(
        pf::Dictionary{{kVLBaseItemAssetURL, pf::URL::URLWithString("assets-library://given")}}, main());
    ASSERT_TRUE(onlyURL->assetURL());
    EXPECT_EQ(onlyURL->assetURL()->absoluteString(), "assets-library://given");
    auto withAsset = VLBaseItem::itemWithDictionary(
        pf::Dictionary{{kVLBaseItemAsset, std::make_shared<Asset>()},
                       {kVLBaseItemAssetURL, pf::URL::URLWithString("assets-library://given")}},
        main());
    ASSERT_TRUE(withAsset->asset());
    // The asset's own URL wins over the one given beside it; the given URL counts only when there
    // is no asset, as in the first item.
    EXPECT_EQ(withAsset->assetURL()->absoluteString(), "assets-library://a");
    auto d = withAsset->convertToDictionary();
    EXPECT_TRUE(d[kVLBaseItemAsset].isObject());
    EXPECT_TRUE(d[kVLBaseItemAssetURL].isObject());
    // Clearing the asset clears the URL too, and the one from the dictionary does not come back.
    withAsset->setAsset(nullptr);
    EXPECT_FALSE(withAsset->assetURL());
}

TEST_F(BaseItemTest, CacheClearDropsTheThumbnails) {
    auto item = VLBaseItem::baseItem(main());
    item->setThumbImage(pf::Image::create(pf::Size{2, 2}));
    item->setThumbImage3(pf::Image::create(pf::Size{2, 2}));
    // The checks follow at once, so the thumbnails must be gone by the time the post returns.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCacheClearNotification);
    EXPECT_FALSE(item->thumbImage());
    EXPECT_FALSE(item->thumbImage3());
}

TEST_F(BaseItemTest, NoContextMeansTheContextOfTheCallersThread) {
    EXPECT_EQ(VLBaseItem::baseItem(nullptr)->managedObjectContext(), main());
    EXPECT_EQ(VLBaseItem::baseItem()->managedObjectContext(), main());
    pf::Dictionary dictionary = json(R"({"title":"T","url":"/t.mp4"})");
    VLBaseItemPtr offMain;
    // Joined before the item is looked at, so the write to offMain is finished. The item belongs
    // to the other thread's context, hence its fields are read inside inThreaded and not here.
    std::thread([&] { offMain = VLVideoItem::itemWithDictionary(dictionary, nullptr); }).join();
    ASSERT_TRUE(offMain);
    inThreaded([&] {
        EXPECT_EQ(offMain->managedObjectContext(), threaded());
        EXPECT_EQ(offMain->title(), "T");
        EXPECT_EQ(offMain->itemContentType(), 1);
    });
}

TEST_F(BaseItemTest, StoredAndInMemoryFieldsAreObservable) {
    auto item = VLBaseItem::baseItem(main());
    std::vector<std::string> seen;
    std::vector<pf::Value> values;
    auto record = [&](const char* key) {
        // The key is captured by value because it is a parameter and gone once record returns; the
        // two lists outlive the calls and are captured by reference.
        return item->observe(key, pf::KeyValueObservingOptionNew, [&, key](pf::Observable*, const pf::Dictionary& c) {
            seen.push_back(key);
            values.push_back(c[pf::kKeyValueChangeNewKey]);
        });
    };
    auto progress = record(kVLBaseItemProgress);
    auto thumb = record(kVLBaseItemThumbImage);
    auto operation = record(kVLBaseItemCurrentExecutingFileOperation);
    item->setProgress(0.5);
    auto image = pf::Image::create(pf::Size{4, 4});
    item->setThumbImage(image);
    item->setCurrentExecutingFileOperation(3);
    // One notice per change, in the order of the setters: progress, thumbnail, file operation.
    EXPECT_EQ(seen, (std::vector<std::string>{kVLBaseItemProgress, kVLBaseItemThumbImage,
                                              kVLBaseItemCurrentExecutingFileOperation}));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], pf::Value(0.5));
    // The observer gets the very image that was set, compared by pointer.
    EXPECT_EQ(values[1].object(), image);
    EXPECT_EQ(values[2], pf::Value(3));
}

TEST_F(BaseItemTest, FindsStoredItemsOfAnyKindByTitleOrUrl) {
    // Found in the main context on the main thread.
    auto video = VLVideoItem::itemWithDictionary(json(R"({"title":"Movie","url":"/m.mp4"})"), main());
    ASSERT_TRUE(main()->save());
    // The search starts from the base class and still finds a video. Either the title or the URL
    // is enough, and the result is the same object as the one created, not a second copy.
    EXPECT_EQ(VLBaseItem::findItemByTitle("Movie", std::nullopt), video);
    EXPECT_EQ(VLBaseItem::findItemByTitle(std::nullopt, "/m.mp4"), video);
    EXPECT_FALSE(VLBaseItem::findItemByTitle("Other", "/o.mp4"));
}

}  // namespace
