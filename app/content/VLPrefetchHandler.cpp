#include "app/content/VLPrefetchHandler.h"

#include "app/foundation/VLConstants.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Scrolling down fetches once the position is this deep in the margin page.
constexpr double kDownThreshold = 0.3;
// Scrolling up fetches (rather than prefetches) this close to the top.
constexpr float kUpThreshold = 0.33f;

}  // namespace

VLPrefetchHandler::VLPrefetchHandler()
    : isPrefetchEnabled_(pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsPrefetchModeKey)) {}

VLPrefetchHandler::~VLPrefetchHandler() {
    delegate_.reset();
}

double VLPrefetchHandler::distance(VLPrefetchHandlerDelegate& d) const {
    double p = d.positionInPage();
    long n = d.numberOfFetchedItems();
    long s = d.pageSize();
    if (s < 1) s = 1;
    long k = static_cast<long>(p * static_cast<double>(n));
    long direction = d.scrollDirection();
    if (direction == kScrollUp) return static_cast<double>(k) / static_cast<double>(s);
    if (direction == kScrollDown) return static_cast<double>(n - k) / static_cast<double>(s);
    return p;
}

double VLPrefetchHandler::percentageOfPagesFromOffsetToMargin() const {
    auto d = delegate_.lock();
    return d ? distance(*d) : 0;
}

double VLPrefetchHandler::normalizedScrollOffsetInMarginPage() const {
    double x = percentageOfPagesFromOffsetToMargin();
    return x <= 1 ? x : -1;
}

long VLPrefetchHandler::numberOfFetchedPages() const {
    auto d = delegate_.lock();
    if (!d) return 0;
    long s = d->pageSize();
    return s < 1 ? d->numberOfFetchedItems() : d->numberOfFetchedItems() / s;
}

void VLPrefetchHandler::determinePrefetchRequirementForScrollState() {
    // Runs on every scroll step: a weak lock and a few queries, nothing allocated.
    auto d = delegate_.lock();
    if (!d) return;
    double x = distance(*d);
    if (x > 1) x = -1;
    long direction = d->scrollDirection();
    if (x > kDownThreshold && direction == kScrollDown) {
        handlePrefetching(*d);
    } else if (direction == kScrollUp) {
        if (!(d->reachedBottomOfView() && !d->reachedTopOfView())) handlePrefetching(*d);
    }
}

void VLPrefetchHandler::determinePrefetchStateAfterPageObtained() {
    if (isPrefetching_) {
        resetStatePrefetchFlags();
        return;
    }
    if (auto d = delegate_.lock()) handlePrefetching(*d);
}

void VLPrefetchHandler::handlePrefetching(VLPrefetchHandlerDelegate& d) {
    bool bottom = d.reachedBottomOfView();
    bool top = d.reachedTopOfView();
    long direction = d.scrollDirection();
    if (top || bottom || (lastDirection_ != direction && lastDirection_ != kNoDirection)) resetStatePrefetchFlags();
    if (bottom && top)
        direction = kScrollUp;
    else if (bottom)
        direction = kScrollDown;
    else if (top)
        direction = kScrollUp;
    lastDirection_ = direction;
    if (isPrefetching_ || d.allItemsFetched()) return;
    isPrefetching_ = true;
    if (!d.isTableIndexEnabledTakingPageSizeIntoAccount(false)) {
        if (direction == kScrollDown)
            handleNextPageFetch(d);
        else
            isPrefetching_ = false;
        return;
    }
    if (isContentSkipped_) {
        isContentSkipped_ = false;
        handlePreviousPagePrefetch(d);
    } else if (direction == kScrollUp) {
        if (!d.previousPageAvailable()) return;  // in flight until the next reset
        double x = distance(d);
        if (x > 1) x = -1;
        if (top || (x >= 0 && static_cast<float>(x) < kUpThreshold))
            handlePreviousPageFetch(d);
        else
            handlePreviousPagePrefetch(d);
    } else {
        handleNextPageFetch(d);
    }
}

void VLPrefetchHandler::handleNextPageFetch(VLPrefetchHandlerDelegate& d) {
    isPrefetching_ = d.nextPageAvailable() ? d.getNextPage() : false;
}

void VLPrefetchHandler::handlePreviousPageFetch(VLPrefetchHandlerDelegate& d) {
    isPrefetching_ = d.previousPageAvailable() ? d.getPreviousPage() : false;
}

void VLPrefetchHandler::handlePreviousPagePrefetch(VLPrefetchHandlerDelegate& d) {
    if (isPrefetchEnabled_ && numberOfPrefetchedPages_ < numberOfMaxPrefetchPages_ && d.previousPageAvailable() &&
        d.prefetchPreviousPage())
        ++numberOfPrefetchedPages_;
    // The prefetched page's arrival runs the decision again: prefetches chain until the budget is spent.
    isPrefetching_ = false;
}

void VLPrefetchHandler::resetStatePrefetchFlags() {
    isPrefetching_ = false;
    isContentSkipped_ = false;
    firstPageInPrefetch_ = false;
    numberOfPrefetchedPages_ = 0;
    lastDirection_ = kNoDirection;
}

void VLPrefetchHandler::prepareStateForContentSkip() {
    isPrefetching_ = false;
    firstPageInPrefetch_ = false;
    isContentSkipped_ = true;
}
