/*
 * Checks how a folder item works out its names, URLs, partition figures and cloud state from a
 * dictionary, a name with a URL, or a bare path. The fixture puts a fake connection and fake cloud
 * folders behind the global providers, and the tests build items in the main context and read them
 * back. Cloud answers come from comparing an item's URL with the two roots registered in the
 * fixture, while sync activity comes from a separate list that a test changes between reads.
 */
#include "app/core/VLFolderItem.h"

#include <gtest/gtest.h>

#include "app/core/ItemTestSupport.h"
#include "app/foundation/FoundationTestSupport.h"

namespace {

using itemtest::json;

class FolderItemTest : public itemtest::ItemStoreTest {
protected:
    // The base fixture is set up first and torn down last, so the fakes come and go while the
    // store exists. The root numbers matter: a path below roots[1] must answer {1} as its sync
    // target.
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        connection_ = apptest::FakeConnection::install();
        connection_->cloudRootFoldersSupported = true;
        folders_ = apptest::FakeCloudFolders::install();
        folders_->roots[0] = "/static/Data/1/Dropbox";
        folders_->roots[1] = "/static/Data/1/GoogleDrive";
    }
    void TearDown() override {
        // The providers are global, so without these resets a later test would still reach this
        // test's fakes.
        VLConnectionServicesProvider::setCurrent(nullptr);
        VLCloudFolderServicesProvider::setCurrent(nullptr);
        itemtest::ItemStoreTest::TearDown();
    }

    std::shared_ptr<apptest::FakeConnection> connection_;
    std::shared_ptr<apptest::FakeCloudFolders> folders_;
};

TEST_F(FolderItemTest, NamesAndUrlsFallBackToTheEntrysUrl) {
    // Only a URL and a directory id are given. The name is the last path component with its
    // escapes decoded, and the relative URL turns each slash into %2F but leaves %20 alone instead
    // of encoding it again to %2520.
    auto folder = VLFolderItem::itemWithDictionary(json(R"({"url":"/Data/My%20Movies","dirID":"3"})"), main());
    EXPECT_EQ(folder->folderName(), "My Movies");
    EXPECT_EQ(folder->folderAbsUrl(), "/Data/My%20Movies");
    EXPECT_EQ(folder->folderRelUrl(), "%2FData%2FMy%20Movies");
    EXPECT_EQ(folder->itemUrl(), "/Data/My%20Movies");
    EXPECT_EQ(folder->itemId(), "");
    EXPECT_EQ(folder->dirId(), "3");
    EXPECT_EQ(folder->contentType(), 7u);
    EXPECT_EQ(folder->itemContentType(), 7);
}

TEST_F(FolderItemTest, PartitionKindAndSpaceFigures) {
    struct Case {
        const char* dictionary;
        long partition;
    };
    // The keyword match is case-sensitive: "PRIMARY" gives 1, any other text here gives 2, even
    // "primary", and a number or a missing key gives 0.
    for (const auto& c : std::vector<Case>{{R"({"partType":"PRIMARY"})", 1},
                                           {R"({"partType":"primary"})", 2},
                                           {R"({"partType":"SD"})", 2},
                                           {R"({"partType":7})", 0},
                                           {R"({})", 0}})
        EXPECT_EQ(VLFolderItem::itemWithDictionary(json(c.dictionary), main())->partitionType(), c.partition)
            << c.dictionary;
    auto partition =
        VLFolderItem::itemWithDictionary(json(R"({"percentUsed":45.7,"freeSpace":"12","totalSpace":9})"), main());
    // The fraction is cut, not rounded (45.7 gives 45), and the text "12" is not parsed, so the
    // free space stays 0.
    EXPECT_EQ(partition->percentUsed(), 45);
    EXPECT_EQ(partition->freeSpace(), 0);
    EXPECT_EQ(partition->totalSpace(), 9);
}

TEST_F(FolderItemTest, HasNoProgressAndIsNeverDownloading) {
    auto folder = VLFolderItem::folderItem(main());
    folder->setProgress(0.5);
    folder->setDownloading(true);
    EXPECT_EQ(folder->progress(), 0);
    EXPECT_FALSE(folder->downloading());
}

TEST_F(FolderItemTest, CloudRootsKeepNoThumbnail) {
    auto root = VLFolderItem::folderWithName("Dropbox", "/static/Data/1/Dropbox", main());
    EXPECT_TRUE(root->isCloudRootFolder());
    root->setThumbUrl("/thumbs/x.jpg");
    EXPECT_FALSE(root->thumbUrl());
    // The device's entry of the folder carries a thumbnail the reader drops.
    auto listed =
        VLFolderItem::itemWithDictionary(json(R"({"url":"/static/Data/1/Dropbox","thumbUrl":"/t.jpg"})"), main());
    EXPECT_FALSE(listed->thumbUrl());

    auto inside = VLFolderItem::folderWithName("Photos", "/static/Data/1/Dropbox/Photos", main());
    // Only the exact root path counts as a root. A path below it is still a cloud item and is
    // targeted at that root's number.
    EXPECT_FALSE(inside->isCloudRootFolder());
    EXPECT_TRUE(inside->isCloudFileOrFolderItem());
    EXPECT_EQ(inside->cloudStoragesItemIsTargettedForSync(), std::vector<long>{0});
    EXPECT_FALSE(VLFolderItem::folderWithName("Movies", "/static/Data/1/Movies", main())->isCloudFileOrFolderItem());
    EXPECT_FALSE(VLFolderItem::folderItem(main())->isCloudFileOrFolderItem());
}

TEST_F(FolderItemTest, UnderSyncOnlyWhileItsCloudReportsActivity) {
    auto drive = VLFolderItem::folderWithName("Docs", "/static/Data/1/GoogleDrive/Docs", main());
    EXPECT_EQ(drive->cloudStoragesItemIsTargettedForSync(), std::vector<long>{1});
    EXPECT_FALSE(drive->isCloudFileOrFolderItemCurrentlyUndeSync());
    EXPECT_EQ(drive->cloudStoragesItemIsUnderSync(), std::nullopt);
    // Activity in storage 0 must not mark an item that lies in storage 1.
    services_->syncing = {0};
    EXPECT_FALSE(drive->isCloudFileOrFolderItemCurrentlyUndeSync());
    services_->syncing = {1};
    EXPECT_TRUE(drive->isCloudFileOrFolderItemCurrentlyUndeSync());
    EXPECT_EQ(drive->cloudStoragesItemIsUnderSync(), std::vector<long>{1});
}

TEST_F(FolderItemTest, PathsAndTheNavigationEntry) {
    auto folder = VLFolderItem::folderWithPath(pf::Value("/static/Data/1/Old%20Photos"), main());
    EXPECT_EQ(folder->folderName(), "Old Photos");
    EXPECT_EQ(folder->folderAbsUrl(), "/static/Data/1/Old%20Photos");
    EXPECT_EQ(folder->folderRelUrl(), "%2Fstatic%2FData%2F1%2FOld%20Photos");
    // A null path still gives an item, just one without URL or name.
    auto none = VLFolderItem::folderWithPath(pf::Value::null(), main());
    EXPECT_FALSE(none->folderAbsUrl());
    EXPECT_FALSE(none->folderName());

    auto parent = VLFolderItem::parentNavigationFolderItem(main());
    EXPECT_EQ(parent->idx(), -1);
    EXPECT_EQ(parent->title(), "...");
    EXPECT_TRUE(parent->moveCopyOperationNavigationFolder());
}

}  // namespace
