// File-operation records, their archive of items, their migration from an
// older store, and the transfer record.

#include <gtest/gtest.h>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFileOperation.h"
#include "app/core/VLFileOperationTransformationPolicy.h"
#include "app/core/VLFileTransferOperationItem.h"
#include "app/core/VLItemInProgress.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLOperationConstants.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/store/FetchRequest.h"

namespace {

using itemtest::json;

// Adds short ways to create and count records in the main context. New records are already
// inserted there, but reach the store only when a test saves.
class OperationRecordsTest : public itemtest::ItemStoreTest {
protected:
    std::shared_ptr<VLFileOperation> newOperation() {
        return main()->insertNewObject<VLFileOperation>(kVLFileOperationEntity);
    }
    std::shared_ptr<VLItemInProgress> newItemRecord() {
        return main()->insertNewObject<VLItemInProgress>(kVLItemInProgressEntity);
    }
    // Counts the records of one entity by fetching them, so it can show what a deletion has also
    // removed through relationships.
    std::size_t count(const char* entity) { return main()->executeFetchRequest(pf::FetchRequest(entity))->size(); }
};

// Fields that were never set must be absent from the dictionary, whereas the item list and its
// count are present even for an operation without items, as an empty array and 0.
TEST_F(OperationRecordsTest, OperationDictionaryHasTheSetFieldsAndTheItemCount) {
    auto operation = newOperation();
    auto d = operation->toDictionary();
    EXPECT_FALSE(d.contains(kVLOperationProgressID));
    EXPECT_FALSE(d.contains(kVLOperationDeviceUID));
    ASSERT_TRUE(d[kVLOperationItemsInProgress].isArray());
    EXPECT_EQ(d[kVLOperationItemsInProgress].count(), 0u);
    EXPECT_EQ(d[kVLOperationNumberOfItemsInProgress], pf::Value(0));

    operation->setDeviceUID("UID-1");
    operation->setOperationType(2);
    operation->setProgressID(4711);
    operation->setSourceFolderURL("/a");
    operation->setDestinationFolderURL("/b");
    auto record = newItemRecord();
    // Linking from the operation's side is enough: the inverse relationship fills in the record's
    // own reference, which is checked at the end of this test.
    operation->addItemsInProgressObject(record);
    d = operation->toDictionary();
    EXPECT_EQ(d[kVLOperationProgressID], pf::Value(4711));
    EXPECT_EQ(d[kVLOperationType], pf::Value(2));
    EXPECT_EQ(d[kVLOperationDeviceUID], pf::Value("UID-1"));
    EXPECT_EQ(d[kVLOperationNumberOfItemsInProgress], pf::Value(1));
    // The array holds the record object itself, not a dictionary made from it.
    EXPECT_EQ(d[kVLOperationItemsInProgress][0].object(), record);
    EXPECT_EQ(record->fileOperation(), operation);
}

TEST_F(OperationRecordsTest, ItemRecordArchivesTheItemsDictionary) {
    auto video = VLVideoItem::itemWithDictionary(
        json(R"({"id":"v","title":"Movie","url":"/m.mp4","size":10,"genre":"Drama"})"), main());
    auto record = newItemRecord();
    // Setting an item stores an archive of its dictionary as data and takes over its unique
    // identifier, which for this video is the URL and not the "id" entry.
    record->setItem(pf::Value(video));
    EXPECT_EQ(record->uniqueItemIdentifier(), "/m.mp4");
    ASSERT_TRUE(record->representedItem().isData());
    // The save has to come before the refresh, since the refresh throws away what exists only in
    // memory and the archive must be read back from the store.
    ASSERT_TRUE(main()->save());

    // After a restart the archive still gives the item back.
    main()->refreshObject(record, false);
    auto dictionary = record->itemDictionary();
    ASSERT_TRUE(dictionary);
    // The archived dictionary is enough to build an item through the base class; the record keeps
    // no link to the original video.
    auto restored = VLBaseItem::itemWithDictionary(*dictionary, main());
    EXPECT_EQ(restored->url(), "/m.mp4");
    EXPECT_EQ(restored->entityID(), "v");
    EXPECT_EQ(restored->size(), 10u);
    EXPECT_EQ(restored->uniqueIdentifier(), "/m.mp4");

    // Its dictionary shows the archive's description.
    auto d = record->toDictionary();
    ASSERT_TRUE(d[kVLOperationRepresentedItem].isString());
    // The archived bytes are not exposed in the dictionary, only their description as text. The
    // operation key is missing because this record was never attached to one.
    EXPECT_EQ(d[kVLOperationRepresentedItem], pf::Value(record->representedItem().description()));
    EXPECT_EQ(d[kVLOperationUniqueItemIdentifier], pf::Value("/m.mp4"));
    EXPECT_FALSE(d.contains(kVLOperationItemFileOperation));
}

TEST_F(OperationRecordsTest, ItemRecordOfDictionariesAndOtherEntries) {
    auto fromDictionary = newItemRecord();
    // A dictionary is archived as it is, and its own uniqueIdentifier entry becomes the record's
    // identifier.
    fromDictionary->setItem(json(R"({"uniqueIdentifier":"u-1","url":"/x"})"));
    EXPECT_EQ(fromDictionary->uniqueItemIdentifier(), "u-1");
    EXPECT_EQ((*fromDictionary->itemDictionary())["url"], pf::Value("/x"));

    auto withoutIdentifier = newItemRecord();
    withoutIdentifier->setItem(json(R"({"url":"/x"})"));
    // No identifier is derived from the URL of a plain dictionary, so the value stays unset. An
    // item object differs here: it works out its identifier itself.
    EXPECT_EQ(withoutIdentifier->uniqueItemIdentifier(), std::nullopt);

    auto other = newItemRecord();
    // A value that is neither item nor dictionary is still archived, but gets an empty identifier
    // instead of an unset one, and asking for its dictionary gives nothing.
    other->setItem(pf::Value(42));
    EXPECT_EQ(other->uniqueItemIdentifier(), "");
    EXPECT_TRUE(other->representedItem().isData());
    EXPECT_FALSE(other->itemDictionary());

    // An item object held directly is described by its dictionary.
    auto direct = newItemRecord();
    auto video = VLVideoItem::itemWithDictionary(json(R"({"url":"/d.mp4"})"), main());
    // This setter bypasses the archiving done by setItem, so the record holds the live object and
    // its dictionary can nest the item's fields instead of describing data.
    direct->setRepresentedItem(pf::Value(video));
    auto d = direct->toDictionary();
    ASSERT_TRUE(d[kVLOperationRepresentedItem].isDictionary());
    EXPECT_EQ(d[kVLOperationRepresentedItem][kVLBaseItemUrl], pf::Value("/d.mp4"));
}

TEST_F(OperationRecordsTest, AnAlbumsSongsAndUrlsGoIntoTheArchive) {
    auto album = VLMusicAlbumItem::itemWithDictionary(
        json(R"({"album":"Blue","songs":[{"title":"s","url":"/s.mp3"}]})"), main());
    // A URL object and an image are set on purpose: the album must still be archivable with them
    // in place, and the URL must come out as its text.
    album->setAssetURL(pf::URL::URLWithString("assets-library://x"));
    album->setThumbImage(pf::Image::create(pf::Size{2, 2}));
    auto record = newItemRecord();
    record->setItem(pf::Value(album));
    auto dictionary = record->itemDictionary();
    ASSERT_TRUE(dictionary);
    // The songs are archived as nested dictionaries, not as objects, which is what lets a new
    // album rebuild them below.
    EXPECT_EQ((*dictionary)[kVLMusicItemSongs][0][kVLBaseItemUrl], pf::Value("/s.mp3"));
    EXPECT_EQ((*dictionary)[kVLBaseItemAssetURL], pf::Value("assets-library://x"));
    auto copy = VLMusicAlbumItem::itemWithDictionary(*dictionary, main());
    ASSERT_EQ(copy->songs()->size(), 1u);
}

TEST_F(OperationRecordsTest, DeletingABatchRecordDeletesItsItems) {
    auto operation = newOperation();
    for (int i = 0; i < 3; ++i) {
        auto record = newItemRecord();
        record->setItem(json(R"({"uniqueIdentifier":"u"})"));
        // Here the link is made from the record's side; the operation then lists the record
        // through the inverse, as the read of its first item after the save relies on.
        record->setFileOperation(operation);
    }
    ASSERT_TRUE(main()->save());
    auto d = operation->itemsInProgress().front()->toDictionary();
    // A record names its operation by object ID text and does not nest the operation's dictionary,
    // which itself lists the records and would lead back here.
    EXPECT_EQ(d[kVLOperationItemFileOperation],
              pf::Value("fileOperationObjectID=" + operation->objectID()->description()));
    EXPECT_EQ(count(kVLItemInProgressEntity), 3u);
    // Only the operation is deleted explicitly. Its three records must go with it when the context
    // is saved, so the count drops from 3 to 0.
    main()->deleteObject(operation);
    ASSERT_TRUE(main()->save());
    EXPECT_EQ(count(kVLItemInProgressEntity), 0u);
    EXPECT_EQ(count(kVLFileOperationEntity), 0u);
}

TEST(TransformationPolicy, ReadsDecimalTextOnly) {
    EXPECT_EQ(VLFileOperationTransformationPolicy::transformProgressIDFromStringToNumber("1234"), pf::Value(1234));
    // Text with trailing letters is rejected whole instead of being read as 12, and empty text
    // gives no value instead of 0.
    EXPECT_TRUE(VLFileOperationTransformationPolicy::transformProgressIDFromStringToNumber("12ab").isNone());
    EXPECT_TRUE(VLFileOperationTransformationPolicy::transformProgressIDFromStringToNumber("").isNone());
    EXPECT_EQ(VLFileOperationTransformationPolicy::numberFormatter(),
              VLFileOperationTransformationPolicy::numberFormatter());
}

// An older store kept the progress identifier as text.
std::shared_ptr<pf::ManagedObjectModel> olderModel() {
    // The entity and field names are the current constants, so the records can be matched between
    // the two models; the progress identifier is declared as a string here. Both relationships
    // name their inverse, which keeps the two sides in step.
    auto model = pf::ManagedObjectModel::create("old");
    auto& operation = model->addEntity(kVLFileOperationEntity);
    operation.addAttribute(kVLOperationDeviceUID, pf::AttributeType::String);
    operation.addAttribute(kVLOperationType, pf::AttributeType::Integer64);
    operation.addAttribute(kVLOperationProgressID, pf::AttributeType::String);
    operation.addAttribute(kVLOperationSourceFolderURL, pf::AttributeType::String);
    operation.addAttribute(kVLOperationDestinationFolderURL, pf::AttributeType::String);
    operation.addToManyRelationship(kVLOperationItemsInProgress, kVLItemInProgressEntity)
        .setInverse(kVLOperationItemFileOperation);
    auto& item = model->addEntity(kVLItemInProgressEntity);
    item.addAttribute(kVLOperationUniqueItemIdentifier, pf::AttributeType::String);
    item.addAttribute(kVLOperationRepresentedItem, pf::AttributeType::Transformable);
    item.addToOneRelationship(kVLOperationItemFileOperation, kVLFileOperationEntity)
        .setInverse(kVLOperationItemsInProgress);
    return model;
}

// Builds on the plain home fixture because the test opens two store stacks itself, one after the
// other, over the same home folder.
class MigrationTest : public pftest::HomeTest {};

TEST_F(MigrationTest, CarriesEveryFieldAndTurnsTheProgressTextIntoANumber) {
    {
        // The inner block ends the older stack's life before the current one opens the same store.
        itemtest::ItemStack old(olderModel());
        ASSERT_FALSE(old.error);
        // Covers the three kinds of old value: text that is a number, text that is not, and no
        // value.
        for (const char* progress : std::initializer_list<const char*>{"1234", "running", nullptr}) {
            auto operation = old.main->insertNewObjectForEntityForName(kVLFileOperationEntity);
            operation->setValueForKey("UID", kVLOperationDeviceUID);
            operation->setValueForKey(3, kVLOperationType);
            operation->setValueForKey(progress ? pf::Value(progress) : pf::Value(), kVLOperationProgressID);
            operation->setValueForKey("/src", kVLOperationSourceFolderURL);
            operation->setValueForKey("/dst", kVLOperationDestinationFolderURL);
            auto item = old.main->insertNewObjectForEntityForName(kVLItemInProgressEntity);
            // The item carries the old progress text as its identifier, because an operation whose
            // text cannot be converted loses it and could not be recognised afterwards.
            item->setValueForKey(progress ? progress : "none", kVLOperationUniqueItemIdentifier);
            item->setRelatedObject(operation, kVLOperationItemFileOperation);
        }
        ASSERT_TRUE(old.main->save());
    }
    // Opening the store with the default, current model is what triggers the migration; no
    // separate call starts it.
    itemtest::ItemStack current;
    ASSERT_FALSE(current.error) << current.error->description();
    auto operations = current.main->executeFetchRequest(pf::FetchRequest(kVLFileOperationEntity));
    ASSERT_TRUE(operations);
    ASSERT_EQ(operations->size(), 3u);
    int numbers = 0;
    for (const auto& object : *operations) {
        // The cast proves that migrated records come back as the typed class, not just as generic
        // managed objects.
        auto operation = std::dynamic_pointer_cast<VLFileOperation>(object);
        ASSERT_TRUE(operation);
        EXPECT_EQ(operation->deviceUID(), "UID");
        EXPECT_EQ(operation->operationType(), pf::Value(3));
        EXPECT_EQ(operation->sourceFolderURL(), "/src");
        EXPECT_EQ(operation->destinationFolderURL(), "/dst");
        ASSERT_EQ(operation->itemsInProgress().size(), 1u);
        auto identifier = operation->itemsInProgress()[0]->uniqueItemIdentifier();
        // Only "1234" converts. The operations marked "running" and "none" must have no progress
        // identifier at all, not 0.
        if (identifier == "1234") {
            EXPECT_EQ(operation->progressID(), pf::Value(1234));
            ++numbers;
        } else {
            EXPECT_TRUE(operation->progressID().isNone()) << operation->progressID().description();
        }
    }
    // Guards the branch above: if the identifiers were lost in migration, every record would take
    // the other branch and the conversion would go untested.
    EXPECT_EQ(numbers, 1);
}

TEST(TransferRecord, StartsNow) {
    // The manual clock has to be in place before the record is made, since the record takes its
    // start date at creation. Time stands still under it, so the date can be compared exactly.
    pf::test::ManualClockScope clock;
    auto record = VLFileTransferOperationItem::initItemWithURL("/v.mp4", 3, 99);
    EXPECT_EQ(record->URL(), "/v.mp4");
    EXPECT_EQ(record->fileTransferOperationType(), 3);
    EXPECT_EQ(record->size(), 99u);
    EXPECT_EQ(record->fileTranferStartDate(), pf::ManualClock::kDefaultStart);
}

}  // namespace
