#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/store/ManagedObjectID.h"
#include "platform/store/ManagedObjectModel.h"

namespace pf {

class URL;

namespace store_internal {
class SQLiteStore;
class IDRegistry;
}  // namespace store_internal

/// One store added to a coordinator.
class PersistentStore : public Object {
public:
    PersistentStore(std::string type, std::string path, std::string identifier, Dictionary options)
        : type_(std::move(type)),
          path_(std::move(path)),
          identifier_(std::move(identifier)),
          options_(std::move(options)) {}
    const std::string& type() const { return type_; }
    /// The file's path.
    const std::string& URL() const { return path_; }
    const std::string& identifier() const { return identifier_; }
    const Dictionary& options() const { return options_; }

private:
    std::string type_, path_, identifier_;
    Dictionary options_;
};

/// Connects the model with the store file; every context chain ends in one.
/// Thread-safe: it serialises all store access.
class PersistentStoreCoordinator : public Object {
public:
    static std::shared_ptr<PersistentStoreCoordinator> create(std::shared_ptr<ManagedObjectModel> model);
    explicit PersistentStoreCoordinator(std::shared_ptr<ManagedObjectModel> model);
    ~PersistentStoreCoordinator() override;

    const std::shared_ptr<ManagedObjectModel>& managedObjectModel() const { return model_; }

    /// Opens (creating) a SQLite store at the path, in write-ahead-log mode.
    /// With kMigratePersistentStoresAutomaticallyOption and
    /// kInferMappingModelAutomaticallyOption both YES, a store written by an
    /// older model is migrated. None, with an error whose user info names
    /// the file and the cause, when the store cannot be used. One store per
    /// coordinator; no configurations.
    std::shared_ptr<PersistentStore> addPersistentStoreWithType(const std::string& storeType,
                                                                const std::string& configuration,
                                                                const std::string& path, const Dictionary& options,
                                                                ErrorPtr* error = nullptr);
    /// The same for a file URL.
    std::shared_ptr<PersistentStore> addPersistentStoreWithType(const std::string& storeType,
                                                                const std::string& configuration,
                                                                const std::shared_ptr<URL>& url,
                                                                const Dictionary& options, ErrorPtr* error = nullptr);
    std::vector<std::shared_ptr<PersistentStore>> persistentStores() const;

    /// Hears the SQL text of every statement the stores of this process
    /// prepare (the platform's SQL debug output); none stops it. For
    /// diagnosis and tests: a query plan can be asked of the same text.
    static void setSQLDebugObserver(std::function<void(const std::string& sql)> observer);

    /// The identifier printed by `URIRepresentation`, while the object it
    /// names is known to this coordinator (stored, or new and alive).
    ManagedObjectIDPtr managedObjectIDForURIRepresentation(const std::string& uri) const;

    // Store internals.
    store_internal::IDRegistry& objectIDs() { return *ids_; }
    /// Runs `f` with the store (null when none was added) under the lock.
    template <class F>
    auto withStore(F&& f) {
        std::lock_guard lock(mutex_);
        return f(sqlite_.get());
    }

private:
    std::shared_ptr<ManagedObjectModel> model_;
    std::unique_ptr<store_internal::IDRegistry> ids_;
    mutable std::mutex mutex_;
    std::unique_ptr<store_internal::SQLiteStore> sqlite_;
    std::shared_ptr<PersistentStore> store_;
};

using PersistentStoreCoordinatorPtr = std::shared_ptr<PersistentStoreCoordinator>;

}  // namespace pf
