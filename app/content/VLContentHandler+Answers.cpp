// Accepting the network manager's answers, storing them on the threaded
// context and completing on the main thread; sections and the processing
// for the requester.
#include <algorithm>

#include "app/content/VLContentConstants.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLContentRequests.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

// The pages wait in the main context until it is saved, but not in bulk:
// every query there goes through its unsaved objects in memory. Saved once
// they pass the bound: a write of the file every few pages, not every page.
void saveMainContextPastUnsavedBound() {
    const pf::ManagedObjectContextPtr main = vlitem::mainContext();
    if (!main) return;
    if (main->insertedObjects().size() + main->updatedObjects().size() < kVLContentHandlerUnsavedObjectsBound) return;
    (void)saveContentHandlerFetchItemsIntoDB(main);
}

}  // namespace

void VLContentHandler::pagesFetched(const pf::Notification& notification) {
    if (ignoreResponse_) return;
    const pf::Dictionary& info = notification.userInfo();
    unsigned long type = static_cast<unsigned long>(info[kVLFetchContentTypeKey].integerValue());
    if (type == 22) return;
    bool success = info[kVLFetchContentSuccessKey].boolValue();
    const pf::Dictionary* request = info[kVLFetchContentUserInfoKey].dictionary();
    if (!request) return;
    unsigned long reported = static_cast<unsigned long>(info[kVLFetchItemsAllCount].unsignedLongLongValue());
    pf::Value items = info[kVLFetchItems];
    pf::ErrorPtr error = info[kVLFetchContentErrorKey].objectAs<pf::Error>();

    pf::Range range = VLRangeFromString((*request)[kVLFetchUserInfoRangeKey].stringValue());
    long direction = static_cast<long>((*request)[kVLFetchUserInfoDirectionKey].integerValue());
    pf::Dictionary wanted = userInfoForFetchDirection(
        direction, pf::Range(static_cast<std::size_t>(rangePositionForPageRequestNext(direction == 0)), pageSize_));
    if (!(wanted == *request)) return;  // stale: not the page this handler wants now

    if (type == 0) type = contentType_;
    fetchingContent_ = false;
    if (!success) {
        if (completionBlock_) {
            auto block = completionBlock_;
            block(pf::Value::none(), pf::Value::none(), pf::Value::none(), 0, error);
        }
        return;
    }
    unsigned long total = totalItemCountForUnrevelledData(reported);
    setTotalItemCount(total);
    storeAllCount();

    auto context = contentHandlerManagedObjectContext();
    if (!context) return;
    auto conversion = std::make_shared<VLContentConversion>(conversionForDirection(direction));
    bool songsOfAlbums = contentType_ == 21 || contentType_ == 17;
    std::weak_ptr<VLContentHandler> weak = shared_from_this();
    // Until the page is stored and its direction has moved on, the handler is
    // still fetching: a page asked meanwhile would be asked from the old
    // position, and its answer taken for a stale one.
    ++pagesBeingStored_;
    const unsigned long generation = fetchStateGeneration_;
    context->performBlock(
        [weak, context, conversion, items, type, range, direction, total, error, songsOfAlbums, generation] {
            auto self = weak.lock();
            if (!self) return;
            auto converted = self->convertFetchedItemsToPersistentModels(items, type, range, *conversion, context);
            bool saved = saveContentHandlerFetchItemsIntoDB(context);
            long count = convertedCount(converted, songsOfAlbums);
            std::vector<pf::ManagedObjectIDPtr> ids;
            ids.reserve(converted.size());
            // A category's count lives only on the object the page made, not in the
            // store: it goes along with the identifier, or the list's object reads 0.
            std::vector<std::pair<pf::ManagedObjectIDPtr, long>> categoryCounts;
            for (const auto& item : converted) {
                ids.push_back(item->objectID());
                if (auto* category = dynamic_cast<VLMediaCategoryItem*>(item.get()))
                    categoryCounts.emplace_back(item->objectID(), category->numberOfItems());
            }
            converted.clear();
            self.reset();
            // Only object IDs and plain values leave the context's queue.
            pf::DispatchQueue::main().async([weak, ids = std::move(ids), categoryCounts = std::move(categoryCounts),
                                             conversion, direction, total, error, saved, count, generation] {
                auto self = weak.lock();
                if (!self) return;
                --self->pagesBeingStored_;
                // Held while the page is handed out, so the list gets these objects with their counts.
                std::vector<std::shared_ptr<VLMediaCategoryItem>> counted;
                for (const auto& [id, n] : categoryCounts)
                    if (auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(
                            vlitem::mainContext()->existingObjectWithID(id))) {
                        category->setNumberOfItems(n);
                        counted.push_back(std::move(category));
                    }
                // The state was set up afresh meanwhile: this page belongs to none of it.
                if (generation != self->fetchStateGeneration_) {
                    self->pageStored();
                    return;
                }
                if (conversion->receivedTotal) self->setTotalItemCount(*conversion->receivedTotal);
                bool block = static_cast<bool>(self->completionBlock_);
                if (saved) {
                    self->addCurrentFetchStateForDirection(direction, count, block);
                    saveMainContextPastUnsavedBound();
                }
                // A total below what this direction holds ends the listing there,
                // or every later page would be asked past the device's end.
                VLContentFetchState& state = self->fetchStateForDirection(direction);
                const auto listed = static_cast<long long>(self->totalItemCount_);
                if (state.totalNumberOfDataItems > listed) state.totalNumberOfDataItems = listed;
                if (block) self->handleCompletionForProcessedItems(ids, direction, total, error, vlitem::mainContext());
                self->pageStored();
            });
        });
}

std::vector<std::shared_ptr<VLBaseItem>> VLContentHandler::convertFetchedItemsToPersistentModels(
    const pf::Value&, unsigned long, pf::Range, VLContentConversion&, const pf::ManagedObjectContextPtr&) {
    return {};
}

void VLContentHandler::handleCompletionForProcessedItems(const std::vector<pf::ManagedObjectIDPtr>& processedItems,
                                                         long direction, unsigned long allCount,
                                                         const pf::ErrorPtr& error,
                                                         const pf::ManagedObjectContextPtr& context) {
    if (ignoreResponse_) return;
    pf::Value page = pf::Value::none();
    pf::Array pageItems;
    if (!processedItems.empty()) {
        if (auto found = contentHandlerItemsWithIDs(processedItems, context)) {
            for (const auto& o : *found) pageItems.emplace_back(pf::ObjectPtr(o));
            page = pf::Value(pageItems);
        }
    }
    if (ignoreResponse_) return;
    bool add = isPreviousPageAvailable() ? false : isNilOrEmpty(searchKey_);
    const std::string key = currentFetchKeyForDirection(0);

    pf::Value all, sections, allOut;
    // The listing handed out last grows by this page: no need to read and
    // section all of it again.
    bool upEmpty = !combine_ || retrieveMatchingPersistentItemsForFetchDirection(1, pf::Range(0, 1), context).empty();
    if (direction == 0 && upEmpty && keepsListing() && extendKeptListing(key, add, pageItems)) {
        fetchStateForDirection(0).totalNumberOfDataItemsGivenToRequester = kept_.stored;
        if (contentRequests()->isAnyItemInDownloadQueue()) {
            assembledList_ = true;  // only the flags: the aggregates are in already
            (void)processDataForRequesterInFriendlyFormat(kept_.out, false, context);
            assembledList_ = false;
        }
        allOut = kept_.out;
        sections = kept_.sections;
    } else {
        pf::Array stored =
            retrieveMatchingPersistentItemsForFetchDirection(direction, pf::Range(0, totalItemCount_), context);
        long n = itemCountOfList(stored);
        fetchStateForDirection(direction).totalNumberOfDataItemsGivenToRequester = n;
        bool joined = n > 0 && combine_;
        // The other direction keeps its own state: taken from its stored count, a
        // short last page there would read as full again and be asked once more,
        // and each answer would reopen the other half in turn.
        pf::Array list = joined ? joinedItems(direction, stored, context, false) : stored;
        if (ignoreResponse_) return;
        all = pf::Value(list);
        bool alphabetical = false;
        std::size_t extra = 0;
        sections = sectionsFor(all, add, alphabetical, extra);
        assembledList_ = joined;
        allOut = processDataForRequesterInFriendlyFormat(all, add, context);
        assembledList_ = false;
        forgetListing();
        if (direction == 0 && list.size() == stored.size() && keepsListing()) {
            keepListing(key, add, stored, allOut, sections);
            kept_.alphabetical = alphabetical;
            kept_.extraSections = extra;
        }
    }
    if (ignoreResponse_) return;
    unsigned long reported = totalItemCountReceived(allCount) +
                             static_cast<unsigned long>(std::max(0L, aggregateItemCountForContentType(contentType_)));
    pf::Value pageOut = processDataForRequesterInFriendlyFormat(page, false, context);
    if (!combine_) fetchStateForDirection(reverseFetchDirection(direction)).totalNumberOfDataItemsGivenToRequester = 0;
    if (!completionBlock_) return;
    auto block = completionBlock_;
    block(pageOut, allOut, sections, reported, error);
}

// ---- The listing kept between pages

void VLContentHandler::keepListing(const std::string& key, bool aggregates, const pf::Array& stored,
                                   const pf::Value& out, const pf::Value& sections) {
    forgetListing();
    kept_.key = key;
    kept_.aggregates = aggregates;
    kept_.stored = static_cast<long>(stored.size());
    kept_.out = out.isArray() ? out : pf::Value(pf::Array{});
    kept_.sections = sections;
}

void VLContentHandler::forgetListing() {
    kept_ = KeptListing{};
    spare_ = KeptListing{};
}

bool VLContentHandler::extendKeptListing(const std::string& key, bool aggregates, const pf::Array& page) {
    if (kept_.key.empty() || kept_.key != key || kept_.aggregates != aggregates || page.empty()) return false;
    auto first = page.front().objectAs<VLBaseItem>();
    if (!first || first->idx() != kept_.stored) return false;
    // The store read stops at the total: a listing longer than it is read again.
    if (static_cast<unsigned long>(kept_.stored) + page.size() > totalItemCount_) return false;
    // The sectioning must be the one the kept sections were made with.
    bool alphabetical =
        !(aggregates && (!isIndexingEnabledFor(contentType_, fileringContentType_, orderCriteria_,
                                               static_cast<long>(totalItemCount_), kVLContentIndexingThreshold) ||
                         contentFilterApplied_));
    if (alphabetical != kept_.alphabetical || !kept_.sections.isDictionary() || !kept_.out.isArray()) return false;
    // The spare is behind by the pages handed out since it was; one of
    // another listing starts over as a share of the kept one.
    const pf::Array& handed = *kept_.out.array();
    if (spare_.key != kept_.key || spare_.aggregates != kept_.aggregates || spare_.alphabetical != kept_.alphabetical ||
        spare_.extraSections != kept_.extraSections || spare_.stored > kept_.stored || !spare_.out.isArray() ||
        !spare_.sections.isDictionary() || static_cast<std::size_t>(kept_.stored - spare_.stored) > handed.size())
        spare_ = kept_;
    pf::Array missing(handed.end() - (kept_.stored - spare_.stored), handed.end());
    missing.insert(missing.end(), page.begin(), page.end());
    if (!appendToListing(spare_, missing)) {
        spare_ = KeptListing{};
        return false;
    }
    std::swap(kept_, spare_);
    return true;
}

bool VLContentHandler::appendToListing(KeptListing& listing, const pf::Array& items) const {
    pf::Dictionary* sections = listing.sections.mutableDictionary();
    if (listing.alphabetical) {
        appendToAlphabeticalRepresentation(*sections, listing.extraSections, items, orderMode_);
    } else {
        const pf::Array* titles = (*sections)[VLAlphaSortSectionsKey].array();
        if (!titles || titles->size() <= listing.extraSections) return false;  // no items section to extend
        pf::Value* last = sections->find(VLSectionKey(titles->size() - 1));
        if (!last || !last->isArray()) return false;
        pf::Array* section = last->mutableArray();
        section->insert(section->end(), items.begin(), items.end());
    }
    pf::Array* out = listing.out.mutableArray();
    out->insert(out->end(), items.begin(), items.end());
    listing.stored += static_cast<long>(items.size());
    return true;
}

// ---- Sections and processing

pf::Value VLContentHandler::sectionsFor(const pf::Value& items, bool addAggregateItems, bool& alphabetical,
                                        std::size_t& extraSections) {
    pf::Value sections = setupSectionedDataFromItems(items, addAggregateItems);
    const pf::Array* list = items.array();
    alphabetical = !(list && !list->empty() && addAggregateItems &&
                     (!isIndexingEnabledFor(contentType_, fileringContentType_, orderCriteria_,
                                            static_cast<long>(totalItemCount_), kVLContentIndexingThreshold) ||
                      contentFilterApplied_));
    extraSections = 0;
    if (list && !list->empty() && addAggregateItems && alphabetical && sections.isDictionary()) {
        const pf::Array* titles = sections[VLAlphaSortSectionsKey].array();
        if (titles && !titles->empty() && (*titles)[0].stringValue() == "/") extraSections = 1;
    }
    return sections;
}

pf::Value VLContentHandler::setupSectionedDataFromItems(const pf::Value& items, bool addAggregateItems) {
    const pf::Array* list = items.array();
    if (list && !list->empty() && addAggregateItems) {
        pf::Array aggregates;
        for (auto& a : aggregateItemsForContentType(contentType_, vlitem::mainContext()))
            aggregates.emplace_back(pf::ObjectPtr(a));
        if (!isIndexingEnabledFor(contentType_, fileringContentType_, orderCriteria_,
                                  static_cast<long>(totalItemCount_), kVLContentIndexingThreshold) ||
            contentFilterApplied_) {
            return pf::Value(sectionedDataWithSection(*list, aggregates));
        }
        return pf::Value(alphabeticalRepresentationOfItemsInsertingItems(
            *list, pf::Dictionary{{"/", pf::Value(aggregates)}}, orderMode_));
    }
    if (!list) return pf::Value::none();
    auto sections = alphabeticalRepresentationOfItemsWithOrderMode(*list, orderMode_);
    return sections ? pf::Value(std::move(*sections)) : pf::Value::none();
}

pf::Value VLContentHandler::processDataForRequesterInFriendlyFormat(const pf::Value& items, bool addAggregateItems,
                                                                    const pf::ManagedObjectContextPtr& context) {
    const pf::Array* list = items.array();
    if (!list) return pf::Value::none();
    auto requests = contentRequests();
    if (requests->isAnyItemInDownloadQueue()) {
        for (const auto& v : *list) {
            auto item = v.objectAs<VLBaseItem>();
            if (!item) continue;
            bool queued = requests->isItemInDownloadQueue(item->url());
            if (item->downloading() != queued) item->setDownloading(queued);
        }
    }
    if (!addAggregateItems) return items;
    pf::Array aggregates;
    if (auto reusable = retrieveReusableAggregateItemsForContentType(contentType_, context)) {
        for (auto& a : *reusable) aggregates.emplace_back(pf::ObjectPtr(a));
    }
    pf::Array out;
    out.reserve(list->size() + aggregates.size());
    if (assembledList_) {
        out.insert(out.end(), list->begin(), list->end());
        out.insert(out.end(), aggregates.begin(), aggregates.end());
    } else {
        out.insert(out.end(), aggregates.begin(), aggregates.end());
        out.insert(out.end(), list->begin(), list->end());
    }
    return pf::Value(std::move(out));
}

// ---- Device change

void VLContentHandler::didConnectToDifferentPelloran(const pf::Notification&) {
    cancelCurrentRequest();
    ignoreResponse_ = true;
    completionBlock_ = nullptr;
    contentType_ = 0;
    fileringContentType_ = 0;
    fetchingContent_ = false;
    forgetListing();
}
