// The item list's scroll position after a page, the letter strip's jumps
// (within the loaded items, or a refetch from a letter) and the search key.

#include <algorithm>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/toolkit/UITableView_Additions.h"

namespace {

/// The position of `key` among the section keys, or -1.
long sectionOfIndexKey(const pf::Array* keys, const std::string& key) {
    if (!keys) return -1;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const std::string* k = (*keys)[i].string();
        if (k && *k == key) return static_cast<long>(i);
    }
    return -1;
}

long indexLetterOrder(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

/// The loaded section nearest to `letter` by walking pairs of neighbouring keys; -1 when no pair decides.
long nearestIndexSection(const pf::Array& keys, const std::string& letter, long orderMode) {
    if (letter == "#" || letter == "?" || keys.size() < 2) return -1;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const std::string a = keys[i].stringValue();
        const std::string b = keys[i + 1].stringValue();
        long first;
        if (a == "/") {
            first = orderMode == 1 ? -1 : 1;
        } else if (a == "?") {
            first = 1;
        } else if (a == "#") {
            first = -1;
        } else {
            first = indexLetterOrder(a, letter);
        }
        long second;
        if (b == "?") {
            second = -1;
        } else if (b == "#") {
            second = 1;
        } else {
            second = indexLetterOrder(letter, b);
        }
        if (first != 1 && second == -1) return static_cast<long>(i + 1);
        if (first == 1 && second != -1) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace

void VLItemBaseViewControlleriPhone::tableViewScrollIfPossibleAtRow(long row, long section,
                                                                    pf::TableViewScrollPosition position,
                                                                    bool animated) {
    if (!tableView_ || row < 0 || section < 0) return;
    if (section >= tableView_->numberOfSections() || row >= tableView_->numberOfRowsInSection(section)) return;
    tableView_->scrollToRowAtIndexPath(pf::IndexPath{section, row}, position, animated);
}

void VLItemBaseViewControlleriPhone::resolveScrollFocusingAfterPageFetch() {
    const pf::Array* keys = dataHelper_.sectionKeys();
    const long letterSection =
        lastSelectedIndexCharacter_ ? sectionOfIndexKey(keys, *lastSelectedIndexCharacter_) : -1;
    if (!referenceVisibleItem) {
        const pf::Array* items = letterSection >= 0 ? dataHelper_.sectionItems(letterSection) : nullptr;
        if (items && !items->empty()) {
            referenceVisibleItem = items->front().object();
        } else {
            referenceVisibleItem = (scrollDirection_ == 3 ? dataHelper_.lastItemFromCurrentSource()
                                                          : dataHelper_.firstItemFromCurrentSource())
                                       .object();
        }
    }
    if (!keys || !tableView_) return;
    constexpr auto top = pf::TableViewScrollPosition::Top;
    if (auto path = currentIndexPathOfItem(tableView_, referenceVisibleItem, dataHelper_.currentDataSource(),
                                           rowCellCount())) {
        tableViewScrollIfPossibleAtRow(path->row, path->section, top, false);
        return;
    }
    if (letterSection >= 0) {
        tableViewScrollIfPossibleAtRow(0, letterSection, top, false);
        return;
    }
    if ((scrollDirection_ == 0 && lastSelectedIndexCharacter_) || scrollDirection_ == 3) {
        long section = tableView_->numberOfSections() - 1;
        if (section > 0 && tableView_->numberOfRowsInSection(section) == 0) --section;
        section = std::max(section, 0L);
        const long row = std::max(tableView_->numberOfRowsInSection(section) - 1, 0L);
        tableViewScrollIfPossibleAtRow(row, section, top, false);
        return;
    }
    if (scrollDirection_ == 4) tableViewScrollIfPossibleAtRow(0, 0, top, false);
}

void VLItemBaseViewControlleriPhone::scrollToTopIfNeeded() {
    if (!tableView_) return;
    if (wasPullToRefreshPerformed) {
        tableView_->setContentOffset(pf::Point{}, false);
        wasPullToRefreshPerformed = false;
        return;
    }
    if (!isTheFirstPageFetch) return;
    if (shouldAddFiltersHeader_ && filtersHintBar_) {
        tableView_->setTableHeaderView(filtersHintBar_->view());
        tableView_->setContentOffset(pf::Point{}, true);
    } else if (auto first = indexPathOfFirstVisibleRow(*tableView_); first && first->row <= 4) {
        tableView_->setContentOffset(pf::Point{}, false);
    }
    isTheFirstPageFetch = false;
}

void VLItemBaseViewControlleriPhone::indexViewDidSelectIndex(VLTableIndexView& indexView, unsigned long index) {
    (void)indexView;
    shouldSkipScrollBasedActions = true;
    const std::vector<std::string> letters = arrayWithLettersOfTheAlphabetReversed(displayProxy_->contentOrderMode() == 2);
    // The strip shows these letters; a touch past them is ignored.
    if (index >= letters.size()) {
        shouldSkipScrollBasedActions = false;
        return;
    }
    const std::string& letter = letters[index];
    const pf::Array* keys = dataHelper_.sectionKeys();
    const long target = keys ? nearestIndexSection(*keys, letter, displayProxy_->contentOrderMode()) : -1;
    const long letterSection = sectionOfIndexKey(keys, letter);
    constexpr auto top = pf::TableViewScrollPosition::Top;

    if ((nextPageAvailable() || previousPageAvailable()) && target < 0 && letterSection < 0) {
        std::optional<std::string> from = letter;
        if (displayProxy_->sortingType() == 2) {
            if (index == 0) {
                from.reset();
            } else {
                from = letters[index - 1];
            }
        }
        didSelectLetter(from);
        shouldSkipScrollBasedActions = false;
        return;
    }
    if (letterSection >= 0) {
        tableViewScrollIfPossibleAtRow(0, letterSection, top, false);
        shouldSkipScrollBasedActions = false;
    } else if (referenceLetterForOrderMode(displayProxy_->contentOrderMode()) == letter) {
        // Stays suspended until the next drag or deceleration ends.
        tableViewScrollIfPossibleAtRow(0, 0, top, false);
    } else {
        if (target >= 0) tableViewScrollIfPossibleAtRow(0, target, top, false);
        shouldSkipScrollBasedActions = false;
    }
}

void VLItemBaseViewControlleriPhone::didSelectLetter(const std::optional<std::string>& letter) {
    showSpinner();
    prefetchHandler_->prepareStateForContentSkip();
    resetScrollStateFlags();
    lastScrollOffset = pf::Point{};
    shouldSkipScrollBasedActions = true;
    referenceVisibleItem = nullptr;
    lastSelectedIndexCharacter_ = letter;
    dataHelper_.setDataSource(pf::Value());
    dataHelper_.setSections(pf::Value());
    tableViewScrollIfPossibleAtRow(0, 0, pf::TableViewScrollPosition::Top, false);
    if (actionBarProxy_) actionBarProxy_->hideHintBarAndReturnToDefaultState();
    flushCache();
    fetchFirstPage();
}

void VLItemBaseViewControlleriPhone::performSearchWithKey(const std::optional<std::string>& key) {
    std::optional<std::string> next = key;
    const bool hasKey = key && !key->empty();
    if (hasKey && key == searchText_) {
        becomeFirstResponder();
        return;
    }
    if (!hasKey) {
        if (!searchText_ || searchText_->empty()) {
            becomeFirstResponder();
            return;
        }
        next.reset();
    }
    searchText_ = next;
    showSpinner();
    prepareScreenForDataChange();
    reloadData();
    fetchFirstPage();
    becomeFirstResponder();
}

void VLItemBaseViewControlleriPhone::refreshDataSourceWithNextPage(bool next, std::function<void()> completion) {
    setupFetchContentHandlerForFetch();
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    auto block = [weak, completion = std::move(completion)](const pf::Value& page, const pf::Value& all,
                                                            const pf::Value& sections, unsigned long total,
                                                            const pf::ErrorPtr& error) {
        auto screen = weak.lock();
        if (screen) screen->completionBlock()(page, all, sections, total, error);
        if (completion) completion();
    };
    if (next) {
        if (fetchContentHandler_->isNextPageAvailable()) fetchContentHandler_->getNextPageWithCompletionBlock(block);
    } else if (fetchContentHandler_->isPreviousPageAvailable()) {
        fetchContentHandler_->getPreviousPageWithCompletionBlock(block);
    }
}
