/*
 * Puts test doubles and fresh managers into the process-wide providers that the storage code
 * reads, so a test can steer the storage through plain fields and read back what it asked for. The
 * fixture keeps a shared pointer to each installed object, and a change to the connection's or
 * services' fields shows in the next call that reads them. Installation runs from the connection
 * up to the cache manager and removal runs the other way, so the storage never outlives, as a
 * shared instance, the providers installed before it.
 */
#pragma once

// A fresh phone-side storage for each test: its own home, object store,
// local content store and cache manager, a fake connection (device UID and
// kind) and a recorder of what the storage asks of later subsystems.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLConnectionServices.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/store/ManagedObjectContext.h"
#include "support/TestSupport.h"
#include "support/app/ServiceFloorSeamDoubles.h"

namespace localstoretest {

// Answers from two fields and reports everything else as absent or unsupported. Until a test sets
// uid, the device has no UID at all, which differs from an empty one.
class FakeConnection : public VLConnectionServices {
public:
    std::optional<std::string> uid;
    long deviceKind = 0;

    std::optional<std::string> pelloranIPAddress() const override { return std::nullopt; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return uid; }
    long connectedZRVType() const override { return deviceKind; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

// Fields work in two directions: removedFromPlaylist, shownFolders and imageCacheClears fill up as
// calls arrive, while transferred, records and queue are set by the test and handed out as copies.
// Nothing here locks, so calls must not overlap across threads.
class RecordingStoreServices : public NullLocalStoreServices {
public:
    std::vector<std::optional<std::string>> removedFromPlaylist;
    std::vector<std::string> shownFolders;
    pf::Dictionary transferred;
    std::vector<VLDownloadRecordInfo> records;
    std::vector<std::optional<std::string>> queue;
    int imageCacheClears = 0;

    void removeFromPlaylistSongWithPath(const std::optional<std::string>& path) override {
        // A missing path is recorded too, as an empty optional, so the vector's size equals the
        // number of calls.
        removedFromPlaylist.push_back(path);
    }
    void showLocalContentSubfolderWithFileURLFrom3rdPartyApps(const std::string& url) override {
        shownFolders.push_back(url);
    }
    pf::Dictionary URLsTransferedBetweenApps() const override { return transferred; }
    void clearImageLoaderMemoryCache() override { ++imageCacheClears; }
    std::vector<VLDownloadRecordInfo> fetchAllDatabaseDownloadsIgnoreDevice() const override { return records; }
    std::vector<std::optional<std::string>> downloadQueueRequestURLs() const override { return queue; }
};

class LocalStoreTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::ManagedObjectContext::setConcurrencyDebugEnabled(true);
        connection_ = std::make_shared<FakeConnection>();
        VLConnectionServicesProvider::setCurrent(connection_);
        services_ = std::make_shared<RecordingStoreServices>();
        VLLocalStoreServicesProvider::setCurrent(services_);
        delegate_ = std::make_shared<VLPelloranAppDelegate>(&VLCreateObjectModel);
        VLAppDelegateProvider::setCurrent(delegate_);
        // A failure here leaves SetUp at once with store_ and cache_ still null; GoogleTest then
        // skips the test body but runs TearDown, which only clears the providers.
        ASSERT_TRUE(delegate_->persistentStoreCoordinator());
        restartStore();
        cache_ = VLCacheManager::create();
        VLCacheManager::setSharedInstance(cache_);
    }
    void TearDown() override {
        VLCacheManager::setSharedInstance(nullptr);
        VLLocalContentManager::setSharedInstance(nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
        VLLocalStoreServicesProvider::setCurrent(nullptr);
        VLConnectionServicesProvider::setCurrent(nullptr);
    }

    /// What the next start of the application finds: a new store over the same files.
    void restartStore() {
        // The delegate and cache_ stay as they are, so only the content store restarts. The
        // previous store is still the shared instance while the new one is being created.
        store_ = VLLocalContentManager::create();
        VLLocalContentManager::setSharedInstance(store_);
    }

    static void writeFile(const std::string& path, std::size_t size) {
        std::ofstream out(path, std::ios::binary);
        out << std::string(size, 'x');
        // A fatal assertion needs a void function and returns only from this helper, so the
        // calling test carries on after a failure.
        ASSERT_TRUE(out.good()) << path;
    }
    static bool exists(const std::string& path) { return pf::FileManager::defaultManager()->fileExistsAtPath(path); }
    static std::string in(const std::string& folder, const std::string& name) {
        return pf::stringByAppendingPathComponent(folder, name);
    }

    std::shared_ptr<FakeConnection> connection_;
    std::shared_ptr<RecordingStoreServices> services_;
    std::shared_ptr<VLPelloranAppDelegate> delegate_;
    std::shared_ptr<VLLocalContentManager> store_;
    std::shared_ptr<VLCacheManager> cache_;
};

}  // namespace localstoretest
