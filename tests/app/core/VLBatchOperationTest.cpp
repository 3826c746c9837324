/*
 * Checks two things about a batch operation: the dictionary it turns into, and the moment it
 * starts to count as completed. The dictionary tests run from an untouched batch to one filled
 * with store-backed items, plain dictionaries and a bare number, because each kind of entry is
 * listed by a different rule. The completion test runs on a manual clock, since a rename is held
 * back by elapsed time and not by its state alone.
 */
#include "app/core/VLBatchOperation.h"

#include <gtest/gtest.h>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLOperationConstants.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/testing/ManualClockScope.h"

namespace {

using itemtest::json;

TEST(BatchOperation, NewBatchDictionary) {
    auto d = VLBatchOperation::create()->toDictionary();
    EXPECT_EQ(d[kVLOperationIsInProgress], pf::Value(false));
    EXPECT_EQ(d[kVLOperationIsFolderType], pf::Value(false));
    EXPECT_EQ(d[kVLOperationType], pf::Value(0));
    EXPECT_EQ(d[kVLOperationDestinationFolderURL], pf::Value(""));
    EXPECT_EQ(d[kVLOperationSourceFolderURL], pf::Value(""));
    for (const char* counter :
         {kVLOperationCompletedOperations, kVLOperationFailedOperations, kVLOperationTotalOperations})
        EXPECT_EQ(d[counter], pf::Value(0)) << counter;
    EXPECT_EQ(d[kVLOperationItems], pf::Value(pf::Array{}));
    EXPECT_EQ(d[kVLOperationNumberOfItemsInProgress], pf::Value(0));
    // These keys have to be missing altogether, not present with an empty value, so contains is
    // asked instead of comparing values.
    for (const char* absent :
         {kVLOperationProgressID, kVLOperationFailedItems, kVLFileOrFolderToBeRenamed, kVLFinalNameOfFileOrFolder})
        EXPECT_FALSE(d.contains(absent)) << absent;
}

class BatchItemsTest : public itemtest::ItemStoreTest {};

TEST_F(BatchItemsTest, ItemsAreListedByUrlElseFriendlyNameElseDescription) {
    auto batch = VLBatchOperation::create();
    auto video = VLVideoItem::itemWithDictionary(json(R"({"url":"/v.mp4"})"), main());
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(json(R"({"friendlyName":"Mix"})"), main());
    // The six entries cover every way of naming an item. The fourth has both a url and a
    // friendlyName and so proves that the url wins; the fifth has neither and the sixth is no
    // dictionary, so both fall back to their description.
    batch->setItems({pf::Value(video), pf::Value(playlist), json(R"({"friendlyName":"Road"})"),
                     json(R"({"url":"/d","friendlyName":"D"})"), json(R"({"other":1})"), pf::Value(5)});
    auto d = batch->toDictionary();
    const pf::Value& items = d[kVLOperationItems];
    ASSERT_EQ(items.count(), 6u);
    EXPECT_EQ(items[0], pf::Value("/v.mp4"));
    EXPECT_EQ(items[1], pf::Value("Mix"));
    EXPECT_EQ(items[2], pf::Value("Road"));
    EXPECT_EQ(items[3], pf::Value("/d"));
    EXPECT_EQ(items[4], pf::Value(pf::Value(json(R"({"other":1})")).description()));
    EXPECT_EQ(items[5], pf::Value("5"));
    EXPECT_EQ(d[kVLOperationNumberOfItemsInProgress], pf::Value(6));
    EXPECT_EQ(batch->description(), pf::Value(d).description());
}

TEST_F(BatchItemsTest, FailedEntriesReplaceTheFailedCount) {
    auto batch = VLBatchOperation::create();
    // The explicit count of 4 is set first so that the result of 2, the number of failed entries,
    // can only come from the list.
    batch->setFailedOperations(4);
    auto video = VLVideoItem::itemWithDictionary(json(R"({"url":"/f.mp4"})"), main());
    batch->setFailedItems(pf::Array{pf::Value(video), json(R"({"url":"/g"})")});
    auto d = batch->toDictionary();
    EXPECT_EQ(d[kVLOperationFailedOperations], pf::Value(2));
    EXPECT_EQ(d[kVLOperationFailedItems][0], pf::Value("/f.mp4"));
    // Dictionaries among the failed entries are described, not read.
    EXPECT_EQ(d[kVLOperationFailedItems][1], pf::Value(pf::Value(json(R"({"url":"/g"})")).description()));
}

TEST(BatchOperation, RenameIsHeldForThreeSeconds) {
    pf::test::ManualClockScope clock;
    auto move = VLBatchOperation::create();
    // A move needs no hold: it reports completion without ever being marked.
    move->setOperationType(VLBatchOperationMove);
    EXPECT_TRUE(move->operationStatusCompleted());

    auto rename = VLBatchOperation::create();
    rename->setOperationType(VLBatchOperationRename);
    EXPECT_FALSE(rename->operationStatusCompleted());
    rename->markAsCompleted();
    const pf::Date first = *rename->dateCompleted();
    EXPECT_FALSE(rename->operationStatusCompleted());
    clock.advance(3.0);
    // Exactly 3.0 seconds after marking is still too early, so the bound is exclusive.
    EXPECT_FALSE(rename->operationStatusCompleted());
    // Marking again must keep the first date. If it restarted the hold here, only 0.5 seconds
    // would have passed at the last check and the rename would still be pending.
    rename->markAsCompleted();
    EXPECT_EQ(rename->dateCompleted(), first);
    clock.advance(0.5);
    EXPECT_TRUE(rename->operationStatusCompleted());
}

}  // namespace
