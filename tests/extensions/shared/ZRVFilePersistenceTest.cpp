// The shared lists of files the extensions leave in the shared storage.
#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"
#include "support/Peers.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"

namespace {

using Paths = std::vector<std::string>;

// Checks the path lists kept in the shared settings and how the cleaning pass uses them. Two
// lists, for temporary and for device files, behave alike but are stored under separate keys, and
// keep order and duplicates. A further list of pending uploads holds each path once and shields
// those files from cleaning until the path is removed from it. The tests expect unset lists at the
// start, so they need an empty store.
class SharedListsTest : public pftest::HomeTest {};

TEST_F(SharedListsTest, AddKeepsDuplicatesAndRemoveDropsEveryEqualEntry) {
    struct ListCase {
        const char* name;
        std::optional<Paths> (*read)();
        void (*add)(const std::string&);
        void (*remove)(const std::string&);
        const char* key;
    } lists[] = {
        {"temporary files", persistedTempFilesList, addPersistedTempFilePath, removePersistedTempFilePath,
         kVLETempFilesListKey},
        {"device files", persistedZRVFilesList, addPersistedZRVFilePath, removePersistedZRVFilePath,
         kVLEZRVFilesListKey},
    };
    for (const ListCase& list : lists) {
        SCOPED_TRACE(list.name);
        EXPECT_EQ(list.read(), std::nullopt);
        // Removing from a list never stored stores nothing.
        list.remove("/a");
        EXPECT_EQ(list.read(), std::nullopt);
        // Looks at the raw setting as well, so that a removal which wrote anything under the key
        // is noticed.
        EXPECT_TRUE(sharedUserDefaults()->objectForKey(list.key).isNone());

        list.add("/a");
        list.add("/b");
        list.add("/a");
        EXPECT_EQ(list.read(), (Paths{"/a", "/b", "/a"}));
        // One call takes out both copies: /a, /b, /a becomes /b.
        list.remove("/a");
        EXPECT_EQ(list.read(), (Paths{"/b"}));
        list.remove("/b");
        // A list emptied by removal stays stored and reads as empty, unlike one never stored,
        // which reads as none.
        EXPECT_EQ(list.read(), Paths{});
    }
    // The two lists are apart.
    EXPECT_EQ(persistedTempFilesList(), Paths{});
    // Saving replaces the whole list, here an empty one, and must not reach the temporary files.
    savePersistedZRVFilesList({"/x", "/y"});
    EXPECT_EQ(persistedZRVFilesList(), (Paths{"/x", "/y"}));
    EXPECT_EQ(persistedTempFilesList(), Paths{});
}

TEST_F(SharedListsTest, AStoredValueThatIsNoListReadsAsEmpty) {
    sharedUserDefaults()->setObject(pf::Value("not a list"), kVLEZRVFilesListKey);
    EXPECT_EQ(persistedZRVFilesList(), Paths{});
    // Adding over the unusable string starts a new list holding just this path.
    addPersistedZRVFilePath("/a");
    EXPECT_EQ(persistedZRVFilesList(), Paths{"/a"});
    // Bad entries are skipped one by one: the number 1 is dropped and /b survives.
    sharedUserDefaults()->setObject(pf::Value(pf::Array{pf::Value(1), pf::Value("/b")}), kVLETempFilesListKey);
    EXPECT_EQ(persistedTempFilesList(), Paths{"/b"});
}

TEST_F(SharedListsTest, ThreadsAddingAtOnceLoseNoEntry) {
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Adding must read, extend and store the list as one step; otherwise two threads could
            // start from the same list and one path would be lost.
            for (int i = 0; i < kEach; ++i) addPersistedZRVFilePath("/t" + std::to_string(t) + "/" + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads times 50 paths gives 200 entries.
    EXPECT_EQ(persistedZRVFilesList()->size(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace

namespace {

TEST_F(SharedListsTest, APendingUploadIsListedOnceAndTheCleaningPassLeavesItsFile) {
    const std::string storage = pf::Home::root() + "/storage";
    std::filesystem::create_directories(storage + "/DEVICES/S/Photos");
    const std::string pending = storage + "/DEVICES/S/Photos/edited.jpg";
    const std::string other = storage + "/DEVICES/S/Photos/plain.jpg";
    pftest::writeFile(pending, "edit");
    pftest::writeFile(other, "copy");
    addPersistedZRVFilePath(pending);
    addPersistedZRVFilePath(other);
    addPendingUploadPath(pending);
    // The second add is deliberate: unlike the two file lists, this one ignores a path it already
    // holds.
    addPendingUploadPath(pending);
    EXPECT_EQ(pendingUploadPaths(), Paths{pending});
    EXPECT_TRUE(isPendingUploadPath(pending));
    // Being in the device files list alone doesn't make a path pending.
    EXPECT_FALSE(isPendingUploadPath(other));

    auto utils = VLEFileOperationUtils::create(std::nullopt);
    utils->setStorageURL(pf::URL::fileURLWithPath(storage, true));
    utils->cleanPersistenceFiles(true);
    EXPECT_TRUE(std::filesystem::exists(pending));
    EXPECT_FALSE(std::filesystem::exists(other));
    // The spared file keeps its list entry while the deleted one loses its own. That entry is what
    // lets a later pass find the file again.
    EXPECT_EQ(persistedZRVFilesList(), Paths{pending});

    removePendingUploadPath(pending);
    EXPECT_TRUE(pendingUploadPaths().empty());
    // The same call as before now deletes the file, since only the pending mark held it back.
    utils->cleanPersistenceFiles(true);
    EXPECT_FALSE(std::filesystem::exists(pending));
}

}  // namespace
