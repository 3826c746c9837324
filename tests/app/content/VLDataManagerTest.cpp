// The data manager's partitions, selected partition and operation states.
#include "app/content/VLDataManager.h"

#include <gtest/gtest.h>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLContentConstants.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

class DataManagerPartitionsTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        token_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            VLPartitionChangedNotification, nullptr, [this](const pf::Notification&) { ++posts_; });
        main()->performBlockAndWait([&] {
            for (const char* path : {"/mnt/a", "/mnt/b"}) {
                auto p = VLFolderItem::folderItem(main());
                p->setFolderRelUrl(std::string(path));
                p->setFreeSpace(12.5);
                partitions_.push_back(p);
            }
        });
    }
    std::vector<VLFolderItemPtr> partitions_;
    std::shared_ptr<pf::NotificationToken> token_;
    int posts_ = 0;
};

TEST_F(DataManagerPartitionsTest, WithoutPartitionsNothingIsSelected) {
    auto dm = VLDataManager::sharedInstance();
    EXPECT_EQ(dm, VLDataManager::sharedInstance());
    EXPECT_EQ(dm->partitionItem(), nullptr);
    EXPECT_EQ(dm->selectedPartition(), "");
    EXPECT_FALSE(dm->isAvailableSpaceOnDiskLessThanTenGB());
}

TEST_F(DataManagerPartitionsTest, SelectingChangesOnlyToAnotherValidIndex) {
    auto dm = VLDataManager::sharedInstance();
    dm->addPartitionsFromArray(partitions_);
    dm->setMiniDLNAOperationStatusItem(VLEcoModeOperationStatusItem::initWithStatus(true, std::nullopt, false));
    dm->setSelectedPartitionIndex(2);
    dm->setSelectedPartitionIndex(0);
    EXPECT_EQ(posts_, 0);
    EXPECT_TRUE(dm->miniDLNAOperationStatusItem());
    dm->setSelectedPartitionIndex(1);
    EXPECT_EQ(posts_, 1);
    EXPECT_EQ(dm->selectedPartition(), "/mnt/b");
    EXPECT_FALSE(dm->miniDLNAOperationStatusItem());
    EXPECT_FALSE(dm->isAvailableSpaceOnDiskLessThanTenGB());
    partitions_[1]->setFreeSpace(9.9);
    EXPECT_TRUE(dm->isAvailableSpaceOnDiskLessThanTenGB());
}

TEST_F(DataManagerPartitionsTest, AnIndexPastTheListFallsBackToTheFirstSilently) {
    auto dm = VLDataManager::sharedInstance();
    dm->addPartitionsFromArray(partitions_);
    dm->addPartitionsFromArray(partitions_);
    dm->setSelectedPartitionIndex(3);
    EXPECT_EQ(posts_, 1);
    // The device now lists two: the kept index 3 is out of range.
    dm->flushPartitions();
    EXPECT_EQ(dm->selectedPartitionIndex(), 3u);
    dm->addPartitionsFromArray(partitions_);
    EXPECT_EQ(dm->partitionItem(), partitions_[0]);
    EXPECT_EQ(dm->selectedPartitionIndex(), 0u);
    EXPECT_EQ(posts_, 1);
}

TEST_F(DataManagerPartitionsTest, ListChangesAreObservable) {
    auto dm = VLDataManager::sharedInstance();
    std::vector<std::size_t> seen;
    auto observation =
        dm->observe("partitions", pf::KeyValueObservingOptionPrior, [&](pf::Observable* object, const pf::Dictionary&) {
            seen.push_back(static_cast<VLDataManager*>(object)->partitions().size());
        });
    dm->addPartitionsFromArray(partitions_);
    dm->removeAllPartitions();
    // Before and after each change.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 2, 2, 0}));
    dm->setSambaOperationStatusItem(VLEcoModeOperationStatusItem{});
    dm->setEconoModeOperationStatusItem(VLAllEcoModeOperationStatusItem{});
    dm->flushAll();
    EXPECT_FALSE(dm->sambaOperationStatusItem());
    EXPECT_FALSE(dm->econoModeOperationStatusItem());
}

}  // namespace
