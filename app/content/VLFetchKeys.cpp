/*
 * Builds the text keys that name stored listings and reads, counts and deletes stored items by
 * them. A page is a key plus a window of idx values, and the queries run inside the context's
 * queue, with their results captured by reference and read after the wait. Listing totals live in
 * the user defaults under the keys themselves, which is how deleteAllContentHandlerItems finds
 * them again through isFetchKey. The key format is therefore shared by fetchKeyForContentType,
 * isFetchKey and the data already stored, and has to change in step.
 */
#include "app/content/VLFetchKeys.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "app/content/VLContentConstants.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLObjectStoreUtilities.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/internal/VLItemSupport.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/FetchRequest.h"

namespace {

using Op = pf::Predicate::Operator;
using Objects = std::vector<pf::ManagedObjectPtr>;

constexpr char kIdx[] = "idx";

bool in(unsigned long code, std::initializer_list<unsigned long> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Without a reference item the prefix is empty and the key starts directly with "CT"; with one
// whose hash is 123 it starts with "RF123-CT".
std::string referencePrefix(const std::shared_ptr<VLBaseItem>& item) {
    return item ? pf::format("RF%lu-", referenceItemHash(*item)) : std::string();
}

pf::ManagedObjectContextPtr callingThreadContext() {
    return vlitem::isMainThread() ? vlitem::mainContext() : vlitem::threadedContext();
}

// Runs `f` inside the context's queue and waits (directly for the main
// context on the main thread).
template <class F>
void inside(const pf::ManagedObjectContextPtr& context, F&& f) {
    context->performBlockAndWait(std::forward<F>(f));
}

// Saves as the calling thread allows; false for a failed save on the main thread.
bool saveForThread(const pf::ManagedObjectContextPtr& context) {
    // On the main thread a context without changes counts as saved and save() is not called. On
    // other threads the outcome of the save is not passed on.
    if (vlitem::isMainThread()) {
        bool saved = true;
        inside(context, [&] { saved = !context->hasChanges() || context->save(); });
        return saved;
    }
    (void)vlitem::saveThreadedContext(context);
    return true;
}

std::shared_ptr<pf::UserDefaults> defaults() {
    return pf::UserDefaults::standardUserDefaults();
}

}  // namespace

// The class name is part of the identity, so an album and an artist with the same title get
// separate listings. Changing the identity or the hash changes the keys, and pages stored under
// the old ones are no longer found.
unsigned long referenceItemHash(const VLBaseItem& item) {
    // FNV-1a over the kind and the device URL (else the title): the same item
    // gives the same number in every run, for as long as its pages are kept.
    std::string identity = item.className() + ":" + item.itemUrl().value_or(item.title().value_or(""));
    std::uint64_t hash = 14695981039346656037ull;
    // Unsigned char matters: a plain char may be signed, and bytes from 0x80 up would then be
    // sign-extended and give another number. The multiplication is meant to wrap around, which
    // unsigned arithmetic defines.
    for (unsigned char c : identity) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<unsigned long>(hash);
}

std::string fetchKeyForContentType(unsigned long contentType, unsigned long filteringContentType,
                                   unsigned long orderMode, unsigned long fetchOrderMode, long orderCriterion,
                                   const std::optional<std::string>& letter,
                                   const std::optional<std::string>& searchKey,
                                   const std::shared_ptr<VLBaseItem>& referenceItem) {
    // OM takes fetchOrderMode, while orderMode follows the criterion with no separator. Content
    // type 2, filter 15, orderMode 3, fetchOrderMode 1, criterion 0 and neither letter nor search
    // give "CT2-FT15-OM1-OC03-FL-SK". A missing letter or search key gives the same key as an
    // empty one.
    return pf::format("%@CT%lu-FT%lu-OM%lu-OC%ld%lu-FL%@-SK%@", referencePrefix(referenceItem), contentType,
                      filteringContentType, fetchOrderMode, orderCriterion, orderMode, letter.value_or(""),
                      searchKey.value_or(""));
}

std::string genericFetchKeyForReferenceItemAndFilteredContentType(const std::shared_ptr<VLBaseItem>& referenceItem,
                                                                  unsigned long contentType,
                                                                  unsigned long filteringContentType) {
    // This is the full key cut off after the filter type, so it names the listings of that pair in
    // whatever order, letter or search.
    return pf::format("%@CT%lu-FT%lu", referencePrefix(referenceItem), contentType, filteringContentType);
}

std::string genericFetchKeyForReferenceItemAndContentType(const std::shared_ptr<VLBaseItem>& referenceItem,
                                                          unsigned long contentType) {
    return pf::format("%@CT%lu", referencePrefix(referenceItem), contentType);
}

// The content type is tested first: 8 with filter 2 gives VLBaseItem, although filter 2 alone
// would give VLMusicSongItem. After that only the filter decides. Filter 36 is left out of the
// category range and, like other unlisted filters, falls through to VLBaseItem.
std::string entityKeyForContentType(unsigned long c, unsigned long f) {
    if (c == 7 || c == 8) return "VLBaseItem";
    if (in(f, {1, 39, 40, 41})) return "VLVideoItem";
    if (in(f, {2, 15, 19})) return "VLMusicSongItem";
    if (in(f, {3, 42, 43, 44})) return "VLPhotoItem";
    if (in(f, {4, 38})) return "VLDocumentItem";
    if (f == 14) return "VLMusicPlaylistItem";
    if (f == 16) return "VLMusicArtistItem";
    if (in(f, {17, 18, 21})) return "VLMusicAlbumItem";
    if (f == 20) return "VLMusicGenreItem";
    if ((f >= 30 && f <= 35) || f == 37) return "VLMediaCategoryItem";
    return "VLBaseItem";
}

long reverseFetchDirection(long direction) {
    // Anything other than 0 turns into 0, so reversing twice restores only the values 0 and 1.
    return direction == 0 ? 1 : 0;
}

void restoreFetchStateToDefault(VLContentFetchState& state) {
    // The defaults come from the struct: the counters return to 0, but fetchOrderMode returns to
    // 1.
    state = VLContentFetchState{};
}

// Overwrites the three item counts and leaves the request count and fetchOrderMode as they were.
void setupFetchStateWithItems(VLContentFetchState& state, long long total, long long lastCount, long long given) {
    state.totalNumberOfDataItems = total;
    state.lastFetchResponseDataCount = lastCount;
    state.totalNumberOfDataItemsGivenToRequester = given;
}

// The last count is replaced while the others add up. With a total of 50, a page of 20 items of
// which 15 were handed on gives a last count of 20, a total of 70, 15 more given and one more
// request.
void setupFetchStateAfterSuccessfulFetch(VLContentFetchState& state, long long count, long long givenCount) {
    state.lastFetchResponseDataCount = count;
    state.totalNumberOfDataItems += count;
    state.totalNumberOfDataItemsGivenToRequester += givenCount;
    state.nrOfSubsequentFetchRequests += 1;
}

std::optional<Objects> contentHandlerItemsForFetchInContext(const std::string& key, const std::string& entity,
                                                            long direction, long location, long length,
                                                            const pf::ManagedObjectContextPtr& context) {
    if (key.empty() || entity.empty() || !context) return std::nullopt;
    // The window is half open: location 40 and length 20 match idx 40 to 59. It goes by stored
    // position, not by row, so gaps in idx make a page shorter than length.
    pf::Predicate page = pf::Predicate::andPredicate({
        pf::Predicate::comparison(kVLBaseItemFetchIdentifier, Op::Equal, key),
        pf::Predicate::comparison(kIdx, Op::GreaterOrEqual, location),
        pf::Predicate::comparison(kIdx, Op::Less, location + length),
    });
    std::optional<Objects> found;
    inside(context, [&] {
        // Direction only sets the sort; both directions read the same window of items.
        found = coreDataItemsForPredicateAndSortDescriptors(context, entity, page,
                                                            {pf::SortDescriptor(kIdx, direction == 0)});
    });
    return found;
}

std::optional<std::size_t> contentHandlerItemCountForFetchInContext(const std::string& key, const std::string& entity,
                                                                    long location, long length,
                                                                    const pf::ManagedObjectContextPtr& context) {
    if (key.empty() || entity.empty() || !context) return std::nullopt;
    auto request = pf::FetchRequest::fetchRequestWithEntityName(entity);
    // This condition has to stay equal to the one in contentHandlerItemsForFetchInContext, or the
    // count no longer fits the page it describes. No sort is needed for counting.
    request->setPredicate(pf::Predicate::andPredicate({
        pf::Predicate::comparison(kVLBaseItemFetchIdentifier, Op::Equal, key),
        pf::Predicate::comparison(kIdx, Op::GreaterOrEqual, location),
        pf::Predicate::comparison(kIdx, Op::Less, location + length),
    }));
    std::optional<std::size_t> count;
    inside(context, [&] { count = context->countForFetchRequest(*request); });
    return count;
}

std::optional<Objects> contentHandlerItemsForEntityInContext(const std::string& entity, const std::string& attribute,
                                                             const std::optional<std::string>& value, long matchType,
                                                             const pf::ManagedObjectContextPtr& context) {
    // Only a missing value is refused here; an empty string is a value and is searched for.
    if (entity.empty() || attribute.empty() || !value || !context) return std::nullopt;
    std::optional<Objects> found;
    inside(context, [&] {
        found = coreDataItemsForPredicateAndSortDescriptors(
            context, entity, predicateForMatchType(attribute, *value, matchType), {pf::SortDescriptor(kIdx, true)});
    });
    return found;
}

std::optional<Objects> contentHandlerItemsForEntity(const std::string& entity, const std::string& attribute,
                                                    const std::optional<std::string>& value, long matchType) {
    return contentHandlerItemsForEntityInContext(entity, attribute, value, matchType, callingThreadContext());
}

std::optional<Objects> contentHandlerItemsWithIDs(const std::vector<pf::ManagedObjectIDPtr>& identifiers,
                                                  const pf::ManagedObjectContextPtr& context) {
    // No identifiers give none, whereas identifiers that lead to no object give an empty list.
    if (identifiers.empty() || !context) return std::nullopt;
    // Each found by its identifier: a query over the identifiers would compare
    // every object the context holds with every identifier.
    Objects found;
    found.reserve(identifiers.size());
    inside(context, [&] {
        for (const auto& id : identifiers) {
            if (!id) continue;
            auto object = context->existingObjectWithID(id);
            // Null identifiers and objects that are gone or are not a VLBaseItem are skipped, so
            // the result can be shorter than the input. An identifier given twice yields its
            // object twice. This test is also what allows the static_cast in the sort below.
            if (object && dynamic_cast<VLBaseItem*>(object.get())) found.push_back(std::move(object));
        }
        // The result follows idx, not the order of the identifiers; the stable sort keeps that
        // order among items with equal idx, as happens with items from different listings.
        std::stable_sort(found.begin(), found.end(), [](const pf::ManagedObjectPtr& a, const pf::ManagedObjectPtr& b) {
            return static_cast<VLBaseItem&>(*a).idx() < static_cast<VLBaseItem&>(*b).idx();
        });
    });
    return found;
}

// Several listings can hold an item with the same URL; the first one in idx order is returned. It
// comes from the calling thread's context.
std::shared_ptr<VLBaseItem> getFromDBItemWithURL(const std::string& url) {
    std::optional<Objects> found = contentHandlerItemsForEntity("VLBaseItem", kVLBaseItemUrl, url, 0);
    if (!found || found->empty()) return nullptr;
    return std::dynamic_pointer_cast<VLBaseItem>(found->front());
}

void setDownloadingStateForDBItem(const std::shared_ptr<VLBaseItem>& item, bool downloading) {
    if (!item) return;
    auto context = item->managedObjectContext();
    // An item outside any context has no queue to enter and nothing to save, so the flag is set
    // directly.
    if (!context) {
        item->setDownloading(downloading);
        return;
    }
    inside(context, [&] { item->setDownloading(downloading); });
    (void)saveForThread(context);
}

// False means that an argument was missing, the fetch failed or, on the main thread, the save
// failed. Finding nothing to delete still counts as success.
bool deleteAllContentHandlerItemsForEntityInContext(const std::string& entity, const std::optional<std::string>& key,
                                                    long matchType, const pf::ManagedObjectContextPtr& context) {
    if (entity.empty() || !context) return false;
    // Observers (the network manager) act before anything goes.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPersistentFetchItemsWillDeleteNotification);
    std::vector<pf::ManagedObjectIDPtr> partitions;
    for (auto& p : VLDataManager::sharedInstance()->partitions()) {
        if (p) partitions.push_back(p->objectID());
    }
    // Compared by object ID because the fetched object and the manager's partition can be two
    // instances of one stored record, which a pointer comparison would take for different items.
    auto isPartition = [&](const pf::ManagedObjectPtr& o) {
        return std::any_of(partitions.begin(), partitions.end(),
                           [&](const pf::ManagedObjectIDPtr& id) { return id && id->isEqual(*o->objectID()); });
    };
    // Set only once the fetch has worked, so a failed fetch returns before the save below.
    bool fetched = false;
    inside(context, [&] {
        // Without a key the condition matches every item of the entity.
        std::optional<pf::Predicate> condition =
            key ? predicateForMatchType(kVLBaseItemFetchIdentifier, *key, matchType) : pf::Predicate::truePredicate();
        std::optional<Objects> found = coreDataItemsForPredicateAndSortDescriptors(context, entity, condition);
        if (!found) return;
        fetched = true;
        for (auto& o : *found) {
            if (!isPartition(o)) context->deleteObject(o);
        }
    });
    if (!fetched) return false;
    return saveForThread(context);
}

bool deleteAllContentHandlerItemsForFetchKey(const std::optional<std::string>& key, long matchType) {
    return deleteAllContentHandlerItemsForEntityInContext("VLBaseItem", key, matchType, callingThreadContext());
}

bool deleteAllContentHandlerItems() {
    // The totals are dropped only after the deletion succeeded; otherwise listings still stored
    // would lose theirs.
    bool deleted = deleteAllContentHandlerItemsForFetchKey(std::nullopt, 0);
    if (deleted) {
        // The listings are gone; so go their totals (one entry per key ever
        // fetched, searches included), or the defaults would grow for ever.
        auto d = defaults();
        for (const auto& [name, value] : d->dictionaryRepresentation()) {
            (void)value;
            if (isFetchKey(name)) d->removeObjectForKey(name);
        }
        (void)d->synchronize();
    }
    return deleted;
}

bool saveContentHandlerFetchItemsIntoDB(const pf::ManagedObjectContextPtr& context) {
    return saveManagedObjectContext(context);
}

// Both the order and the search part are required, so the shorter generic keys do not match. The
// dot has to match line breaks because the letter and search text enter the key unchanged. The
// minus after OC allows a negative criterion.
bool isFetchKey(const std::string& name) {
    return pf::evaluateMatches(name, R"((RF\d+-)?CT\d+-FT\d+-OM\d+-OC-?\d+-FL.*-SK.*)",
                               pf::RegularExpression::DotMatchesLineSeparators);
}

long retrieveMaximimFetchNumberForFetchKey(const std::string& key) {
    return defaults()->integerForKey(key);
}

void storeMaximumFetchNumberForFetchKey(long number, const std::string& key) {
    auto d = defaults();
    // Every page of a listing stores its total again: the file is written only when it changes.
    if (d->objectForKey(key).hasValue() && d->integerForKey(key) == number) return;
    d->setInteger(number, key);
    (void)d->synchronize();
}

long overallPersistentFetchCount() {
    return defaults()->integerForKey(kVLOverallPersistentFetchCountKey);
}

void storeOverallPersistentFetchCount(long count) {
    auto d = defaults();
    d->setInteger(count, kVLOverallPersistentFetchCountKey);
    (void)d->synchronize();
}

void updateOverallPersistentFetchCountForFetchedContent(unsigned long contentType) {
    // Other content types leave the counter alone: type 2 takes it from 7 to 8, type 5 keeps it at
    // 7.
    if (in(contentType, {1, 2, 3, 4, 16, 18, 20, 31, 32, 33, 34, 35, 37}))
        storeOverallPersistentFetchCount(overallPersistentFetchCount() + 1);
}

bool maximumOverallPersistentFetchCountReached() {
    // Strictly greater, so a count equal to the maximum does not yet count as reached.
    return overallPersistentFetchCount() > kVLOverallPersistentFetchCountMax;
}

bool contentTypeAppropriateForRemovingPersistentData(unsigned long contentType) {
    // Separate from the list of counted types: 8 and 12 appear here without raising the counter,
    // while 16 raises it but does not appear here.
    return in(contentType, {1, 2, 3, 4, 8, 12});
}

// Reuses stored aggregate entries where it can and makes the rest, in the order given by
// aggregateItemTypesForContentType. It calls no save itself, so new entries and new numbering
// still need one.
std::optional<std::vector<std::shared_ptr<VLMediaCategoryItem>>> retrieveReusableAggregateItemsForContentType(
    unsigned long contentType, const pf::ManagedObjectContextPtr& context) {
    if (!context) return std::nullopt;
    std::optional<Objects> stored = contentHandlerItemsForEntity("VLMediaCategoryItem", kVLBaseItemFetchIdentifier,
                                                                 kVLAggregateFetchIdentifierPrefix, 1);
    std::vector<std::shared_ptr<VLMediaCategoryItem>> pool;
    if (stored) {
        for (auto& o : *stored) {
            if (auto item = std::dynamic_pointer_cast<VLMediaCategoryItem>(o)) pool.push_back(item);
        }
    }
    std::vector<std::shared_ptr<VLMediaCategoryItem>> result;
    inside(context, [&] {
        // A failed query also leaves the pool empty, and the whole list is then made anew.
        if (pool.empty()) {
            result = aggregateItemsForContentType(contentType, context);
        } else {
            for (unsigned long type : aggregateItemTypesForContentType(contentType)) {
                auto it = std::find_if(pool.begin(), pool.end(), [&](const auto& item) {
                    return static_cast<unsigned long>(item->itemContentType()) == type;
                });
                if (it != pool.end()) {
                    result.push_back(*it);
                    // Taking the entry out of the pool keeps one object from standing in the list
                    // twice, should a type occur twice.
                    pool.erase(it);
                } else if (auto made = VLMediaCategoryItem::mediaAggregateType(type, context)) {
                    // A type for which no entry can be made is left out, and the numbering below
                    // closes the gap.
                    result.push_back(made);
                }
            }
        }
        // Reused entries are renumbered too, since their old idx may come from another content
        // type's list. If only the second of two types was stored, the new first entry gets 0 and
        // the stored one 1.
        long idx = 0;
        for (auto& item : result) {
            item->setFetchIdentifier(pf::format("%@%ld", kVLAggregateFetchIdentifierPrefix, item->itemContentType()));
            item->setIdx(idx++);
        }
    });
    return result;
}
