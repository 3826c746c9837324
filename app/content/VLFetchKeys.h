#pragma once

// Stored pages of device listings: the fetch key that names one listing and
// direction, the entity that holds a content type's items, page queries and
// deletions, each listing's stored total, the persisted-fetch counter that
// bounds how many listings are kept, and the reusable aggregate entries.
// Stored items carry their key in `fetchIdentifier` and their position in
// `idx`. Values are bound, never spliced into a query. Functions without a
// context take the calling thread's (the main context on the main thread,
// else the threaded one); a private context is always used inside its queue.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectID.h"

class VLBaseItem;
class VLMediaCategoryItem;

/// Paging state of one direction of a listing.
struct VLContentFetchState {
    long long nrOfSubsequentFetchRequests = 0;
    long long fetchOrderMode = 1;
    long long lastFetchResponseDataCount = 0;
    long long totalNumberOfDataItems = 0;
    long long totalNumberOfDataItemsGivenToRequester = 0;
};

// Keys and types.
std::string fetchKeyForContentType(unsigned long contentType, unsigned long filteringContentType,
                                   unsigned long orderMode, unsigned long fetchOrderMode, long orderCriterion,
                                   const std::optional<std::string>& letter,
                                   const std::optional<std::string>& searchKey,
                                   const std::shared_ptr<VLBaseItem>& referenceItem);
std::string genericFetchKeyForReferenceItemAndFilteredContentType(const std::shared_ptr<VLBaseItem>& referenceItem,
                                                                  unsigned long contentType,
                                                                  unsigned long filteringContentType);
std::string genericFetchKeyForReferenceItemAndContentType(const std::shared_ptr<VLBaseItem>& referenceItem,
                                                          unsigned long contentType);
/// The stable number a reference item stands for in its listings' keys.
unsigned long referenceItemHash(const VLBaseItem& item);
std::string entityKeyForContentType(unsigned long contentType, unsigned long filteringContentType);
long reverseFetchDirection(long direction);

// Fetch-state records.
void restoreFetchStateToDefault(VLContentFetchState& state);
void setupFetchStateWithItems(VLContentFetchState& state, long long total, long long lastCount, long long given);
void setupFetchStateAfterSuccessfulFetch(VLContentFetchState& state, long long count, long long givenCount);

// Queries: none when an argument is missing or the fetch fails.
std::optional<std::vector<pf::ManagedObjectPtr>> contentHandlerItemsForFetchInContext(
    const std::string& key, const std::string& entity, long direction, long location, long length,
    const pf::ManagedObjectContextPtr& context);
/// How many items the same query finds, without reading them.
std::optional<std::size_t> contentHandlerItemCountForFetchInContext(const std::string& key, const std::string& entity,
                                                                    long location, long length,
                                                                    const pf::ManagedObjectContextPtr& context);
std::optional<std::vector<pf::ManagedObjectPtr>> contentHandlerItemsForEntityInContext(
    const std::string& entity, const std::string& attribute, const std::optional<std::string>& value, long matchType,
    const pf::ManagedObjectContextPtr& context);
std::optional<std::vector<pf::ManagedObjectPtr>> contentHandlerItemsForEntity(const std::string& entity,
                                                                              const std::string& attribute,
                                                                              const std::optional<std::string>& value,
                                                                              long matchType);
std::optional<std::vector<pf::ManagedObjectPtr>> contentHandlerItemsWithIDs(
    const std::vector<pf::ManagedObjectIDPtr>& identifiers, const pf::ManagedObjectContextPtr& context);
std::shared_ptr<VLBaseItem> getFromDBItemWithURL(const std::string& url);

// Changes.
void setDownloadingStateForDBItem(const std::shared_ptr<VLBaseItem>& item, bool downloading);
/// Deletes the stored items of the entity (with a key: those whose key
/// matches by the match type), never the current partitions.
bool deleteAllContentHandlerItemsForEntityInContext(const std::string& entity, const std::optional<std::string>& key,
                                                    long matchType, const pf::ManagedObjectContextPtr& context);
bool deleteAllContentHandlerItemsForFetchKey(const std::optional<std::string>& key, long matchType);
/// Every stored item but the partitions, with the listings' stored totals.
bool deleteAllContentHandlerItems();
bool saveContentHandlerFetchItemsIntoDB(const pf::ManagedObjectContextPtr& context);

// Totals and the counter (standard user defaults, written at once).
long retrieveMaximimFetchNumberForFetchKey(const std::string& key);
void storeMaximumFetchNumberForFetchKey(long number, const std::string& key);
long overallPersistentFetchCount();
void storeOverallPersistentFetchCount(long count);
void updateOverallPersistentFetchCountForFetchedContent(unsigned long contentType);
bool maximumOverallPersistentFetchCountReached();
bool contentTypeAppropriateForRemovingPersistentData(unsigned long contentType);
/// Whether a user-defaults entry name has the form of a fetch key.
bool isFetchKey(const std::string& name);

// Aggregates.
/// The stored aggregate entries of the content type in list order (made
/// where missing), numbered "AG<type>" from idx 0.
std::optional<std::vector<std::shared_ptr<VLMediaCategoryItem>>> retrieveReusableAggregateItemsForContentType(
    unsigned long contentType, const pf::ManagedObjectContextPtr& context);
