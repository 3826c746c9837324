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
        // Entries that are not strings are passed over, and of equal keys the first wins.
        const std::string* k = (*keys)[i].string();
        if (k && *k == key) return static_cast<long>(i);
    }
    return -1;
}

// Brings the comparison down to exactly -1, 0 or 1, because nearestIndexSection tests for those
// very values; "A" against "C" gives -1.
long indexLetterOrder(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

/// The loaded section nearest to `letter` by walking pairs of neighbouring keys; -1 when no pair decides.
long nearestIndexSection(const pf::Array& keys, const std::string& letter, long orderMode) {
    // These two signs have no alphabetical place, and a single key has no neighbour to compare
    // with, so such cases rest on an exact match by sectionOfIndexKey.
    if (letter == "#" || letter == "?" || keys.size() < 2) return -1;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const std::string a = keys[i].stringValue();
        const std::string b = keys[i + 1].stringValue();
        // first tells on which side of the letter the pair's left key lies, second on which side
        // the letter lies of the right key. "?" counts as after the letters and "#" as before
        // them, while a left "/" changes sides with the order mode.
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
        // Ascending pairs end here. With keys A, D, H and letter B, the pair A and D gives -1 and
        // -1, so section 1 (D) is the answer. A letter that is itself a key can land one further
        // on (D gives 2), so callers must try the exact section first.
        if (first != 1 && second == -1) return static_cast<long>(i + 1);
        // Descending pairs end here. With keys H, D, A and letter F, the first pair gives 1 and 1,
        // so section 0 (H) is taken; both directions choose the alphabetically later neighbour. A
        // letter beyond either end of the keys matches no pair and yields -1.
        if (first == 1 && second != -1) return static_cast<long>(i);
    }
    return -1;
}

/// The objects of a list with their positions, by address then position.
std::vector<std::pair<const pf::Object*, std::size_t>> sortedByAddress(const pf::Array& list) {
    std::vector<std::pair<const pf::Object*, std::size_t>> sorted;
    sorted.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (const pf::Object* object = list[i].objectPointer()) sorted.emplace_back(object, i);
    // Pairs compare by address first and position second, so a lower bound search for an address
    // with position 0 meets the earliest place of an object listed twice.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

}  // namespace

void VLItemBaseViewControlleriPhone::tableViewScrollIfPossibleAtRow(long row, long section,
                                                                    pf::TableViewScrollPosition position,
                                                                    bool animated) {
    if (!tableView_ || row < 0 || section < 0) return;
    // The section is checked before its rows are counted, so the table is not asked about a
    // section it lacks. Callers may therefore pass guessed positions and have the impossible ones
    // ignored.
    if (section >= tableView_->numberOfSections() || row >= tableView_->numberOfRowsInSection(section)) return;
    tableView_->scrollToRowAtIndexPath(pf::IndexPath{section, row}, position, animated);
}

// Works in two steps: it settles on a reference item if none is held, then scrolls to the first
// target that applies, in the order reference item, chosen letter's section, last row, top. The
// reference stays set afterwards, so a later page keeps the same focus until something clears it.
void VLItemBaseViewControlleriPhone::resolveScrollFocusingAfterPageFetch() {
    const pf::Array* keys = dataHelper_.sectionKeys();
    const long letterSection = lastSelectedIndexCharacter_ ? sectionOfIndexKey(keys, *lastSelectedIndexCharacter_) : -1;
    if (!referenceVisibleItem) {
        // A chosen letter whose section has arrived supplies the reference itself; otherwise the
        // reference comes from one end of the loaded items, the last for direction 3 and the first
        // for the others.
        const pf::Array* items = letterSection >= 0 ? dataHelper_.sectionItems(letterSection) : nullptr;
        if (items && !items->empty()) {
            referenceVisibleItem = items->front().object();
        } else {
            referenceVisibleItem = (scrollDirection_ == 3 ? dataHelper_.lastItemFromCurrentSource()
                                                          : dataHelper_.firstItemFromCurrentSource())
                                       .object();
        }
    }
    // Without section keys there is no scrolling, yet the reference chosen above is kept.
    if (!keys || !tableView_) return;
    constexpr auto top = pf::TableViewScrollPosition::Top;
    if (auto path = indexPathOfItemInSections(referenceVisibleItem)) {
        tableViewScrollIfPossibleAtRow(path->row, path->section, top, false);
        return;
    }
    if (letterSection >= 0) {
        tableViewScrollIfPossibleAtRow(0, letterSection, top, false);
        return;
    }
    if ((scrollDirection_ == 0 && lastSelectedIndexCharacter_) || scrollDirection_ == 3) {
        long section = tableView_->numberOfSections() - 1;
        // An empty closing section is stepped over once, so that the jump lands on the last row of
        // the section before it. With sections of 5 and 0 rows the target is section 0, row 4.
        if (section > 0 && tableView_->numberOfRowsInSection(section) == 0) --section;
        section = std::max(section, 0L);
        const long row = std::max(tableView_->numberOfRowsInSection(section) - 1, 0L);
        tableViewScrollIfPossibleAtRow(row, section, top, false);
        return;
    }
    if (scrollDirection_ == 4) tableViewScrollIfPossibleAtRow(0, 0, top, false);
}

// Finds an item's row, remembering per section array where its objects lie, so that repeated
// searches through a long listing need not scan each section again. Two generations of these
// records are held, one for the current listing and one for the listing before it, and arrays
// shared between listings carry their record along.
std::optional<pf::IndexPath> VLItemBaseViewControlleriPhone::indexPathOfItemInSections(const pf::ObjectPtr& item) {
    const pf::Value& data = dataHelper_.currentDataSource();
    const pf::Dictionary* sections = data.dictionary();
    // The section walk only fits a table that this screen itself feeds from a dictionary; other
    // cases go through the general search.
    if (!tableView_ || !item || !sections ||
        tableView_->dataSource().get() != static_cast<pf::TableViewDataSource*>(this))
        return currentIndexPathOfItem(tableView_, item, data, rowCellCount());
    const long count = numberOfSectionsInTableView(tableView_);
    const long perRow = rowCellCount();
    const pf::Object* wanted = item.get();
    const bool sameListing = sections == positionsListing_;
    positionsListing_ = sections;
    SectionPositionsByArray now;
    std::optional<pf::IndexPath> found;
    // A row can hold several items: position 7 with three per row is row 2. A cell count of zero
    // or less gives row 0 and avoids dividing by it.
    auto at = [&](std::size_t position, long section) {
        found = pf::IndexPath::indexPathForRow(perRow > 0 ? static_cast<long>(position) / perRow : 0, section);
    };
    // Every section is looked at, so that what the next search needs stays held.
    for (long s = 0; s < count; ++s) {
        // Sections are stored under their number written as text, "0", "1" and so on.
        const pf::Value& entry = (*sections)[std::to_string(s)];
        const pf::Array* list = entry.array();
        if (!list) continue;
        SectionPositions* known = nullptr;
        // The last section is left out of the records and scanned directly on every search, so
        // nothing here holds on to its array.
        if (s + 1 < count) {
            if (auto it = now.find(list); it != now.end()) known = &it->second;
            for (auto* earlier : {&sectionPositions_, &sectionPositionsBefore_}) {
                if (known) break;
                if (auto it = earlier->find(list); it != earlier->end()) {
                    // The record moves to the new map and leaves the old one, so an array has one
                    // record at a time and its sorted positions are not computed again.
                    known = &now.emplace(list, std::move(it->second)).first->second;
                    earlier->erase(it);
                }
            }
            // A first sighting is only noted. The pointer stays null on purpose, so this search
            // takes the plain scan and the cost of sorting waits for a second look.
            if (!known) now.emplace(list, SectionPositions{entry, {}});
            // Looked at a second time, in this listing or the one before: worth sorting.
            if (known && known->sorted.empty()) known->sorted = sortedByAddress(*list);
        }
        // Once the item is found, the remaining turns only carry records forward; leaving the loop
        // here would lose those of the later sections.
        if (found) continue;
        if (known && !known->sorted.empty()) {
            const auto& sorted = known->sorted;
            auto first = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(wanted, std::size_t{0}));
            if (first != sorted.end() && first->first == wanted) at(first->second, s);
            // A sorted record covers the whole array, so a miss there is final and needs no scan.
            continue;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i].objectPointer() == wanted) {
                at(i, s);
                break;
            }
        }
    }
    if (sameListing) {
        // Asked again: the listing before stays as it was.
        now.merge(sectionPositions_);
    } else {
        // What the last listing holds and this one does not is kept for the next.
        sectionPositionsBefore_ = std::move(sectionPositions_);
    }
    sectionPositions_ = std::move(now);
    return found;
}

void VLItemBaseViewControlleriPhone::scrollToTopIfNeeded() {
    if (!tableView_) return;
    // A pull to refresh is served first and leaves the first-page flag as it was, so that step can
    // still happen on a later call.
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
    // Raised before any scrolling below, so that the jump itself does not set off scroll based
    // actions.
    shouldSkipScrollBasedActions = true;
    const std::vector<std::string> letters =
        arrayWithLettersOfTheAlphabetReversed(displayProxy_->contentOrderMode() == 2);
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

    // A refetch needs three things together: more pages on either side, no neighbouring pair that
    // decides, and no section for the letter. With everything loaded, the tap stays within the
    // list.
    if ((nextPageAvailable() || previousPageAvailable()) && target < 0 && letterSection < 0) {
        std::optional<std::string> from = letter;
        // For sorting type 2 the fetch starts from the strip's preceding letter: index 3 passes
        // letters[2]. Index 0 has none before it, so no letter is passed at all.
        if (displayProxy_->sortingType() == 2) {
            if (index == 0) {
                from.reset();
            } else {
                from = letters[index - 1];
            }
        }
        didSelectLetter(from);
        // didSelectLetter raises the flag again, so it has to be lowered after that call and not
        // before.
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

// Starts the list over from a letter, or from no letter when none is given. State and data are
// cleared before the fetch, so that the arriving page is not mixed with the old position or items.
void VLItemBaseViewControlleriPhone::didSelectLetter(const std::optional<std::string>& letter) {
    showSpinner();
    prefetchHandler_->prepareStateForContentSkip();
    resetScrollStateFlags();
    lastScrollOffset = pf::Point{};
    shouldSkipScrollBasedActions = true;
    // An old reference would win over the letter in resolveScrollFocusingAfterPageFetch, so it
    // must be gone before the page arrives.
    referenceVisibleItem = nullptr;
    lastSelectedIndexCharacter_ = letter;
    dataHelper_.setDataSource(pf::Value());
    dataHelper_.setSections(pf::Value());
    tableViewScrollIfPossibleAtRow(0, 0, pf::TableViewScrollPosition::Top, false);
    if (actionBarProxy_) actionBarProxy_->hideHintBarAndReturnToDefaultState();
    flushCache();
    fetchFirstPage();
}

// A missing key and an empty one both mean no search. After "abc", an empty key clears the text
// and fetches again; a second empty key changes nothing and only takes the focus.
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
    // The text is stored in its final form before the screen is prepared and the page requested,
    // with an absent value standing for no search.
    searchText_ = next;
    showSpinner();
    prepareScreenForDataChange();
    reloadData();
    fetchFirstPage();
    becomeFirstResponder();
}

// Fetches one page in the given direction and runs the screen's own completion before the
// caller's. If there is no page that way, nothing is requested and the caller's completion is not
// run.
void VLItemBaseViewControlleriPhone::refreshDataSourceWithNextPage(bool next, std::function<void()> completion) {
    setupFetchContentHandlerForFetch();
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    auto block = [weak, completion = std::move(completion)](const pf::Value& page, const pf::Value& all,
                                                            const pf::Value& sections, unsigned long total,
                                                            const pf::ErrorPtr& error) {
        // The weak reference lets the screen go while a page is under way. Its own handling is
        // then skipped, but the caller's completion still runs.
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
