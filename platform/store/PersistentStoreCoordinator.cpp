/*
 * Opens a model's single SQLite store and turns URI strings back into object IDs. Both
 * `addPersistentStoreWithType` overloads end in the path version, which checks its arguments,
 * finishes the model and only then takes `mutex_` to open the store and publish `sqlite_` and
 * `store_` together. Looking up a URI needs a finished model, because the entity name in it is
 * resolved there, and gets its ID from the registry `ids_`, which the store is opened with as
 * well.
 */
#include "platform/store/PersistentStoreCoordinator.h"

#include "platform/foundation/URL.h"
#include "platform/store/StoreErrors.h"
#include "platform/store/internal/IDRegistry.h"
#include "platform/store/internal/SQLiteStore.h"

namespace pf {

std::shared_ptr<PersistentStoreCoordinator> PersistentStoreCoordinator::create(
    std::shared_ptr<ManagedObjectModel> model) {
    return std::make_shared<PersistentStoreCoordinator>(std::move(model));
}

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<ManagedObjectModel> model)
    : model_(std::move(model)), ids_(std::make_unique<store_internal::IDRegistry>(this)) {}

// Members go in reverse order of declaration, so `sqlite_` is destroyed before `ids_` and
// `model_`, both of which were passed to it by reference when it was opened.
PersistentStoreCoordinator::~PersistentStoreCoordinator() = default;

std::shared_ptr<PersistentStore> PersistentStoreCoordinator::addPersistentStoreWithType(
    const std::string& storeType, const std::string& configuration, const std::string& path, const Dictionary& options,
    ErrorPtr* error) {
    auto fail = [&](long code, const std::string& what) -> std::shared_ptr<PersistentStore> {
        if (error)
            *error = Error::create(kCocoaErrorDomain, code,
                                   Dictionary{{kLocalizedDescriptionKey, what}, {kStoreFilePathErrorKey, path}});
        return nullptr;
    };
    if (storeType != kSQLiteStoreType) return fail(kPersistentStoreInvalidTypeError, "Unknown store type.");
    if (!configuration.empty()) return fail(kPersistentStoreInvalidTypeError, "The model has no configurations.");
    if (!model_) return fail(kPersistentStoreOpenError, "The coordinator has no model.");
    ErrorPtr modelError;
    // Finished before `mutex_` is taken; `finish` may be called repeatedly and from any thread, so
    // callers racing here get the same answer.
    if (!model_->finish(&modelError)) {
        if (error) *error = modelError;
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    if (sqlite_) return fail(kPersistentStoreOpenError, "The coordinator already has a store.");
    auto sqlite = store_internal::SQLiteStore::open(*model_, path, options, *ids_, error);
    if (!sqlite) return nullptr;
    // The identifier is read here, before the next line moves `sqlite` away. A failed open returns
    // earlier with both members still null, so a later call can try again.
    store_ = std::make_shared<PersistentStore>(storeType, path, sqlite->identifier(), options);
    sqlite_ = std::move(sqlite);
    return store_;
}

std::shared_ptr<PersistentStore> PersistentStoreCoordinator::addPersistentStoreWithType(
    const std::string& storeType, const std::string& configuration, const std::shared_ptr<URL>& url,
    const Dictionary& options, ErrorPtr* error) {
    // Takes no lock itself: the path overload locks `mutex_`, which is not recursive.
    if (!url || !url->isFileURL()) {
        if (error)
            *error = Error::create(kCocoaErrorDomain, kPersistentStoreOpenError,
                                   Dictionary{{kLocalizedDescriptionKey, std::string("The store needs a file URL.")},
                                              {kURLErrorKey, url ? url->absoluteString() : std::string()}});
        return nullptr;
    }
    return addPersistentStoreWithType(storeType, configuration, url->path(), options, error);
}

std::vector<std::shared_ptr<PersistentStore>> PersistentStoreCoordinator::persistentStores() const {
    std::lock_guard lock(mutex_);
    if (!store_) return {};
    return {store_};
}

ManagedObjectIDPtr PersistentStoreCoordinator::managedObjectIDForURIRepresentation(const std::string& uri) const {
    static const std::string scheme = "pfstore://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return nullptr;
    std::size_t hostEnd = uri.find('/', scheme.size());
    if (hostEnd == std::string::npos) return nullptr;
    std::string host = uri.substr(scheme.size(), hostEnd - scheme.size());
    std::size_t entityEnd = uri.find('/', hostEnd + 1);
    // The second test guarantees a character after the slash for `kind` to read.
    if (entityEnd == std::string::npos || entityEnd + 2 > uri.size()) return nullptr;
    std::string entityName = uri.substr(hostEnd + 1, entityEnd - hostEnd - 1);
    char kind = uri[entityEnd + 1];
    std::string digits = uri.substr(entityEnd + 2);
    if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
        return nullptr;
    const EntityDescription* entity = model_->isFinished() ? model_->entityNamed(entityName) : nullptr;
    if (!entity) return nullptr;
    ManagedObjectIDPtr id;
    if (kind == 't' && host.empty()) {
        id = ids_->findTemporary(std::stoull(digits));
    } else if (kind == 'p' && !host.empty()) {
        if (host != ids_->storeIdentifier()) return nullptr;
        long long pk = std::stoll(digits);
        id = ids_->findPermanent(pk);
        if (!id) id = ids_->permanent(entity, pk);
    }
    // The lookups go by number alone, so the ID found may belong to another entity. It is accepted
    // anywhere in the same inheritance tree, since the URI may name a parent or sibling, and
    // refused when the roots differ.
    if (id && !id->entity().isKindOfEntity(*entity->rootEntity())) return nullptr;
    return id;
}

void PersistentStoreCoordinator::setSQLDebugObserver(std::function<void(const std::string& sql)> observer) {
    store_internal::setSQLObserver(std::move(observer));
}

}  // namespace pf
