#pragma once

// An item store in the test's home and small helpers shared by the item
// model tests: a main-queue context over the store file, its threaded child,
// device pages read from the fixtures, and a recorder of what items tell
// the other subsystems.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLItemModel.h"
#include "app/core/VLItemServices.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoreErrors.h"
#include "support/TestSupport.h"

namespace itemtest {

inline std::shared_ptr<pf::ManagedObjectModel> itemModel() {
    auto model = pf::ManagedObjectModel::create("items");
    VLAddItemModelEntities(*model);
    return model;
}

inline std::string storePath() {
    return pf::Home::documents() + "/Model.sqlite";
}

/// A coordinator on the store file, a main-queue context and its private child.
struct ItemStack {
    std::shared_ptr<pf::ManagedObjectModel> model;
    std::shared_ptr<pf::PersistentStoreCoordinator> coordinator;
    pf::ManagedObjectContextPtr main;
    pf::ManagedObjectContextPtr threaded;
    pf::ErrorPtr error;

    explicit ItemStack(std::shared_ptr<pf::ManagedObjectModel> m = itemModel()) : model(std::move(m)) {
        coordinator = pf::PersistentStoreCoordinator::create(model);
        pf::Dictionary options{{pf::kMigratePersistentStoresAutomaticallyOption, true},
                               {pf::kInferMappingModelAutomaticallyOption, true}};
        coordinator->addPersistentStoreWithType(pf::kSQLiteStoreType, "", storePath(), options, &error);
        main = pf::ManagedObjectContext::create(pf::ConcurrencyType::MainQueue);
        main->setPersistentStoreCoordinator(coordinator);
        threaded = pf::ManagedObjectContext::create(pf::ConcurrencyType::PrivateQueue);
        threaded->setParentContext(main);
        threaded->setMergePolicy(pf::MergePolicy::Error);
    }

    /// Runs on the threaded context's queue and waits.
    void inThreaded(const std::function<void()>& f) const { threaded->performBlockAndWait(f); }
};

/// The entries of a device page fixture ("data" -> key).
inline pf::Array devicePage(const std::string& name, const std::string& key = "items") {
    std::ifstream in(pftest::fixturePath("devicepages/" + name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    pf::Value page = pf::JSON::JSONObjectWithString(text.str());
    const pf::Array* entries = page["data"][key].array();
    EXPECT_TRUE(entries) << name << " has no " << key;
    return entries ? *entries : pf::Array{};
}

inline pf::Dictionary entry(const std::string& page, std::size_t index, const std::string& key = "items") {
    pf::Array entries = devicePage(page, key);
    EXPECT_LT(index, entries.size());
    return index < entries.size() && entries[index].isDictionary() ? *entries[index].dictionary() : pf::Dictionary{};
}

inline pf::Dictionary json(const std::string& text) {
    pf::Value v = pf::JSON::JSONObjectWithString(text);
    EXPECT_TRUE(v.isDictionary()) << text;
    return v.isDictionary() ? *v.dictionary() : pf::Dictionary{};
}

/// Records what items tell the transfer registry and the local content store.
class RecordingServices : public VLItemServices {
public:
    struct Registration {
        std::string url;
        long type;
        unsigned long long size;
        bool added;
    };
    std::vector<Registration> registry;
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> thumbnailMaps;
    unsigned long long localBytes = 0;
    std::string client;
    std::vector<long> syncing;

    // Items are made on the main thread and on private contexts' threads at once.
    void addItemWithURL(const std::string& url, long type, unsigned long long size) override {
        std::lock_guard lock(recording_);
        registry.push_back({url, type, size, true});
    }
    void removeFromArrayItemWithURL(const std::string& url, long type) override {
        std::lock_guard lock(recording_);
        registry.push_back({url, type, 0, false});
    }
    unsigned long long calculateDownloadProgress(const VLBaseItem&) override { return localBytes; }
    void mapThumbnailUrlForLocalCopy(const std::optional<std::string>& thumbUrl, const VLBaseItem& item) override {
        std::optional<std::string> url = item.url();
        std::lock_guard lock(recording_);
        thumbnailMaps.emplace_back(thumbUrl, std::move(url));
    }
    bool duringSyncForCloudType(long cloudType) const override {
        return std::find(syncing.begin(), syncing.end(), cloudType) != syncing.end();
    }
    std::string clientIdentifier() const override { return client; }

    static std::shared_ptr<RecordingServices> install() {
        auto services = std::make_shared<RecordingServices>();
        VLItemServicesProvider::setCurrent(services);
        return services;
    }

private:
    std::mutex recording_;
};

/// Own home, a fresh item store, recording services; misuse of a context's
/// queue aborts.
class ItemStoreTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::ManagedObjectContext::setConcurrencyDebugEnabled(true);
        services_ = RecordingServices::install();
        delegate_ = std::make_shared<VLPelloranAppDelegate>(modelFactory());
        VLAppDelegateProvider::setCurrent(delegate_);
        ASSERT_TRUE(delegate_->persistentStoreCoordinator());
        ASSERT_FALSE(delegate_->persistentStoreCoordinator()->persistentStores().empty());
    }
    void TearDown() override {
        VLAppDelegateProvider::setCurrent(nullptr);
        delegate_.reset();
        VLItemServicesProvider::setCurrent(nullptr);
    }

    /// The model the store is opened with.
    virtual VLPelloranAppDelegate::ModelFactory modelFactory() const { return itemModel; }
    pf::ManagedObjectContextPtr main() const { return delegate_->managedObjectContext(); }
    pf::ManagedObjectContextPtr threaded() const { return delegate_->threadedContext(); }
    /// Runs on the threaded context's queue and waits.
    void inThreaded(const std::function<void()>& f) const { threaded()->performBlockAndWait(f); }

    std::shared_ptr<VLPelloranAppDelegate> delegate_;
    std::shared_ptr<RecordingServices> services_;
};

}  // namespace itemtest
