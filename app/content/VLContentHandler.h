#pragma once

// Reads one listing of the connected device page by page and hands each page
// to the screen that owns the handler. Pages already fetched are served from
// the object store (keyed by their fetch key); others are asked of the
// network manager, whose answer is accepted only while it echoes exactly the
// request the handler would make now. A listing that starts at a letter is
// read downwards from it and upwards before it, and both halves are joined.
// Subclasses add the device request of their content types and the
// conversion of the answer into stored items.
//
// Main thread only. Answers are converted and saved on the threaded
// context's queue; the main thread reads the saved items back by object ID.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/VLFetchKeys.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectContext.h"

class VLBaseItem;

/// What the conversion of one answer needs of its handler, taken on the main
/// thread before the work goes to the store's queue (the handler's own
/// fields and items are never read there), and what it reports back.
struct VLContentConversion {
    long direction = 0;
    std::string fetchKey;
    unsigned long contentType = 0;
    unsigned long filteringContentType = 0;
    /// The reference item's title and class name.
    std::optional<std::string> referenceTitle;
    std::string referenceClass;
    /// Recents: the fetch key of each received content type.
    std::vector<std::pair<unsigned long, std::string>> receivedKeys;
    /// Set by the conversion: the total the listing now has.
    std::optional<unsigned long> receivedTotal;
};

/// (page items, all items in display order, sections, total, error): arrays
/// of item objects and the sections dictionary, or none; on the main thread.
using VLContentFetchCompletionBlock =
    std::function<void(const pf::Value& pageItems, const pf::Value& allItems, const pf::Value& sections,
                       unsigned long total, const pf::ErrorPtr& error)>;

/// "{L, N}": the platform's text form of a range.
std::string VLStringFromRange(pf::Range range);
/// The range of a "{L, N}" text; (0, 0) for anything else.
pf::Range VLRangeFromString(const std::string& text);

class VLContentHandlerProtocol {
public:
    virtual ~VLContentHandlerProtocol() = default;
    virtual bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                                    const std::optional<std::string>& fetchLetter,
                                    const std::optional<std::string>& searchKey,
                                    const std::shared_ptr<VLBaseItem>& referenceItem, long direction) = 0;
    virtual void setupFirstFetchDefaults() = 0;
    virtual VLContentFetchState& fetchStateForDirection(long direction) = 0;
    virtual std::string currentFetchKeyForDirection(long direction) const = 0;
    virtual pf::Dictionary userInfoForFetchDirection(long direction, pf::Range range) const = 0;
    virtual unsigned long totalItemCountForUnrevelledData(unsigned long total) = 0;
    virtual unsigned long totalItemCountReceived(unsigned long total) = 0;
    virtual void pagesFetched(const pf::Notification& notification) = 0;
    /// Runs on the context's queue.
    virtual std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) = 0;
    virtual pf::Value processDataForRequesterInFriendlyFormat(const pf::Value& items, bool addAggregateItems,
                                                              const pf::ManagedObjectContextPtr& context) = 0;
    virtual void handleCompletionForProcessedItems(const std::vector<pf::ManagedObjectIDPtr>& processedItems,
                                                   long direction, unsigned long allCount, const pf::ErrorPtr& error,
                                                   const pf::ManagedObjectContextPtr& context) = 0;
    virtual pf::Array retrieveMatchingPersistentItemsForFetchDirection(long direction, pf::Range range,
                                                                       const pf::ManagedObjectContextPtr& context) = 0;
    virtual pf::Value setupSectionedDataFromItems(const pf::Value& items, bool addAggregateItems) = 0;
};

class VLContentHandler : public pf::Object,
                         public VLContentHandlerProtocol,
                         public std::enable_shared_from_this<VLContentHandler> {
public:
    static std::shared_ptr<VLContentHandler> create();
    VLContentHandler();
    ~VLContentHandler() override;

    // ---- Configuration
    unsigned long contentType() const { return contentType_; }
    virtual void setContentType(unsigned long value);
    unsigned long fileringContentType() const { return fileringContentType_; }
    virtual void setFileringContentType(unsigned long value) { fileringContentType_ = value; }
    long orderMode() const { return orderMode_; }
    virtual void setOrderMode(long value);
    long orderCriteria() const { return orderCriteria_; }
    virtual void setOrderCriteria(long value);
    const std::optional<std::string>& fetchLetter() const { return fetchLetter_; }
    virtual void setFetchLetter(std::optional<std::string> value);
    const std::optional<std::string>& searchKey() const { return searchKey_; }
    void setSearchKey(std::optional<std::string> value) { searchKey_ = std::move(value); }
    const std::shared_ptr<VLBaseItem>& referenceItem() const { return referenceItem_; }
    virtual void setReferenceItem(std::shared_ptr<VLBaseItem> value) { referenceItem_ = std::move(value); }
    unsigned long pageSize() const { return pageSize_; }
    void setPageSize(unsigned long value) { pageSize_ = value; }
    bool prefetchEnabled() const { return prefetchEnabled_; }
    void setPrefetchEnabled(bool value) { prefetchEnabled_ = value; }
    bool contentFilterApplied() const { return contentFilterApplied_; }
    void setContentFilterApplied(bool value) { contentFilterApplied_ = value; }
    unsigned long totalItemCount() const { return totalItemCount_; }
    void setTotalItemCount(unsigned long value) { totalItemCount_ = value; }
    /// A page is asked, or its answer is still being stored (its direction has not moved on yet).
    bool fetchingContent() const { return fetchingContent_ || pagesBeingStored_ > 0; }
    void setFetchingContent(bool value) { fetchingContent_ = value; }
    const VLContentFetchCompletionBlock& completionBlock() const { return completionBlock_; }
    void setCompletionBlock(VLContentFetchCompletionBlock block) { completionBlock_ = std::move(block); }

    // ---- Pages
    bool fetchFirstPageWithCompletionBlock(VLContentFetchCompletionBlock block);
    bool getNextPageWithCompletionBlock(VLContentFetchCompletionBlock block);
    bool getPreviousPageWithCompletionBlock(VLContentFetchCompletionBlock block);
    bool prefetchPreviousPage();
    bool isNextPageAvailable() const;
    bool isPreviousPageAvailable() const;
    virtual void cancelCurrentRequest();
    virtual void removePersistentItemsSpecificForContentHandler();
    /// Converts dictionaries as a page of direction 0 from position 0 on the handler's context.
    std::vector<std::shared_ptr<VLBaseItem>> createCoreDataItemsFromDictionaries(const pf::Array& dictionaries,
                                                                                 unsigned long type);

    // ---- The protocol
    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void setupFirstFetchDefaults() override;
    VLContentFetchState& fetchStateForDirection(long direction) override;
    const VLContentFetchState& fetchStateForDirection(long direction) const;
    std::string currentFetchKeyForDirection(long direction) const override;
    pf::Dictionary userInfoForFetchDirection(long direction, pf::Range range) const override;
    unsigned long totalItemCountForUnrevelledData(unsigned long total) override { return total; }
    unsigned long totalItemCountReceived(unsigned long total) override { return total; }
    void pagesFetched(const pf::Notification& notification) override;
    std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) override;
    /// The conversion's view of the handler for a direction (main thread).
    virtual VLContentConversion conversionForDirection(long direction) const;
    pf::Value processDataForRequesterInFriendlyFormat(const pf::Value& items, bool addAggregateItems,
                                                      const pf::ManagedObjectContextPtr& context) override;
    void handleCompletionForProcessedItems(const std::vector<pf::ManagedObjectIDPtr>& processedItems, long direction,
                                           unsigned long allCount, const pf::ErrorPtr& error,
                                           const pf::ManagedObjectContextPtr& context) override;
    pf::Array retrieveMatchingPersistentItemsForFetchDirection(long direction, pf::Range range,
                                                               const pf::ManagedObjectContextPtr& context) override;
    pf::Value setupSectionedDataFromItems(const pf::Value& items, bool addAggregateItems) override;
    /// The one serial queue of all handlers; it carries no work.
    static std::shared_ptr<pf::DispatchQueue> contentHandlerDispatchQueue();
    /// The context pages are stored on: the application delegate's threaded context.
    static pf::ManagedObjectContextPtr contentHandlerManagedObjectContext();
    /// Tests: forget the context looked up before (a new store was opened).
    static void resetContentHandlerManagedObjectContext();

    // ---- Used by the subclasses
    void retrieveAllCount();
    void storeAllCount();
    static long itemsCountForMusicAlbumsContent(const pf::Array& items);
    bool fetchAvailableForState(const VLContentFetchState& state) const;
    long long rangePositionForPageRequestNext(bool next) const;
    void setupCurrentFetchStateForDirection(long direction, long long items, bool givenToRequester);
    void addCurrentFetchStateForDirection(long direction, long long fetchedItems, bool givenToRequester);
    virtual void didConnectToDifferentPelloran(const pf::Notification& notification);
    /// Items of a list as the engine counts them (songs of albums for 17 and 21).
    long itemCountOfList(const pf::Array& items) const;
    bool combinesDirections() const { return combine_; }
    bool ignoresResponses() const { return ignoreResponse_; }

protected:
    /// Registers for the answers; subclasses replace the set.
    virtual void addInitialObservers();
    /// Whether the completion may extend the listing it handed out last
    /// instead of reading and sectioning it all again.
    virtual bool keepsListing() const { return true; }
    /// The joined list of both directions (up, highest position first, then down).
    /// The up items then the down items. `setReverseState`: the reverse
    /// direction's state is set from what it has stored, as when a page is served.
    pf::Array joinedItems(long direction, const pf::Array& items, const pf::ManagedObjectContextPtr& context,
                          bool setReverseState = true);
    /// The list being processed for the requester was assembled by the
    /// handler (aggregates go behind its items), not read from the store
    /// (aggregates in front).
    bool assembledList_ = false;
    /// Counts like `itemCountOfList` for a converted page, off the main thread.
    static long convertedCount(const std::vector<std::shared_ptr<VLBaseItem>>& items, bool songsOfAlbums);
    static pf::ManagedObjectContextPtr callingThreadContext();
    /// A detail listing asked without its reference item: nothing is sent
    /// and nothing is left running.
    bool noRequest() {
        fetchingContent_ = false;
        return false;
    }
    /// The entries of an answer: a dictionary's file items, or the array.
    static const pf::Array* fileEntries(const pf::Value& fetched);
    /// Gives a converted item its key and position.
    static void stamp(VLBaseItem& item, const VLContentConversion& conversion, long idx);
    /// Next and previous pages join both directions.
    bool combinesPages_ = true;
    /// Sets up the observers of a new handler; `create` of every class calls it.
    template <class T>
    static std::shared_ptr<T> made(std::shared_ptr<T> handler) {
        static_cast<VLContentHandler&>(*handler).addInitialObservers();
        return handler;
    }

    unsigned long contentType_ = 0;
    unsigned long fileringContentType_ = 0;
    long orderMode_ = 1;
    long orderCriteria_ = 1;
    bool prefetchEnabled_ = true;
    std::optional<std::string> fetchLetter_;
    std::optional<std::string> searchKey_ = std::string();
    unsigned long totalItemCount_ = 0;
    unsigned long pageSize_ = 210;
    VLContentFetchCompletionBlock completionBlock_;
    bool fetchingContent_ = false;
    std::shared_ptr<VLBaseItem> referenceItem_;
    bool contentFilterApplied_ = false;
    VLContentFetchState down_;
    VLContentFetchState up_;
    bool combine_ = false;
    /// Answers accepted whose items are still being stored: a direction's
    /// position moves only when its page is stored, so a page asked meanwhile
    /// waits in `askedWhileStoring_` and is asked from the moved position.
    int pagesBeingStored_ = 0;
    std::function<void()> askedWhileStoring_;
    /// Moves on when the fetch state is reset: a page still being stored for
    /// the state before does not move the new one.
    unsigned long fetchStateGeneration_ = 0;
    /// The state has moved (or was reset): the page asked meanwhile goes out.
    void pageStored();
    bool ignoreResponse_ = false;

    /// Drops the listing kept between pages: the next page reads it all again.
    void forgetListing();

private:
    bool pageRequest(long direction, pf::Range range, long orderMode);
    // The listing of direction 0 as last handed out, extended page by page.
    struct KeptListing {
        std::string key;
        bool aggregates = false;
        long stored = 0;     // stored items it holds (after the aggregates)
        pf::Value out;       // what was handed out: aggregates, then items
        pf::Value sections;  // its sections
        bool alphabetical = false;
        std::size_t extraSections = 0;
    };
    void keepListing(const std::string& key, bool aggregates, const pf::Array& stored, const pf::Value& out,
                     const pf::Value& sections);
    bool extendKeptListing(const std::string& key, bool aggregates, const pf::Array& page);
    bool appendToListing(KeptListing& listing, const pf::Array& items) const;
    pf::Value sectionsFor(const pf::Value& items, bool addAggregateItems, bool& alphabetical,
                          std::size_t& extraSections);
    KeptListing kept_;
    // The listing as handed out the time before. The screen lets go of it
    // when it takes the next one, so it can be brought up to date in place
    // and handed out next: neither list is copied while the screen holds the
    // other (a held one still is, on write).
    KeptListing spare_;
};
