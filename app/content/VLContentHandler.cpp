/*
 * Decides for each page whether the object store can serve it, and otherwise sends a search
 * request or returns false. A page call sets the completion block, order mode and joining flag,
 * then enters fetchPageWithRange, which counts what is stored, updates the direction's fetch
 * state, builds the list and its sections and calls the block. Two fetch states, down (0) and up
 * (1), hold how far each direction has come; the next range starts from them, and availability is
 * judged by them. The total item count is reloaded from the store before each page, since it
 * bounds the reads. While a page is still being stored, one later request waits and pageStored
 * sends it.
 */
#include "app/content/VLContentHandler.h"

#include <algorithm>
#include <cstdio>

#include "app/content/VLContentConstants.h"
#include "app/content/VLContentRequests.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "platform/foundation/NotificationCenter.h"

// Falls back to one shared plain VLContentRequests when no provider is installed, so callers can
// use the result without a null check.
std::shared_ptr<VLContentRequests> contentRequests() {
    static auto nothing = std::make_shared<VLContentRequests>();
    auto installed = VLContentRequestsProvider::current();
    return installed ? installed : nothing;
}

std::string VLStringFromRange(pf::Range range) {
    return "{" + std::to_string(range.location) + ", " + std::to_string(range.length) + "}";
}

// Reads back what VLStringFromRange writes: "{210, 210}" gives location 210 and length 210. Spaces
// in the format also match no space at all, so "{210,210}" gives the same range.
pf::Range VLRangeFromString(const std::string& text) {
    unsigned long long location = 0, length = 0;
    if (std::sscanf(text.c_str(), " {%llu , %llu }", &location, &length) != 2) return pf::Range(0, 0);
    return pf::Range(static_cast<std::size_t>(location), static_cast<std::size_t>(length));
}

namespace {

// One slot for all handlers, returned by reference so that the lookup can fill it and the reset
// can empty it.
pf::ManagedObjectContextPtr& handlerContextSlot() {
    static pf::ManagedObjectContextPtr context;
    return context;
}

// An absent result becomes an empty array, so callers cannot tell it from a fetch that found
// nothing.
pf::Array objectsToArray(const std::optional<std::vector<pf::ManagedObjectPtr>>& objects) {
    pf::Array out;
    if (!objects) return out;
    out.reserve(objects->size());
    for (const auto& o : *objects) out.emplace_back(pf::ObjectPtr(o));
    return out;
}

// No letter and an empty letter count as different here, although isNilOrEmpty treats them alike
// elsewhere. Going from one to the other therefore resets the fetch state.
bool sameLetter(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return (!a && !b) || (a && b && *a == *b);
}

}  // namespace

std::shared_ptr<VLContentHandler> VLContentHandler::create() {
    return made(std::make_shared<VLContentHandler>());
}

// Observers are not registered here: shared_from_this needs an owning shared_ptr, which does not
// exist yet during construction. Handlers should come from create, which registers them
// afterwards.
VLContentHandler::VLContentHandler() {
    // Sampled once. A streaming connection that starts or ends later does not change the flag;
    // setPrefetchEnabled does.
    prefetchEnabled_ = !contentRequests()->isStreamingConnected();
    // The qualified name makes plain that no subclass override runs from a constructor.
    VLContentHandler::setupFirstFetchDefaults();
}

VLContentHandler::~VLContentHandler() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Virtual and called through made, after the object is complete, so a subclass can replace the set
// of observers. The three fetch notifications share one entry point, pagesFetched.
void VLContentHandler::addInitialObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    auto self = shared_from_this();
    center->addObserver(self, &VLContentHandler::pagesFetched, kVLFetchPagesCompleteNotification);
    center->addObserver(self, &VLContentHandler::pagesFetched, kVLFetchedMediaCategoryItemInRangeNotification);
    center->addObserver(self, &VLContentHandler::pagesFetched, kVLFetchedMediaCategoryItemDetailsInRangeNotification);
    center->addObserver(self, &VLContentHandler::didConnectToDifferentPelloran,
                        kConnectedToADifferentPelloranNotification);
}

// ---- Configuration

void VLContentHandler::setContentType(unsigned long value) {
    // Compared before the assignment, and reset only on a real change: setting the same value
    // again must not lose the position already reached in the listing.
    bool changed = value != contentType_;
    contentType_ = value;
    if (changed) setupFirstFetchDefaults();
}

void VLContentHandler::setOrderMode(long value) {
    bool changed = value != orderMode_;
    orderMode_ = value;
    // The reset runs after orderMode_ is assigned because it derives the order modes of both
    // directions from it.
    if (changed) setupFirstFetchDefaults();
}

void VLContentHandler::setOrderCriteria(long value) {
    bool changed = value != orderCriteria_;
    orderCriteria_ = value;
    if (changed) setupFirstFetchDefaults();
}

void VLContentHandler::setFetchLetter(std::optional<std::string> value) {
    // Must run before the move below, which leaves value without its letter.
    bool changed = !sameLetter(value, fetchLetter_);
    fetchLetter_ = std::move(value);
    if (changed) setupFirstFetchDefaults();
}

// Puts both directions back to their start and drops a waiting page request. The completion block,
// the stored items and pagesBeingStored_ are left as they are, so a page still being stored goes
// on and is told apart by the generation.
void VLContentHandler::setupFirstFetchDefaults() {
    fetchingContent_ = false;
    ignoreResponse_ = false;
    ++fetchStateGeneration_;
    askedWhileStoring_ = nullptr;
    restoreFetchStateToDefault(down_);
    restoreFetchStateToDefault(up_);
    // Set after the restore, so whatever the restore leaves in these fields is overwritten. The up
    // direction reads the listing in reverse, starting from the same letter.
    up_.fetchOrderMode = reverseOrderMode(orderMode_);
    down_.fetchOrderMode = orderMode_;
}

// Only 1 means up; any other value, not just 0, selects the down state.
VLContentFetchState& VLContentHandler::fetchStateForDirection(long direction) {
    return direction == 1 ? up_ : down_;
}

const VLContentFetchState& VLContentHandler::fetchStateForDirection(long direction) const {
    return direction == 1 ? up_ : down_;
}

// The key covers both the listing's order mode and the direction's own, so the two halves of a
// listing are stored under separate keys. Changing any of these inputs makes the handler look at
// different stored items.
std::string VLContentHandler::currentFetchKeyForDirection(long direction) const {
    return fetchKeyForContentType(contentType_, fileringContentType_, static_cast<unsigned long>(orderMode_),
                                  static_cast<unsigned long>(fetchStateForDirection(direction).fetchOrderMode),
                                  orderCriteria_, fetchLetter_, searchKey_, referenceItem_);
}

// Describes the request so that its answer can be matched to it. An absent letter, search key or
// reference item is written as an empty string, so absent and empty look the same in the
// dictionary. The range travels as text, in the form VLRangeFromString reads.
pf::Dictionary VLContentHandler::userInfoForFetchDirection(long direction, pf::Range range) const {
    pf::Dictionary info;
    info.set(kVLFetchUserInfoContentTypeKey, static_cast<long long>(contentType_));
    info.set(kVLFetchUserInfoFilteringContentTypeKey, static_cast<int>(fileringContentType_));
    info.set(kVLFetchUserInfoOrderModeKey, static_cast<int>(fetchStateForDirection(direction).fetchOrderMode));
    info.set(kVLFetchUserInfoOrderCriteriaKey, static_cast<long long>(orderCriteria_));
    info.set(kVLFetchUserInfoFetchLetterKey, fetchLetter_.value_or(""));
    info.set(kVLFetchUserInfoSearchKey, searchKey_.value_or(""));
    info.set(kVLFetchUserInfoReferenceItemKey,
             referenceItem_ ? pf::Value(pf::ObjectPtr(referenceItem_)) : pf::Value(std::string()));
    info.set(kVLFetchUserInfoRangeKey, VLStringFromRange(range));
    info.set(kVLFetchUserInfoDirectionKey, static_cast<long long>(direction));
    return info;
}

// Copies the reference item's title and class name instead of passing the item on, so the
// conversion never has to touch it. receivedKeys and receivedTotal keep their defaults here.
VLContentConversion VLContentHandler::conversionForDirection(long direction) const {
    VLContentConversion c;
    c.direction = direction;
    c.fetchKey = currentFetchKeyForDirection(direction);
    c.contentType = contentType_;
    c.filteringContentType = fileringContentType_;
    if (referenceItem_) {
        c.referenceTitle = referenceItem_->title();
        c.referenceClass = referenceItem_->className();
    }
    return c;
}

// ---- Pages

bool VLContentHandler::fetchFirstPageWithCompletionBlock(VLContentFetchCompletionBlock block) {
    // Has to come before the new block is stored, because cancelling clears completionBlock_.
    if (fetchingContent_) cancelCurrentRequest();
    setupFirstFetchDefaults();
    completionBlock_ = std::move(block);
    updateOverallPersistentFetchCountForFetchedContent(contentType_);
    down_.fetchOrderMode = orderMode_;
    // The first page is handed out alone; only next and previous pages join both directions.
    combine_ = false;
    return fetchPageWithRange(pf::Range(0, pageSize_), orderMode_, orderCriteria_, fetchLetter_, searchKey_,
                              referenceItem_, 0);
}

// Asks for the page that starts where the down direction ends: with 420 items held and a page size
// of 210 the range is (420, 210). A true result can also mean that the request is only waiting for
// a page to be stored.
bool VLContentHandler::getNextPageWithCompletionBlock(VLContentFetchCompletionBlock block) {
    if (pagesBeingStored_ > 0) {
        // The position of this direction moves when the page before is stored.
        std::weak_ptr<VLContentHandler> weak = weak_from_this();
        // Holds the handler weakly: the function is a member of the handler, so a strong reference
        // would keep the handler alive through itself. Only one request waits, and a later one,
        // next or previous, replaces it.
        askedWhileStoring_ = [weak, block = std::move(block)] {
            if (auto self = weak.lock()) self->getNextPageWithCompletionBlock(block);
        };
        return true;
    }
    askedWhileStoring_ = nullptr;
    if (fetchingContent_) cancelCurrentRequest();
    completionBlock_ = std::move(block);
    pf::Range range(static_cast<std::size_t>(down_.totalNumberOfDataItems), pageSize_);
    down_.fetchOrderMode = orderMode_;
    combine_ = combinesPages_;
    return fetchPageWithRange(range, orderMode_, orderCriteria_, fetchLetter_, searchKey_, referenceItem_, 0);
}

// Mirrors getNextPageWithCompletionBlock for direction 1: the position counts upwards from the
// starting letter, and the request uses the reversed order mode.
bool VLContentHandler::getPreviousPageWithCompletionBlock(VLContentFetchCompletionBlock block) {
    if (pagesBeingStored_ > 0) {
        std::weak_ptr<VLContentHandler> weak = weak_from_this();
        askedWhileStoring_ = [weak, block = std::move(block)] {
            if (auto self = weak.lock()) self->getPreviousPageWithCompletionBlock(block);
        };
        return true;
    }
    askedWhileStoring_ = nullptr;
    if (fetchingContent_) cancelCurrentRequest();
    completionBlock_ = std::move(block);
    pf::Range range(static_cast<std::size_t>(up_.totalNumberOfDataItems), pageSize_);
    long reversed = reverseOrderMode(orderMode_);
    up_.fetchOrderMode = reversed;
    combine_ = combinesPages_;
    return fetchPageWithRange(range, reversed, orderCriteria_, fetchLetter_, searchKey_, referenceItem_, 1);
}

// Fetches without a block, so items count as held but not as given to the requester.
// fetchAvailableForState then reports the previous page as available.
bool VLContentHandler::prefetchPreviousPage() {
    if (!prefetchEnabled_ || fetchingContent()) return false;
    return getPreviousPageWithCompletionBlock(nullptr);
}

// Checks in order: items held but not yet given out always count as available; a listing that has
// reached its total has no more; otherwise the last answer must have been a full page, or no
// subsequent request was made yet. With a page size of 210 and a total of 500, 420 held and given
// after a page of 210 means more; a last answer of 80 means the end.
bool VLContentHandler::fetchAvailableForState(const VLContentFetchState& s) const {
    if (s.totalNumberOfDataItemsGivenToRequester < s.totalNumberOfDataItems) return true;
    if (static_cast<unsigned long long>(s.totalNumberOfDataItems) >= totalItemCount_) return false;
    return s.lastFetchResponseDataCount >= static_cast<long long>(pageSize_) || s.nrOfSubsequentFetchRequests == 0;
}

bool VLContentHandler::isNextPageAvailable() const {
    return fetchAvailableForState(down_);
}

bool VLContentHandler::isPreviousPageAvailable() const {
    // Without a starting letter the listing begins at its top, so there is no upward half.
    if (isNilOrEmpty(fetchLetter_)) return false;
    // Nothing lies before the first letter of the order.
    if (*fetchLetter_ == "#" && orderMode_ == 1) return false;
    if (*fetchLetter_ == "Z" && orderMode_ == 2) return false;
    return fetchAvailableForState(up_);
}

// Clears the block and the waiting request, so neither is called later. Only a search is cancelled
// at the network manager, and pages already being stored are not stopped.
void VLContentHandler::cancelCurrentRequest() {
    fetchingContent_ = false;
    completionBlock_ = nullptr;
    askedWhileStoring_ = nullptr;
    if (!isNilOrEmpty(searchKey_)) contentRequests()->cancelSearchAPI();
}

void VLContentHandler::removePersistentItemsSpecificForContentHandler() {
    // Goes first because the kept listing holds items that are about to be deleted.
    forgetListing();
    (void)deleteAllContentHandlerItemsForFetchKey(
        genericFetchKeyForReferenceItemAndFilteredContentType(referenceItem_, contentType_, fileringContentType_), 1);
    storeMaximumFetchNumberForFetchKey(0, currentFetchKeyForDirection(0));
}

std::vector<std::shared_ptr<VLBaseItem>> VLContentHandler::createCoreDataItemsFromDictionaries(
    const pf::Array& dictionaries, unsigned long type) {
    auto context = contentHandlerManagedObjectContext();
    std::vector<std::shared_ptr<VLBaseItem>> made;
    if (!context) return made;
    // Taken before entering the context's queue. performBlockAndWait returns only when the block
    // has run, which is what makes capturing the locals by reference valid. Without a context the
    // result is empty.
    VLContentConversion conversion = conversionForDirection(0);
    pf::Value items(dictionaries);
    context->performBlockAndWait([&] {
        made =
            convertFetchedItemsToPersistentModels(items, type, pf::Range(0, dictionaries.size()), conversion, context);
    });
    return made;
}

// ---- Counts and states

long VLContentHandler::itemsCountForMusicAlbumsContent(const pf::Array& items) {
    // Entries that are not albums add nothing: albums of 12 and 10 songs plus one other item give
    // 22.
    long count = 0;
    for (const auto& v : items) {
        if (auto album = v.objectAs<VLMusicAlbumItem>()) count += album->songsCount();
    }
    return count;
}

long VLContentHandler::itemCountOfList(const pf::Array& items) const {
    // For these two content types positions and totals are in songs, while the stored rows are
    // albums. Comparing a plain row count with totalItemCount_ would make the listing look shorter
    // than it is.
    if (contentType_ == 21 || contentType_ == 17) return itemsCountForMusicAlbumsContent(items);
    return static_cast<long>(items.size());
}

// Takes the choice as a flag instead of reading contentType_, since it runs off the main thread.
long VLContentHandler::convertedCount(const std::vector<std::shared_ptr<VLBaseItem>>& items, bool songsOfAlbums) {
    if (!songsOfAlbums) return static_cast<long>(items.size());
    long count = 0;
    for (const auto& item : items) {
        if (auto album = std::dynamic_pointer_cast<VLMusicAlbumItem>(item)) count += album->songsCount();
    }
    return count;
}

void VLContentHandler::pageStored() {
    if (pagesBeingStored_ > 0 || !askedWhileStoring_) return;
    // Moved out and cleared before the call: the request sets askedWhileStoring_ itself, which
    // would otherwise destroy the function while it is running.
    auto ask = std::move(askedWhileStoring_);
    askedWhileStoring_ = nullptr;
    ask();
}

long long VLContentHandler::rangePositionForPageRequestNext(bool next) const {
    return next ? down_.totalNumberOfDataItems : up_.totalNumberOfDataItems;
}

// Sets the state to an absolute count, where addCurrentFetchStateForDirection passes on the count
// of one page. The number given to the requester never goes down here: after 420 given, a call
// with 210 leaves it at 420.
void VLContentHandler::setupCurrentFetchStateForDirection(long direction, long long items, bool givenToRequester) {
    VLContentFetchState& s = fetchStateForDirection(direction);
    s.lastFetchResponseDataCount = items;
    s.totalNumberOfDataItems = items;
    s.totalNumberOfDataItemsGivenToRequester =
        std::max(givenToRequester ? items : 0, s.totalNumberOfDataItemsGivenToRequester);
}

void VLContentHandler::addCurrentFetchStateForDirection(long direction, long long fetchedItems, bool givenToRequester) {
    setupFetchStateAfterSuccessfulFetch(fetchStateForDirection(direction), fetchedItems,
                                        givenToRequester ? fetchedItems : 0);
}

void VLContentHandler::retrieveAllCount() {
    // The total is kept under the key of direction 1, whichever direction is being read, and
    // storeAllCount writes to the same key; the two must stay in step. Zero or less becomes 0, so
    // a negative number cannot turn into a huge unsigned total.
    long stored = retrieveMaximimFetchNumberForFetchKey(currentFetchKeyForDirection(1));
    totalItemCount_ = stored > 0 ? static_cast<unsigned long>(stored) : 0;
}

void VLContentHandler::storeAllCount() {
    storeMaximumFetchNumberForFetchKey(static_cast<long>(totalItemCount_), currentFetchKeyForDirection(1));
}

// ---- Context and queue

std::shared_ptr<pf::DispatchQueue> VLContentHandler::contentHandlerDispatchQueue() {
    static auto queue = pf::DispatchQueue::create(kVLContentHandlerQueueId);
    return queue;
}

pf::ManagedObjectContextPtr VLContentHandler::contentHandlerManagedObjectContext() {
    auto& slot = handlerContextSlot();
    // Looked up on first use and then shared. A null result is not remembered, so the next call
    // tries again.
    if (!slot) slot = vlitem::threadedContext();
    return slot;
}

void VLContentHandler::resetContentHandlerManagedObjectContext() {
    handlerContextSlot().reset();
}

// A context belongs to one thread or queue, so the choice follows the caller's thread.
pf::ManagedObjectContextPtr VLContentHandler::callingThreadContext() {
    return vlitem::isMainThread() ? vlitem::mainContext() : vlitem::threadedContext();
}

// ---- Serving a page

pf::Array VLContentHandler::retrieveMatchingPersistentItemsForFetchDirection(
    long direction, pf::Range range, const pf::ManagedObjectContextPtr& context) {
    return objectsToArray(contentHandlerItemsForFetchInContext(
        currentFetchKeyForDirection(direction), entityKeyForContentType(contentType_, fileringContentType_), direction,
        static_cast<long>(range.location), static_cast<long>(range.length), context));
}

pf::Array VLContentHandler::joinedItems(long direction, const pf::Array& items,
                                        const pf::ManagedObjectContextPtr& context, bool setReverseState) {
    long reverse = reverseFetchDirection(direction);
    // Reads everything stored for the other direction, not just one page, because the result is
    // the whole listing in display order. With 30 items stored upwards and 210 downwards the
    // joined list has 240.
    pf::Array other = retrieveMatchingPersistentItemsForFetchDirection(reverse, pf::Range(0, totalItemCount_), context);
    if (setReverseState)
        setupCurrentFetchStateForDirection(reverse, itemCountOfList(other), static_cast<bool>(completionBlock_));
    const pf::Array& upItems = direction == 1 ? items : other;
    const pf::Array& downItems = direction == 1 ? other : items;
    pf::Array joined;
    joined.reserve(upItems.size() + downItems.size());
    joined.insert(joined.end(), upItems.begin(), upItems.end());
    joined.insert(joined.end(), downItems.begin(), downItems.end());
    return joined;
}

bool VLContentHandler::fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                                          const std::optional<std::string>& /*fetchLetter*/,
                                          const std::optional<std::string>& searchKey,
                                          const std::shared_ptr<VLBaseItem>& referenceItem, long direction) {
    // Must come first: the total bounds the reads and counts below and decides whether the store
    // holds the whole listing.
    retrieveAllCount();
    auto context = callingThreadContext();
    // Counted, not read: reading all of a long listing for every page would
    // cost the main thread more the longer the listing grows. Songs of albums
    // are counted in their albums, which must be read.
    pf::Array stored;
    long n = 0;
    const bool songsOfAlbums = contentType_ == 21 || contentType_ == 17;
    const VLContentFetchState& state = fetchStateForDirection(direction);
    // Counts the items stored from a location up to the total. It is called with 0 or with a
    // location below the total, so the length does not go negative. A missing count is taken as 0.
    auto storedFrom = [&](long location) {
        return static_cast<long>(
            contentHandlerItemCountForFetchInContext(currentFetchKeyForDirection(direction),
                                                     entityKeyForContentType(contentType_, fileringContentType_),
                                                     location, static_cast<long>(totalItemCount_) - location, context)
                .value_or(0));
    };
    const auto location = static_cast<long>(range.location);
    if (songsOfAlbums) {
        stored = retrieveMatchingPersistentItemsForFetchDirection(direction, pf::Range(0, totalItemCount_), context);
        n = itemCountOfList(stored);
    } else if (!isNilOrEmpty(searchKey)) {
        n = 0;  // search results are never served from the store
    } else if (state.totalNumberOfDataItemsGivenToRequester >= state.totalNumberOfDataItems &&
               location < static_cast<long>(totalItemCount_) && storedFrom(location) == 0) {
        // Nothing stored from the asked position on: the store neither reaches
        // past it nor holds the whole listing, so it cannot serve the page.
        // Counting all of it would cost each page of a long listing more.
        n = 0;
    } else {
        n = storedFrom(0);
    }
    // The store can serve the page in three cases: it reaches past the asked position, it holds
    // items not yet given out, or it holds the whole listing. At position 210 with a total of 500,
    // 420 stored items serve the page, while 210 stored and already given do not. With 150 stored
    // of 150, position 150 is still served.
    bool reaches = n > static_cast<long>(range.location) ||
                   state.totalNumberOfDataItemsGivenToRequester < state.totalNumberOfDataItems ||
                   static_cast<unsigned long>(n) == totalItemCount_;
    bool served = n > 0 && reaches && isNilOrEmpty(searchKey);
    if (served && !songsOfAlbums) {
        stored = retrieveMatchingPersistentItemsForFetchDirection(direction, pf::Range(0, totalItemCount_), context);
        // The count and the read are separate steps; if the read finds nothing, the page is not
        // served from the store.
        served = !stored.empty();
    }
    if (served) {
        // The whole stored listing is handed out, not just the asked range, so the state jumps to
        // n: after 420 served items the next page starts at 420. This comes before the return for
        // a missing block, so a prefetch moves the position too.
        setupCurrentFetchStateForDirection(direction, n, static_cast<bool>(completionBlock_));
        pf::Array list = combine_ ? joinedItems(direction, stored, context) : stored;
        if (!completionBlock_) return true;
        unsigned long total = totalItemCountForUnrevelledData(totalItemCount_);
        // Aggregates belong only at the true top of a listing, so they are left out while earlier
        // items can still be fetched and during a search. This is asked after joinedItems, which
        // may have just updated the state of the up direction.
        bool add = isPreviousPageAvailable() ? false : isNilOrEmpty(searchKey_);
        bool alphabetical = false;
        std::size_t extra = 0;
        pf::Value listValue(list);
        pf::Value sections = sectionsFor(listValue, add, alphabetical, extra);
        // Holds only for the call below, which places the aggregates according to it.
        assembledList_ = combine_;
        pf::Value out = processDataForRequesterInFriendlyFormat(listValue, add, vlitem::mainContext());
        assembledList_ = false;
        // Kept only for the down direction and only when the join added no upward items, because
        // the kept listing is extended at its end, page by page.
        if (direction == 0 && list.size() == stored.size() && keepsListing()) {
            keepListing(currentFetchKeyForDirection(0), add, stored, out, sections);
            kept_.alphabetical = alphabetical;
            kept_.extraSections = extra;
        }
        // Calls a copy: the block may ask for another page, which replaces completionBlock_ while
        // it is still running. Page items and all items are the same list here.
        auto block = completionBlock_;
        block(out, out, sections, total, nullptr);
        return true;
    }
    // The store could not serve the page, and without a search key there is nothing to send from
    // here; false tells the caller so.
    if (isNilOrEmpty(searchKey)) return false;
    pf::Dictionary info = userInfoForFetchDirection(direction, range);
    if (contentType_ == 7) return false;  // the folder handler searches itself
    // Stays empty when the reference item is not a folder or has no absolute URL.
    std::string folder;
    if (auto f = std::dynamic_pointer_cast<VLFolderItem>(referenceItem)) folder = f->folderAbsUrl().value_or("");
    contentRequests()->searchFor(*searchKey, fileringContentType_, folder, range, orderMode, orderCriteria, info);
    return true;
}

// Accepts both shapes of an answer. The caller does not own the returned array, so fetched must
// outlive its use.
const pf::Array* VLContentHandler::fileEntries(const pf::Value& fetched) {
    if (fetched.isDictionary()) return fetched[kVLFetchContentFileItemsKey].array();
    return fetched.array();
}

// The key comes from currentFetchKeyForDirection at the time of the snapshot; reading the page
// back looks items up by that same key, so an item without it would not be found.
void VLContentHandler::stamp(VLBaseItem& item, const VLContentConversion& conversion, long idx) {
    item.setFetchIdentifier(conversion.fetchKey);
    item.setIdx(idx);
}
