// The cache database: records of the cache manager's cached images and
// songs, in the object store. Every compared value is bound as a query
// argument (the store has no predicate-from-text form).

#include <algorithm>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheRecords.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/Thread.h"
#include "platform/store/FetchRequest.h"

namespace {

constexpr char kLocalContentManagerCacheDBClassName[] = "VLLocalContentManager";

// Only records the failure and leaves the next step to the caller. The error can be null, as when
// the size query returns no rows without reporting one.
void logFailure(const char* method, const pf::ErrorPtr& error) {
    VLFileLogFrom(kLocalContentManagerCacheDBClassName, method, VLLogLevelError, VLLogContextSys,
                  "Cache database request failed: %@", error);
}

/// This device's records: the connection's UID, or none when no device is current.
pf::Predicate thisDevice() {
    // A missing connection and a connection without a UID are treated alike: both select the
    // records stored with no device.
    auto connection = VLConnectionServicesProvider::current();
    auto uid = connection ? connection->UID() : std::nullopt;
    return uid ? (pf::key("deviceID") == *uid) : pf::key("deviceID").isNil();
}

// Reads the UID just as thisDevice() does, and the two must stay in step. A record saved with this
// value is found again only if the predicate compares with the same one, including the case of
// none.
std::optional<std::string> currentUID() {
    auto connection = VLConnectionServicesProvider::current();
    return connection ? connection->UID() : std::nullopt;
}

/// All objects of the entity.
struct All {};

// None means the request failed and has been logged, while an empty vector means that nothing
// matched. Callers that delete or read stop on none.
std::optional<std::vector<pf::ManagedObjectPtr>> run(const pf::ManagedObjectContextPtr& context,
                                                     pf::FetchRequest& request, const char* method) {
    pf::ErrorPtr error;
    auto result = context->executeFetchRequest(request, &error);
    if (!result) logFailure(method, error);
    return result;
}

// The All tag makes an unfiltered fetch visible at the call. The overload below demands a
// predicate, so one cannot be dropped by accident.
std::optional<std::vector<pf::ManagedObjectPtr>> fetch(const pf::ManagedObjectContextPtr& context, const char* entity,
                                                       All, std::vector<pf::SortDescriptor> order, const char* method) {
    auto request = pf::FetchRequest::fetchRequestWithEntityName(entity);
    request->setSortDescriptors(std::move(order));
    return run(context, *request, method);
}

std::optional<std::vector<pf::ManagedObjectPtr>> fetch(const pf::ManagedObjectContextPtr& context, const char* entity,
                                                       const pf::Predicate& predicate,
                                                       std::vector<pf::SortDescriptor> order, const char* method) {
    auto request = pf::FetchRequest::fetchRequestWithEntityName(entity);
    request->setPredicate(predicate);
    request->setSortDescriptors(std::move(order));
    return run(context, *request, method);
}

/// Saves after a change: the main context directly, a threaded one into its
/// parent through the application delegate.
void saveChanges(const pf::ManagedObjectContextPtr& context) {
    // On the main thread the context is saved only if it has changes, so calling this after
    // deleting nothing costs no write. A failed save is logged but not rolled back, and the
    // changes stay pending in the context. The thread test here mirrors the one that picked the
    // context, so pass the current context and no other.
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return;
    if (pf::Thread::isMainThread()) {
        pf::ErrorPtr error;
        if (context->hasChanges() && !context->save(&error)) logFailure("save", error);
    } else {
        (void)delegate->saveThreadedContext(context);
    }
}

// Looks at the context and then one parent up, which covers a threaded context whose parent owns
// the store. It does not climb further.
bool hasStore(const pf::ManagedObjectContextPtr& context) {
    if (!context) return false;
    if (context->persistentStoreCoordinator()) return true;
    auto parent = context->parentContext();
    return parent && parent->persistentStoreCoordinator();
}

// Each kind of record keeps its date under its own name, and this brings them together for
// sorting. A record of another kind has no date and so sorts ahead of the dated ones.
std::optional<pf::Date> evictionDate(const pf::ManagedObjectPtr& record) {
    if (auto item = std::dynamic_pointer_cast<VLCacheItem>(record)) return item->cacheDate();
    if (auto thumbnail = std::dynamic_pointer_cast<VLThumbnailCacheItem>(record)) return thumbnail->cacheDate();
    if (auto mapping = std::dynamic_pointer_cast<VLCacheMapping>(record)) return mapping->cacheInsertDate();
    return std::nullopt;
}

// A mapping is identified by URL and type together, with no device. Unlike an image record, one
// saved while a certain device was connected is found with any other.
pf::Predicate mappingOf(const std::string& url, unsigned long itemType) {
    return pf::key("itemURL") == url && pf::key("itemType") == static_cast<long long>(itemType);
}

}  // namespace

// The main thread gets the delegate's main context and other threads get a threaded one. Null
// means that no delegate is installed.
pf::ManagedObjectContextPtr VLLocalContentManager::currentManagedObjectContext() {
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return nullptr;
    return pf::Thread::isMainThread() ? delegate->managedObjectContext() : delegate->threadedContext();
}

// Returns only after the work has run, on either path, which is why the callers' lambdas can
// capture locals by reference and fill in results. Without a context the work is skipped, and
// callers return their initial value: none, 0 or an empty list.
void VLLocalContentManager::performWithCurrentContext(
    const std::function<void(const pf::ManagedObjectContextPtr&)>& work) {
    auto context = currentManagedObjectContext();
    if (!context) return;
    if (pf::Thread::isMainThread())
        work(context);
    else
        context->performBlockAndWait([&] { work(context); });
}

// ---- Image records

VLLocalContentManager::CacheDBItemFacts VLLocalContentManager::cacheDBFactsOf(const VLBaseItem& item) {
    // Copies the few values needed, so that the saving step never touches the item on another
    // context's queue.
    return CacheDBItemFacts{item.url(), item.title(), item.size()};
}

void VLLocalContentManager::saveInCacheDBItem(VLBaseItem& item, const std::string& cacheURL, unsigned long itemType,
                                              const std::optional<pf::Date>& itemCreationDate) {
    // The item belongs to the caller's context: read it before changing queues.
    saveInCacheDBItem(cacheDBFactsOf(item), cacheURL, itemType, itemCreationDate);
}

void VLLocalContentManager::saveInCacheDBItem(const CacheDBItemFacts& item, const std::string& cacheURL,
                                              unsigned long itemType, const std::optional<pf::Date>& itemCreationDate) {
    const auto& url = item.url;
    const auto& title = item.title;
    const auto size = item.size;
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        if (!hasStore(context)) return;
        // The check covers device and URL but not type. An item without a URL is compared with
        // records that have none, so a device keeps one such record.
        auto existing = fetch(context, kVLCacheItemEntity,
                              thisDevice() && (url ? pf::key("itemURL") == *url : pf::key("itemURL").isNil()), {},
                              "saveInCacheDBItem");
        // The first save wins: a second save of the same URL leaves the old cache URL, size and
        // date as they were. Remove the record first to replace it. A failed lookup does not stop
        // here and goes on to insert.
        if (existing && !existing->empty()) return;
        auto record = context->insertNewObject<VLCacheItem>(kVLCacheItemEntity);
        if (!record) return;
        record->setDeviceID(currentUID());
        record->setItemName(title);
        record->setItemURL(url);
        record->setItemSize(size);
        record->setItemType(itemType);
        record->setCacheURL(cacheURL);
        // The moment of caching, by which records are later ordered. The item's own creation time
        // is kept apart from it.
        record->setCacheDate(pf::Date::now());
        record->setItemCreationTime(itemCreationDate);
        saveChanges(context);
    });
}

// Deletes this device's records only. A record of the same URL saved for another device stays.
void VLLocalContentManager::removeFromCacheDBItemWithURL(const std::string& url) {
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        if (!hasStore(context)) return;
        auto records = fetch(context, kVLCacheItemEntity, thisDevice() && pf::key("itemURL") == url, {},
                             "removeFromCacheDBItemWithURL");
        if (!records) return;
        for (const auto& record : *records) context->deleteObject(record);
        saveChanges(context);
    });
}

// Clears the image records of all devices, but not the mappings, which removeAllDBCacheMappings
// handles.
void VLLocalContentManager::removeAllItemsFromCacheDB() {
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        if (!hasStore(context)) return;
        auto records = fetch(context, kVLCacheItemEntity, All{}, {}, "removeAllItemsFromCacheDB");
        if (!records) return;
        for (const auto& record : *records) context->deleteObject(record);
        saveChanges(context);
    });
}

std::optional<std::vector<pf::ManagedObjectPtr>> VLLocalContentManager::getAllCacheURLsFromCacheDBForType(
    unsigned long itemType, bool ordered) {
    // Stays none when there is no context, no store or the fetch fails. An empty list means that
    // the device has nothing cached of this type.
    std::optional<std::vector<pf::ManagedObjectPtr>> result;
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        if (!hasStore(context)) return;
        std::vector<pf::SortDescriptor> order;
        // Descending, so the newest come first. The query that can ignore the device sorts the
        // other way, oldest first.
        if (ordered) order.emplace_back("cacheDate", false);
        result =
            fetch(context, kVLCacheItemEntity, thisDevice() && pf::key("itemType") == static_cast<long long>(itemType),
                  order, "getAllCacheURLsFromCacheDBForType");
    });
    return result;
}

std::optional<std::vector<pf::ManagedObjectPtr>> VLLocalContentManager::getAllCacheURLsFromCacheDBIgnoreDevice(
    bool ignoreDevice, bool ordered) {
    std::optional<std::vector<pf::ManagedObjectPtr>> result;
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        if (!hasStore(context)) return;
        std::vector<pf::SortDescriptor> order;
        if (ordered) order.emplace_back("cacheDate", true);
        auto request = pf::FetchRequest::fetchRequestWithEntityName(kVLCacheItemEntity);
        // Leaving the predicate out returns the records of every device.
        if (!ignoreDevice) request->setPredicate(thisDevice());
        request->setSortDescriptors(order);
        // Loads the attribute values with the fetch, so that reading dates or sizes along the list
        // does not go back to the store for each record.
        request->setReturnsObjectsAsFaults(false);
        result = run(context, *request, "getAllCacheURLsFromCacheDBIgnoreDevice");
    });
    return result;
}

std::vector<pf::ManagedObjectPtr> VLLocalContentManager::getAllCacheDataFromCacheDBIgnoreDevice(bool ignoreDevice,
                                                                                                bool ordered) {
    // Merges image records and mappings into one list by age. Mappings have no device, so all of
    // them are included even when ignoreDevice is false. The final sort always runs, so the
    // ordered flag only affects how image records with equal dates, or none, are placed.
    std::vector<pf::ManagedObjectPtr> records;
    // A failed fetch counts as empty, so the other half is still returned.
    if (auto items = getAllCacheURLsFromCacheDBIgnoreDevice(ignoreDevice, ordered)) records = std::move(*items);
    if (auto mappings = allDBCacheMappings()) records.insert(records.end(), mappings->begin(), mappings->end());
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr&) {
        // The dates are read once, in the context, and the comparison then works on these copies
        // without going back to the records.
        std::vector<std::pair<std::optional<pf::Date>, pf::ManagedObjectPtr>> dated;
        dated.reserve(records.size());
        // std::move is only a cast here. The pointer is emptied inside emplace_back, after
        // evictionDate has returned, so the date is read while record still points to its object.
        for (auto& record : records) dated.emplace_back(evictionDate(record), std::move(record));
        // Undated records first, then oldest first; equal ones keep their order.
        std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
            // True only if the first is undated and the second dated, so two undated records count
            // as equal, as the sort requires. Dates of none, 200, none and 100 come out as none,
            // none, 100 and 200.
            if (!a.first || !b.first) return !a.first && b.first;
            return a.first->timeIntervalSinceReferenceDate() < b.first->timeIntervalSinceReferenceDate();
        });
        // The moves above left null pointers behind, so the list is emptied before it is refilled.
        records.clear();
        for (auto& entry : dated) records.push_back(std::move(entry.second));
    });
    return records;
}

// Lets the store add up the sizes without loading the records. The total covers image records of
// all devices. Mappings are counted separately by allDBCacheMappingsSizeSum.
unsigned long long VLLocalContentManager::getCacheSizeFromCacheDB() {
    unsigned long long total = 0;
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        if (!hasStore(context)) return;
        auto request = pf::FetchRequest::fetchRequestWithEntityName(kVLCacheItemEntity);
        request->setPropertiesToFetch(
            {pf::ExpressionDescription("sumSize", pf::Expression::sum("itemSize"), pf::AttributeType::Double)});
        pf::ErrorPtr error;
        auto rows = context->executeFetchRequestForDictionaries(*request, &error);
        if (!rows || rows->empty()) {
            logFailure("getCacheSizeFromCacheDB", error);
            return;
        }
        // The sum arrives as a double, which holds whole byte counts exactly up to 2 to the power
        // of 53.
        double sum = rows->front()["sumSize"].doubleValue();
        // Converting a negative double to an unsigned integer is undefined, so anything not above
        // 0 becomes 0.
        total = sum > 0 ? static_cast<unsigned long long>(sum) : 0;
    });
    return total;
}

// ---- Mappings

std::optional<std::string> VLLocalContentManager::cacheMappingURLForPath(const std::string& url,
                                                                         unsigned long itemType) {
    std::optional<std::string> path;
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        auto mappings = fetch(context, kVLCacheMappingEntity, mappingOf(url, itemType), {}, "cacheMappingURLForPath");
        // Saving refuses a second mapping for the same URL and type, so one match is the normal
        // case. If there are several, the last is used, and no order was asked for.
        if (!mappings || mappings->empty()) return;
        if (auto mapping = std::dynamic_pointer_cast<VLCacheMapping>(mappings->back())) path = mapping->cacheURL();
    });
    return path;
}

void VLLocalContentManager::saveInDBCacheMappingWithInitialURL(const std::string& url, const std::string& cacheURL,
                                                               unsigned long long itemSize, unsigned long itemType) {
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        auto existing =
            fetch(context, kVLCacheMappingEntity, mappingOf(url, itemType), {}, "saveInDBCacheMappingWithInitialURL");
        // An existing mapping is kept unchanged, even if the new cache URL or size differs. Remove
        // it first to replace it.
        if (existing && !existing->empty()) return;
        auto mapping = context->insertNewObject<VLCacheMapping>(kVLCacheMappingEntity);
        if (!mapping) return;
        mapping->setItemURL(url);
        mapping->setItemSize(itemSize);
        mapping->setItemType(itemType);
        mapping->setCacheURL(cacheURL);
        mapping->setCacheInsertDate(pf::Date::now());
        saveChanges(context);
    });
}

// Only the given type is removed: with mappings of one URL under types 1 and 2, removing type 1
// leaves type 2 in place.
void VLLocalContentManager::removeFromDBCacheMappingForInitialURL(const std::string& url, unsigned long itemType) {
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        auto mappings = fetch(context, kVLCacheMappingEntity, mappingOf(url, itemType), {},
                              "removeFromDBCacheMappingForInitialURL");
        if (!mappings) return;
        for (const auto& mapping : *mappings) context->deleteObject(mapping);
        saveChanges(context);
    });
}

void VLLocalContentManager::removeAllDBCacheMappings() {
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        auto mappings = fetch(context, kVLCacheMappingEntity, All{}, {}, "removeAllDBCacheMappings");
        if (!mappings) return;
        // Saves after each deletion, unlike removeAllItemsFromCacheDB, which saves once at the
        // end. If the loop is cut short, the deletions made so far have already been saved.
        for (const auto& mapping : *mappings) {
            context->deleteObject(mapping);
            saveChanges(context);
        }
    });
}

std::optional<std::vector<pf::ManagedObjectPtr>> VLLocalContentManager::allDBCacheMappings() {
    // None reports a missing context or a failed fetch, and an empty list that there are no
    // mappings. The records belong to the calling thread's context and should be used there.
    std::optional<std::vector<pf::ManagedObjectPtr>> result;
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        result = fetch(context, kVLCacheMappingEntity, All{}, {}, "allDBCacheMappings");
    });
    return result;
}

unsigned long long VLLocalContentManager::allDBCacheMappingsSizeSum() {
    unsigned long long sum = 0;
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        auto mappings = fetch(context, kVLCacheMappingEntity, All{}, {}, "allDBCacheMappingsSizeSum");
        if (!mappings) return;
        // Adds the sizes in memory, so every mapping is loaded, where the image total is left to
        // the store.
        for (const auto& object : *mappings)
            if (auto mapping = std::dynamic_pointer_cast<VLCacheMapping>(object)) sum += mapping->itemSize();
    });
    return sum;
}

// ---- Any record

void VLLocalContentManager::removeFromCacheDBItem(const pf::ManagedObjectPtr& record) {
    if (!record) return;
    performWithCurrentContext([&](const pf::ManagedObjectContextPtr& context) {
        if (!hasStore(context)) return;
        std::optional<std::vector<pf::ManagedObjectPtr>> doomed;
        const std::string& entity = record->entity().name();
        // A record is recognised by its class or by its entity name, so one that was not created
        // as the expected class is still handled. That is also why the values are read by key and
        // not through the typed getters.
        if (auto item = std::dynamic_pointer_cast<VLCacheItem>(record); item || entity == kVLCacheItemEntity) {
            pf::Value url = record->valueForKey("itemURL");
            // Matches by URL without the device, so this deletes the URL's image records for all
            // devices, where removeFromCacheDBItemWithURL keeps to the current one.
            doomed = fetch(context, kVLCacheItemEntity, pf::key("itemURL") == url, {}, "removeFromCacheDBItem");
        } else if (auto mapping = std::dynamic_pointer_cast<VLCacheMapping>(record);
                   mapping || entity == kVLCacheMappingEntity) {
            // The same pair of URL and type that mappingOf uses, taken from the record itself.
            doomed = fetch(context, kVLCacheMappingEntity,
                           pf::key("itemURL") == record->valueForKey("itemURL") &&
                               pf::key("itemType") == record->valueForKey("itemType"),
                           {}, "removeFromCacheDBItem");
        } else if (auto thumbnail = std::dynamic_pointer_cast<VLThumbnailCacheItem>(record);
                   thumbnail || entity == kVLThumbnailCacheItemEntity) {
            doomed = fetch(context, kVLThumbnailCacheItemEntity, pf::key("thumbURL") == record->valueForKey("thumbURL"),
                           {}, "removeFromCacheDBItem");
        } else {
            // Other kinds have no known key to search by, so just the given record is deleted.
            doomed = std::vector<pf::ManagedObjectPtr>{record};
        }
        // A failed lookup ends here with nothing deleted or saved.
        if (!doomed) return;
        for (const auto& object : *doomed) context->deleteObject(object);
        saveChanges(context);
    });
}
