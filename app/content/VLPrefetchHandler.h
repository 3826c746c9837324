#pragma once

// Decides, while the user scrolls a paged list, when the next or a previous
// page is fetched and when earlier pages are prefetched ahead of need (up to
// a budget). It fetches nothing itself: it asks its screen. Main thread only;
// the scroll check makes a handful of delegate queries and no allocation.

#include <memory>

class VLPrefetchHandlerDelegate {
public:
    virtual ~VLPrefetchHandlerDelegate() = default;
    virtual bool getNextPage() = 0;
    virtual bool getPreviousPage() = 0;
    virtual bool prefetchPreviousPage() = 0;
    virtual bool nextPageAvailable() = 0;
    virtual bool previousPageAvailable() = 0;
    virtual bool allItemsFetched() = 0;
    virtual bool reachedTopOfView() = 0;
    virtual bool reachedBottomOfView() = 0;
    virtual long pageSize() = 0;
    virtual long numberOfFetchedItems() = 0;
    /// 3 up, 4 down, anything else no movement.
    virtual long scrollDirection() = 0;
    virtual bool isTableIndexEnabledTakingPageSizeIntoAccount(bool takePageSizeIntoAccount) = 0;
    /// The position as a fraction of the loaded content's height.
    virtual double positionInPage() = 0;
};

class VLPrefetchHandler {
public:
    static constexpr long kScrollUp = 3;
    static constexpr long kScrollDown = 4;
    static constexpr long kNoDirection = 5;
    /// Previous pages prefetched before a reset stops them.
    static constexpr long kMaxPrefetchPages = 10;

    VLPrefetchHandler();
    ~VLPrefetchHandler();

    void determinePrefetchRequirementForScrollState();
    void determinePrefetchStateAfterPageObtained();
    void prepareStateForContentSkip();
    void resetStatePrefetchFlags();

    long numberOfFetchedPages() const;
    double normalizedScrollOffsetInMarginPage() const;
    double percentageOfPagesFromOffsetToMargin() const;

    long numberOfMaxPrefetchPages() const { return numberOfMaxPrefetchPages_; }
    void setNumberOfMaxPrefetchPages(long value) { numberOfMaxPrefetchPages_ = value; }
    long numberOfPrefetchedPages() const { return numberOfPrefetchedPages_; }
    bool isPrefetchEnabled() const { return isPrefetchEnabled_; }
    void setIsPrefetchEnabled(bool value) { isPrefetchEnabled_ = value; }
    bool isPrefetching() const { return isPrefetching_; }
    bool firstPageInPrefetch() const { return firstPageInPrefetch_; }
    void setFirstPageInPrefetch(bool value) { firstPageInPrefetch_ = value; }
    bool isContentSkipped() const { return isContentSkipped_; }
    void setPrefetchHandlerDelegate(std::weak_ptr<VLPrefetchHandlerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    void handlePrefetching(VLPrefetchHandlerDelegate& d);
    void handleNextPageFetch(VLPrefetchHandlerDelegate& d);
    void handlePreviousPageFetch(VLPrefetchHandlerDelegate& d);
    void handlePreviousPagePrefetch(VLPrefetchHandlerDelegate& d);
    double distance(VLPrefetchHandlerDelegate& d) const;

    long numberOfMaxPrefetchPages_ = kMaxPrefetchPages;
    long numberOfPrefetchedPages_ = 0;
    bool isPrefetchEnabled_ = false;
    bool isPrefetching_ = false;
    bool firstPageInPrefetch_ = false;
    bool isContentSkipped_ = false;
    long lastDirection_ = 0;
    std::weak_ptr<VLPrefetchHandlerDelegate> delegate_;
};
