// The favourites: one stored record per pinned item and device.

#include "app/content/VLContentServices.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLItemTitles.h"
#include "app/content/VLObjectStoreUtilities.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLUtils.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/store/FetchRequest.h"

namespace {

constexpr char kUrl[] = "url";
constexpr char kUniqueIdentifier[] = "uniqueIdentifier";
constexpr char kDeviceUID[] = "deviceUID";
constexpr char kTitle[] = "title";
constexpr long kRootViewContentType = 24;

using Comparison = pf::SortDescriptor::Comparison;

// Null stands for no connection or no UID. The look-ups then compare deviceUID with null, and a
// record created in that state has its deviceUID left unset.
pf::Value connectedUID() {
    auto connection = contentConnectionServices();
    std::optional<std::string> uid = connection ? connection->UID() : std::nullopt;
    return uid ? pf::Value(*uid) : pf::Value::null();
}

pf::ManagedObjectContextPtr mainContext() {
    auto delegate = VLAppDelegateProvider::current();
    return delegate ? delegate->managedObjectContext() : nullptr;
}

pf::ManagedObjectContextPtr threadedContext() {
    auto delegate = VLAppDelegateProvider::current();
    return delegate ? delegate->threadedContext() : nullptr;
}

// Runs `f` where the item's fields may be read.
void onItemQueue(const VLBaseItemPtr& item, const std::function<void()>& f) {
    auto context = item->managedObjectContext();
    // Waiting for the block is what lets it fill the caller's locals by reference. An item without
    // a context belongs to no queue and is read directly.
    if (context) {
        context->performBlockAndWait(f);
    } else {
        f();
    }
}

// What a pin or a look-up needs of an object, copied where the object lives,
// so that the background work never touches it.
struct Lookup {
    std::optional<std::string> url;
    std::optional<std::string> uniqueIdentifier;
};

// Returns nothing for an object that is neither a base item nor a favourite, null included. The
// strings in a returned Lookup may still be missing or empty.
std::optional<Lookup> lookupOf(const pf::ObjectPtr& object) {
    if (auto item = std::dynamic_pointer_cast<VLBaseItem>(object)) {
        Lookup lookup;
        onItemQueue(item, [&] {
            lookup.url = item->url();
            lookup.uniqueIdentifier = item->uniqueIdentifier();
        });
        return lookup;
    }
    if (auto favorite = std::dynamic_pointer_cast<VLFavoriteItem>(object)) {
        Lookup lookup;
        auto read = [&] {
            lookup.url = favorite->url();
            lookup.uniqueIdentifier = favorite->uniqueIdentifier();
        };
        if (auto context = favorite->managedObjectContext()) {
            context->performBlockAndWait(read);
        } else {
            read();
        }
        return lookup;
    }
    return std::nullopt;
}

// What a new record needs from an item, held as values so that it can cross to the threaded
// context's queue. An empty rootContentType means that the record's field is not set.
struct PinFacts {
    Lookup lookup;
    pf::Dictionary dictionary;
    std::string itemClass;
    std::optional<std::string> titleForCell;
    std::string contentTypeName;
    std::optional<std::string> baseItemID;
    long long pinPriority = 0;
    std::optional<long long> rootContentType;
};

PinFacts pinFactsOf(const VLBaseItemPtr& item, unsigned long contentType) {
    PinFacts facts;
    onItemQueue(item, [&] {
        facts.lookup.url = item->url();
        facts.lookup.uniqueIdentifier = item->uniqueIdentifier();
        facts.dictionary = item->convertToDictionary();
        facts.itemClass = item->className();
        facts.titleForCell = titleForItem(item, true);
        long itemType = item->itemContentType();
        // A negative type would wrap to a huge unsigned number, so it counts as 0 for the name and
        // the priority.
        unsigned long type = itemType < 0 ? 0 : static_cast<unsigned long>(itemType);
        facts.contentTypeName = VLUtils::nameForContentType(type);
        facts.pinPriority = VLUtils::favoritesSortingPriorityForContentType(type);
        facts.baseItemID = item->entityID();
        // A content type passed by the caller wins. With 0, only an item of the root view type
        // gets one, taken from its idx.
        if (contentType != 0) {
            facts.rootContentType = static_cast<long long>(contentType);
        } else if (itemType == kRootViewContentType) {
            facts.rootContentType = item->idx();
        }
    });
    return facts;
}

// The favourite records of the connected device with the key's value.
std::optional<VLManagedObjects> favoritesWith(const char* key, const std::string& value,
                                              const pf::ManagedObjectContextPtr& context) {
    // A missing context is reported as no result rather than an empty list, though the callers
    // treat the two alike.
    if (!context) return std::nullopt;
    // The device is part of the match: one address pinned on two devices has two records, and only
    // that of the connected one is found.
    pf::Predicate condition = pf::Key(key) == pf::Value(value) && pf::Key(kDeviceUID) == connectedUID();
    return coreDataItemsForPredicateAndSortDescriptors(
        context, kVLFavoriteItemEntity, condition,
        {pf::SortDescriptor(key, true, Comparison::LocalizedCaseInsensitiveCompare)});
}

// Exactly one match is required; none and several both give null.
VLFavoriteItemPtr onlyFavorite(const std::optional<VLManagedObjects>& found) {
    if (!found || found->size() != 1) return nullptr;
    return std::dynamic_pointer_cast<VLFavoriteItem>(found->front());
}

// A non-empty address decides alone; the identifier is tried only for a look-up without one, not
// after an address that found nothing. isItemPinned keeps the same order, so the two must change
// together.
VLFavoriteItemPtr favoriteFor(const Lookup& lookup, const pf::ManagedObjectContextPtr& context) {
    if (lookup.url && !lookup.url->empty()) return onlyFavorite(favoritesWith(kUrl, *lookup.url, context));
    if (lookup.uniqueIdentifier && !lookup.uniqueIdentifier->empty())
        return onlyFavorite(favoritesWith(kUniqueIdentifier, *lookup.uniqueIdentifier, context));
    return nullptr;
}

// Saves the threaded context, then the main one on its queue, then calls
// the completion there. Save errors are not reported.
void saveBothThenComplete(const pf::ManagedObjectContextPtr& threaded, bool save, std::function<void()> completion) {
    // This has to run on the threaded context's queue, which is where both callers call from. When
    // save is false both saves are skipped, yet the completion still arrives by way of the main
    // context.
    if (save && threaded->hasChanges()) (void)threaded->save();
    auto main = mainContext();
    if (!main) {
        if (completion) pf::DispatchQueue::main().async(std::move(completion));
        return;
    }
    main->performBlock([main, save, completion = std::move(completion)] {
        if (save && main->hasChanges()) (void)main->save();
        if (completion) completion();
    });
}

}  // namespace

// The item facts are read first, on each item's own queue, and one block on the threaded context
// then does the inserting, so this may return before the records exist. The completion is called
// on the main side in each case, even if there was nothing to insert.
void VLDataManager::createFavoritesFromItems(const std::vector<VLBaseItemPtr>& items, unsigned long contentType,
                                             std::function<void()> completion) {
    auto threaded = threadedContext();
    if (!threaded) {
        // Without a context the completion is still called, so that a caller waiting for it is not
        // left hanging.
        if (completion) pf::DispatchQueue::main().async(std::move(completion));
        return;
    }
    std::vector<PinFacts> pins;
    for (auto& item : items) {
        if (item) pins.push_back(pinFactsOf(item, contentType));
    }
    // Read once here, so the new records carry the device connected when pinning was asked for.
    pf::Value uid = connectedUID();
    threaded->performBlock([threaded, pins = std::move(pins), uid, completion = std::move(completion)]() mutable {
        for (auto& pin : pins) {
            // Without a URL or an identifier a pin could never be found again.
            bool findable = (pin.lookup.url && !pin.lookup.url->empty()) ||
                            (pin.lookup.uniqueIdentifier && !pin.lookup.uniqueIdentifier->empty());
            if (!findable || favoriteFor(pin.lookup, threaded)) continue;
            auto favorite = std::dynamic_pointer_cast<VLFavoriteItem>(
                threaded->insertNewObjectForEntityForName(kVLFavoriteItemEntity));
            if (!favorite) continue;
            favorite->setCreationDate(pf::Date::now());
            if (const std::string* s = uid.string()) favorite->setDeviceUID(*s);
            // The record's pinItemContentType takes the sorting priority, not the content type
            // itself; the name of the type goes to contentTypeName.
            favorite->setPinItemContentType(pin.pinPriority);
            // A dictionary that cannot be archived leaves the record without it.
            (void)favorite->setItemDictionary(pin.dictionary);
            favorite->setItemClass(pin.itemClass);
            favorite->setUrl(pin.lookup.url);
            favorite->setTitleForCell(pin.titleForCell);
            favorite->setUniqueIdentifier(pin.lookup.uniqueIdentifier);
            favorite->setContentTypeName(pin.contentTypeName);
            favorite->setBaseItemID(pin.baseItemID);
            if (pin.rootContentType) favorite->setRootContentType(pin.rootContentType);
        }
        saveBothThenComplete(threaded, true, std::move(completion));
    });
}

// Takes base items and favourites mixed, reduces them to look-ups before it leaves the caller's
// thread, and deletes the matching records on the threaded context. Objects of other types and
// those without a matching record are passed over.
void VLDataManager::deleteFavoriteItems(const std::vector<pf::ObjectPtr>& items, std::function<void()> completion) {
    auto threaded = threadedContext();
    if (!threaded) {
        if (completion) pf::DispatchQueue::main().async(std::move(completion));
        return;
    }
    std::vector<Lookup> lookups;
    for (auto& object : items) {
        if (std::optional<Lookup> lookup = lookupOf(object)) lookups.push_back(*lookup);
    }
    threaded->performBlock([threaded, lookups = std::move(lookups), completion = std::move(completion)]() mutable {
        // The records are gathered before the first deletion, and the list then tells whether
        // there is anything to save.
        std::vector<VLFavoriteItemPtr> found;
        for (auto& lookup : lookups) {
            if (auto favorite = favoriteFor(lookup, threaded)) found.push_back(favorite);
        }
        for (auto& favorite : found) threaded->deleteObject(favorite);
        saveBothThenComplete(threaded, !found.empty(), std::move(completion));
    });
}

// The record comes from the context passed in and is to be used on that context's queue.
VLFavoriteItemPtr VLDataManager::getFavoriteItem(const pf::ObjectPtr& object,
                                                 const pf::ManagedObjectContextPtr& context) {
    std::optional<Lookup> lookup = lookupOf(object);
    if (!lookup || !context) return nullptr;
    return favoriteFor(*lookup, context);
}

bool VLDataManager::isItemPinned(const pf::ObjectPtr& object, const pf::ManagedObjectContextPtr& context) {
    std::optional<Lookup> lookup = lookupOf(object);
    if (!lookup) return false;
    if (lookup->url && !lookup->url->empty()) return isItemWithURLPinned(*lookup->url, context);
    if (lookup->uniqueIdentifier && !lookup->uniqueIdentifier->empty())
        return isItemWithIdentiferPinned(*lookup->uniqueIdentifier, context);
    return false;
}

bool VLDataManager::isItemWithURLPinned(const std::string& url, const pf::ManagedObjectContextPtr& context) {
    std::optional<VLManagedObjects> found = favoritesWith(kUrl, url, context);
    return found && found->size() == 1;
}

bool VLDataManager::isItemWithIdentiferPinned(const std::string& identifier,
                                              const pf::ManagedObjectContextPtr& context) {
    std::optional<VLManagedObjects> found = favoritesWith(kUniqueIdentifier, identifier, context);
    return found && found->size() == 1;
}

// Goes the way back from a favourite to the stored item. Unlike favoriteFor it falls back: when
// the address finds no single item, one whose title equals the favourite's uniqueIdentifier is
// sought, so the identifier "Jazz" finds the item titled "Jazz".
VLBaseItemPtr VLDataManager::findBaseItemByFavoriteItem(const VLFavoriteItemPtr& favorite,
                                                        const pf::ManagedObjectContextPtr& context) {
    if (!favorite || !context) return nullptr;
    // lookupOf returns a value for each non-null favourite, so the dereferences below need no
    // test.
    std::optional<Lookup> lookup = lookupOf(favorite);
    auto only = [](const std::optional<VLManagedObjects>& found) -> VLBaseItemPtr {
        if (!found || found->size() != 1) return nullptr;
        return std::dynamic_pointer_cast<VLBaseItem>(found->front());
    };
    if (lookup->url) {
        auto byUrl = coreDataItemsForPredicateAndSortDescriptors(
            context, "VLBaseItem", pf::Key(kUrl) == pf::Value(*lookup->url), {pf::SortDescriptor(kUrl, true)});
        if (auto item = only(byUrl)) return item;
    }
    if (!lookup->uniqueIdentifier) return nullptr;
    auto byTitle = coreDataItemsForPredicateAndSortDescriptors(
        context, "VLBaseItem", pf::Key(kTitle) == pf::Value(*lookup->uniqueIdentifier),
        {pf::SortDescriptor(kTitle, true, Comparison::CaseInsensitiveCompare)});
    return only(byTitle);
}

// Counts the records of the connected device only. The context follows the calling thread, the
// main one on the main thread and the threaded one elsewhere, and the caller is blocked until the
// count is in. A missing context and a failed count both give 0.
long long VLDataManager::totalNumberOfFavorites() {
    auto context = pf::Thread::isMainThread() ? mainContext() : threadedContext();
    if (!context) return 0;
    pf::FetchRequest request(kVLFavoriteItemEntity);
    request.setPredicate(pf::Key(kDeviceUID) == connectedUID());
    std::optional<std::size_t> count;
    context->performBlockAndWait([&] { count = context->countForFetchRequest(request); });
    return count ? static_cast<long long>(*count) : 0;
}
