/*
 * Checks how an item decides whether its file is already on this device, by writing files of
 * chosen sizes into the local content folders and asking the item again. The same item usually
 * changes its answer as files, device kind or handed-over URLs change, so the answers have to be
 * worked out at each call and not remembered. The fixture supplies the folders, the connection and
 * the services that the tests alter. Sizes matter as much as names: most tests give the item a
 * size first and then write a file that does or does not agree with it.
 */
#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"

namespace {

using localstoretest::LocalStoreTest;
using M = VLLocalContentManager;

class BaseItemLocalCopyTest : public LocalStoreTest {};

TEST_F(BaseItemLocalCopyTest, TheLocalCopyIsFoundByNameOrCollisionNameAndSize) {
    // The URL's %20 has to be decoded: the file name is "Clip One.mp4", both for the finished and
    // for the temporary place.
    auto video = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", "http://dev/v/Clip%20One.mp4"}});
    video->setSize(100);
    EXPECT_EQ(video->downloadDestinationURLString(), in(M::moviePath(), "Clip One.mp4"));
    EXPECT_EQ(video->tempDownloadDestinationURLString(), in(M::tempMoviePath(), "Clip One.mp4"));
    EXPECT_FALSE(video->isCompletelyDownloaded());
    // The name fits, with case ignored and _1 as the collision suffix, but 99 bytes against the
    // item's 100 rule the file out. Rewritten below with 100 bytes, the same name is accepted.
    writeFile(in(M::moviePath(), "clip one_1.mp4"), 99);
    EXPECT_FALSE(video->pathToDownloadedItem());
    writeFile(in(M::moviePath(), "clip one_1.mp4"), 100);
    EXPECT_EQ(video->pathToDownloadedItem(), in(M::moviePath(), "clip one_1.mp4"));
    EXPECT_TRUE(video->isCompletelyDownloaded());

    writeFile(in(M::moviePath(), "Clip One (Director's Cut).mp4"), 100);
    // "Clip On" begins both names in the folder, and both files have the matching 100 bytes, so
    // only the rule for what may follow the title keeps them out.
    auto other = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", "http://dev/v/Clip%20On.mp4"}});
    other->setSize(100);
    EXPECT_FALSE(other->pathToDownloadedItem()) << "a name that merely begins with the title is another file";
}

TEST_F(BaseItemLocalCopyTest, NASSongsMatchAnySize) {
    auto song = VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"url", "http://nas/Song.mp3"}});
    song->setSize(5000);
    writeFile(in(M::musicPath(), "Song.mp3"), 10);
    EXPECT_FALSE(song->pathToDownloadedItem());
    // With this device kind the size is no longer compared: the 10-byte file now stands for a song
    // of 5000.
    connection_->deviceKind = 3;
    EXPECT_EQ(song->pathToDownloadedItem(), in(M::musicPath(), "Song.mp3"));
}

TEST_F(BaseItemLocalCopyTest, LibraryAssetsAndFoldersCountAsDownloaded) {
    auto photo = VLPhotoItem::itemWithDictionary(pf::Dictionary{});
    // The flag alone is enough; this photo has neither a URL nor a file.
    photo->setIsLibraryAsset(true);
    EXPECT_TRUE(photo->isCompletelyDownloaded());
    auto bare = VLVideoItem::itemWithDictionary(pf::Dictionary{});
    EXPECT_FALSE(bare->pathToDownloadedItem());
    EXPECT_FALSE(bare->isCloudFileOrFolderItem());
    // A folder has no local path and still counts as downloaded, so a missing path must not be
    // read as "not downloaded" for every kind of item.
    std::shared_ptr<VLBaseItem> folder = VLFolderItem::folderWithName(std::string("f"), std::string("/x/f"));
    EXPECT_FALSE(folder->pathToDownloadedItem());
    EXPECT_TRUE(folder->isCompletelyDownloaded());
}

TEST_F(BaseItemLocalCopyTest, ProgressIsTheUnfinishedFilesSize) {
    auto video = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", "http://dev/v/big.mp4"}});
    video->setSize(1000);
    // With no temporary file the answer is the item's full size, not zero.
    EXPECT_EQ(video->calculateDownloadProgress(), 1000u);
    writeFile(in(M::tempMoviePath(), "big.mp4"), 250);
    EXPECT_EQ(video->calculateDownloadProgress(), 250u);
    // A temporary file on disk does not make the item partially downloaded; its temporary URL has
    // to be set too.
    EXPECT_FALSE(video->isPartiallyDownloaded());
    video->setDownloadTempURL(in(M::tempMoviePath(), "big.mp4"));
    EXPECT_TRUE(video->isPartiallyDownloaded());
}

TEST_F(BaseItemLocalCopyTest, ExportToAnotherAppIsToldByTheHandedOverURLs) {
    auto video = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", "http://dev/v/a.mp4"}});
    video->setSize(4);
    writeFile(in(M::moviePath(), "a.mp4"), 4);
    EXPECT_FALSE(video->isExportingToThirdPartyApp());
    // The item's URL matches, but the local URL names another file, so this is not an export of
    // the item's copy.
    services_->transferred = pf::Dictionary{{"url", "http://dev/v/a.mp4"}, {"localurl", "file:///tmp/x/a%20b.mp4"}};
    EXPECT_FALSE(video->isExportingToThirdPartyApp());
    services_->transferred.set("localurl", "file://" + in(M::moviePath(), "a.mp4"));
    EXPECT_TRUE(video->isExportingToThirdPartyApp());
    // The reverse case: the local file is right and the item URL is not. Both have to match.
    services_->transferred.set("url", "http://dev/v/other.mp4");
    EXPECT_FALSE(video->isExportingToThirdPartyApp());
}

TEST_F(BaseItemLocalCopyTest, CloudSyncStates) {
    auto item = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", "http://dev/v/a.mp4"}});
    item->setDropboxSyncStat(3);
    item->setGoogleDriveSyncStat(0);
    // States 3 and 0 give one target and nothing under sync; setting Google Drive to 1 below fills
    // the second list. The yes-or-no questions agree with whether their list is empty.
    EXPECT_EQ(item->cloudStoragesItemIsTargettedForSync(), std::vector<long>{0});
    EXPECT_EQ(item->cloudStoragesItemIsUnderSync(), std::vector<long>{});
    EXPECT_TRUE(item->isCloudFileOrFolderItemTargettedForSync());
    EXPECT_FALSE(item->isCloudFileOrFolderItemCurrentlyUndeSync());
    item->setGoogleDriveSyncStat(1);
    EXPECT_EQ(item->cloudStoragesItemIsUnderSync(), std::vector<long>{1});
    // The last argument makes the comparison ignore case. A missing prefix matches nothing, unlike
    // an empty string, which begins every text.
    EXPECT_TRUE(VLBaseItem::stringHasPrefix("Song (Live)", std::string("song"), true));
    EXPECT_FALSE(VLBaseItem::stringHasPrefix("Song", std::nullopt, false));
}

}  // namespace
