/*
 * Checks the lists of items that the store builds from folders on disk: the base listing, a kind
 * folder, a temporary folder and an arbitrary directory. The tests write files into the sandbox
 * and, where downloads matter, fill the queue and records of services_ before asking store_ for a
 * listing. Items come back as pointers to a common base type, so titles() reduces them to names
 * for comparing content and order, while dynamic casts check the concrete type.
 */
#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"

namespace {

using localstoretest::LocalStoreTest;
using M = VLLocalContentManager;

class LocalListingsTest : public LocalStoreTest {
protected:
    // A folder item is named by folderName() and any other item by title(). A missing name becomes
    // an empty string, so it shows up as a mismatch in the comparison.
    static std::vector<std::string> titles(const std::vector<std::shared_ptr<VLBaseItem>>& items) {
        std::vector<std::string> names;
        for (const auto& item : items) {
            auto folder = std::dynamic_pointer_cast<VLFolderItem>(item);
            names.push_back(folder ? folder->folderName().value_or("") : item->title().value_or(""));
        }
        return names;
    }
};

TEST_F(LocalListingsTest, TheBaseListsTheFiveKindFoldersInEitherOrder) {
    std::vector<std::string> ascending{"Documents", "Music", "Other", "Photos", "Videos"};
    // A path of spaces and a null path both have to select the base listing.
    EXPECT_EQ(titles(store_->fetchLocalContentInFolder(std::string("  "), 1, 1)), ascending);
    std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(titles(store_->fetchLocalContentInFolder(std::nullopt, 2, 3)), descending);
}

TEST_F(LocalListingsTest, FilesAreTypedByTheirFolderAndOrdered) {
    writeFile(in(M::moviePath(), "notes.txt"), 30);
    writeFile(in(M::moviePath(), "b.mp4"), 10);
    writeFile(in(M::moviePath(), "a.mp4"), 20);
    store_->mapThumbnailUrl("http://dev/t.jpg", in(M::moviePath(), "a.mp4"));
    auto items = store_->fetchLocalContentInFolder(M::moviePath(), 1, 1);
    EXPECT_EQ(titles(items), (std::vector<std::string>{"a.mp4", "b.mp4", "notes.txt"}));
    // notes.txt must be a video item too: inside a kind folder the folder decides the type, not
    // the extension.
    for (const auto& item : items) {
        EXPECT_TRUE(std::dynamic_pointer_cast<VLVideoItem>(item)) << *item->title();
        EXPECT_TRUE(item->isLocalContentItem());
    }
    EXPECT_EQ(items[0]->thumbUrl(), "http://dev/t.jpg");
    // Without a mapped thumbnail the item falls back to its own file path.
    EXPECT_EQ(items[1]->thumbUrl(), in(M::moviePath(), "b.mp4"));
    EXPECT_EQ(items[2]->extensionName(), "txt");
    // The result follows the sizes 30, 20 and 10, an order that neither the names nor the order of
    // writing would give.
    EXPECT_EQ(titles(store_->fetchLocalContentInFolder(M::moviePath(), 2, 3)),
              (std::vector<std::string>{"notes.txt", "a.mp4", "b.mp4"}));

    // Outside the kind folders the name decides, so the same notes.txt is now a document.
    const std::string elsewhere = in(M::basePath(), "Loose");
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(elsewhere, false));
    writeFile(in(elsewhere, "notes.txt"), 1);
    auto loose = store_->fetchLocalContentInFolder(elsewhere, 1, 1);
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0]->contentType(), VLContentDocuments);
}

TEST_F(LocalListingsTest, RunningDownloadsAreListedOnlyWithTheirRequest) {
    writeFile(in(M::tempMoviePath(), "clip_1.mp4"), 7);
    writeFile(in(M::tempMoviePath(), "stale.mp4"), 7);
    // The null entry must be skipped, and stale.mp4 stays out of the list because no queued URL
    // ends in its name.
    services_->queue = {std::nullopt, std::string("http://dev/api/get?file=/v/clip_1.mp4"),
                        std::string("http://dev/other.mp4")};
    services_->records = {
        VLDownloadRecordInfo{in(M::tempMoviePath(), "clip_1.mp4"), true, pf::Dictionary{{"size", 4096}}}};
    auto items = store_->fetchLocalContentInFolder(M::moviePath(), 1, 1);
    ASSERT_EQ(titles(items), std::vector<std::string>{"clip_1.mp4"});
    EXPECT_TRUE(items[0]->downloading());
    EXPECT_TRUE(items[0]->downloadStartedOnWAN());
    // The size comes from the record, not from the 7 bytes on disk so far.
    EXPECT_EQ(items[0]->size(), 4096u);
    EXPECT_EQ(items[0]->downloadTempURL(), in(M::tempMoviePath(), "clip_1.mp4"));

    services_->queue = {std::string("http://dev/v/clip_1.mp4")};
    // A queued URL alone is enough for the listing; the record only adds details.
    services_->records.clear();
    EXPECT_EQ(titles(store_->getLocalTemporaryContentInFolder(M::tempMoviePath())),
              std::vector<std::string>{"clip_1.mp4"});
}

TEST_F(LocalListingsTest, TheUploadListingTypesByNameAndLeavesThumbnailsUnset) {
    const std::string folder = in(M::basePath(), "Upload");
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(in(folder, "Sub"), true));
    writeFile(in(folder, "p.jpg"), 1);
    writeFile(in(folder, "v.mp4"), 1);
    cache_->cacheDuration(33, in(folder, "v.mp4"));
    auto items = store_->fetchContentOfSandBoxedFolder(folder);
    ASSERT_EQ(titles(items), (std::vector<std::string>{"Sub", "p.jpg", "v.mp4"}));
    EXPECT_EQ(items[0]->contentType(), VLContentUnknown);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLPhotoItem>(items[1]));
    EXPECT_FALSE(items[1]->thumbUrl());
    auto video = std::dynamic_pointer_cast<VLVideoItem>(items[2]);
    ASSERT_TRUE(video);
    EXPECT_DOUBLE_EQ(video->duration(), 33);
}

}  // namespace
