/*
 * Shows the hits of one search type as a paged table, with an edit mode for acting on several hits
 * at once. viewDidLoad decides whether the hits handed over count as the first page,
 * viewWillAppear starts a fetch, and pageArrived appends each answer on the main queue. Scrolling
 * near the end of the loaded hits asks for more until the total is reached. In edit mode the
 * table's own selection is the source for the counter, the button states and the hits passed to
 * play, download, share and delete.
 */
#include "app/search/VLAdvSearchResultsDetails.h"

#include <algorithm>

#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLAdvSearchDetailsDelegate.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLAdvSearchResultsCell.h"
#include "app/search/VLAdvSearchZRVDatafetcher.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kAdvDetailsHeaderHeight = 44;
constexpr double kAdvDetailsRowHeight = 60;
constexpr double kAdvDetailsFooterHeight = 44;
// The bar is 20 points taller than the 44 point header, so when shown it covers the header and the
// top of the table. Its buttons use the lower 44 points.
constexpr double kAdvDetailsEditBarHeight = 64;
constexpr double kAdvDetailsEditAnimation = 0.2;
constexpr double kAdvDetailsCounterRadius = 7;

// Gives an empty text when the hit has no "url" or it is not a string, so callers can compare
// without checking the type.
std::string advDetailsHitURL(const pf::Dictionary& hit) {
    const pf::Value& v = hit["url"];
    return v.isString() ? v.stringValue() : std::string();
}

}  // namespace

void VLAdvSearchResultsDetails::loadView() {
    auto root = pf::View::create(pf::Screen::mainScreen()->bounds());
    setView(root);
    screenTitleLabel = pf::Label::create();
    tableView = pf::TableView::create();
    activityIndicator = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    tableFooterView = pf::View::create(pf::Rect(0, 0, root->bounds().size.width, kAdvDetailsFooterHeight));
    tableFooterLabel = pf::Label::create(pf::Rect(0, 0, root->bounds().size.width, kAdvDetailsFooterHeight));
    tableFooterActivityIndicator = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    tableFooterView->addSubview(tableFooterLabel);
    tableFooterView->addSubview(tableFooterActivityIndicator);
    editOverlay = pf::View::create(pf::Rect(0, 0, root->bounds().size.width, kAdvDetailsEditBarHeight));
    // The buttons belong to views that this screen holds, so their actions capture it weakly. A
    // strong capture would form a cycle and keep the screen alive.
    std::weak_ptr<VLAdvSearchResultsDetails> weak = self<VLAdvSearchResultsDetails>();
    auto button = [&](const std::string& title, std::function<void(VLAdvSearchResultsDetails&)> action) {
        auto b = pf::Button::buttonWithType(pf::ButtonType::System);
        b->setTitle(VLLocalizedString(title));
        b->addTarget(
            [weak, action] {
                if (auto s = weak.lock()) action(*s);
            },
            pf::kControlEventTouchUpInside);
        return b;
    };
    playButton = button("Play", [](VLAdvSearchResultsDetails& s) { s.playSelectedItemsAction(); });
    downloadButton = button("Download", [](VLAdvSearchResultsDetails& s) { s.downloadSelectedItemsAction(); });
    shareButton = button("Share", [](VLAdvSearchResultsDetails& s) { s.shareSelectedItemAction(); });
    deleteButton = button("Delete", [](VLAdvSearchResultsDetails& s) { s.deleteSelectedItemsAction(); });
    selectDeselectButton = button("Select All", [](VLAdvSearchResultsDetails& s) { s.selectDeselectAll(); });
    editButton = button("Edit", [](VLAdvSearchResultsDetails& s) {
        if (s.isEditing())
            s.cancelEditAction();
        else
            s.editButtonAction();
    });
    selectedItemsCounterLabel = pf::Label::create();
    for (const std::shared_ptr<pf::View>& v : std::initializer_list<std::shared_ptr<pf::View>>{
             playButton, downloadButton, shareButton, deleteButton, selectDeselectButton, selectedItemsCounterLabel})
        editOverlay->addSubview(v);
    // The edit bar is added last so that it lies above the title, the edit button and the table
    // when it slides down.
    for (const std::shared_ptr<pf::View>& v : std::initializer_list<std::shared_ptr<pf::View>>{
             screenTitleLabel, editButton, tableView, activityIndicator, editOverlay})
        root->addSubview(v);
    // cellForRowAtIndexPath dequeues with this same identifier and casts the result to this class,
    // so the two places must stay in step.
    tableView->registerClassForCellReuseIdentifier<VLAdvSearchResultsCell>(kVLAdvSearchDetailsResultCellIdentifier);
    tableView->setTableFooterView(tableFooterView);
}

void VLAdvSearchResultsDetails::viewDidLoad() {
    VLAdvSearchPlayerController::viewDidLoad();
    // The summary's hits are the first page only when it held a full one.
    if (searchResultsItems.size() == static_cast<std::size_t>(VLAdvSearchProxy::maxItemsPerCategory())) {
        // With five hits handed over, they stay in the list and the next request is page 1,
        // starting at offset 5. With three, the list is emptied and page 0 loads from offset 0, so
        // the same hits do not appear twice.
        fetchedItems = searchResultsItems.size();
        currentPageIndex = 1;
    } else {
        searchResultsItems.clear();
        fetchedItems = 0;
        currentPageIndex = 0;
    }
    pageItemsCount = static_cast<unsigned long long>(VLAdvSearchProxy::maxResultsPageSize());
    // A negative count is turned into 0 before the conversion, since as an unsigned number it
    // would become a huge total.
    totalItemsCount = itemsCount > 0 ? static_cast<unsigned long long>(itemsCount) : 0;
    // Hiding this button also switches off the long press, because cellForRowAtIndexPath checks it
    // before adding the recognizer.
    editButton->setHidden(!VLAdvSearchProxy::isCategoryEditable(searchContentType));
    selectedItemsCounterLabel->layer()->setCornerRadius(kAdvDetailsCounterRadius);
    selectedItemsCounterLabel->setClipsToBounds(true);
    tableFooterView->setHidden(true);
    tableView->setRowHeight(kAdvDetailsRowHeight);
    tableView->setDataSource(self<pf::TableViewDataSource>());
    tableView->setDelegate(self<pf::TableViewDelegate>());
}

void VLAdvSearchResultsDetails::viewWillAppear(bool animated) {
    VLAdvSearchPlayerController::viewWillAppear(animated);
    updateTitle();
    // This also runs when the user comes back from another screen. It clears a row that was left
    // selected by a tap to play, as well as any edit mode still on.
    discardEditModeAnimated(false);
    fetchPage(currentPageIndex);
}

void VLAdvSearchResultsDetails::viewWillDisappear(bool animated) {
    VLAdvSearchPlayerController::viewWillDisappear(animated);
    // The style is set through the app delegate and not on this screen, so a dark style left on
    // would carry over to the next screen.
    setAppStyle(false);
}

void VLAdvSearchResultsDetails::viewDidLayoutSubviews() {
    const pf::Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    const double editWidth = 70;
    screenTitleLabel->setFrame(pf::Rect(0, 0, std::max(0.0, width - editWidth), kAdvDetailsHeaderHeight));
    editButton->setFrame(pf::Rect(width - editWidth, 0, editWidth, kAdvDetailsHeaderHeight));
    tableView->setFrame(
        pf::Rect(0, kAdvDetailsHeaderHeight, width, std::max(0.0, bounds.size.height - kAdvDetailsHeaderHeight)));
    activityIndicator->setFrame(pf::Rect(width / 2 - 10, bounds.size.height / 2 - 10, 20, 20));
    // The bar comes down over the title from above the screen.
    editOverlay->setFrame(pf::Rect(0, editOverlayDistanceToTopConstraint, width, kAdvDetailsEditBarHeight));
    // Six equal slots: five buttons, then the counter in the last one. At a width of 360 each slot
    // is 60 wide and the counter starts at 300.
    const double slot = width / 6;
    long i = 0;
    for (const auto& b : {selectDeselectButton, playButton, downloadButton, shareButton, deleteButton})
        b->setFrame(pf::Rect(slot * static_cast<double>(i++), 20, slot, kAdvDetailsEditBarHeight - 20));
    selectedItemsCounterLabel->setFrame(pf::Rect(slot * 5, 30, slot, 24));
    tableFooterActivityIndicator->setFrame(pf::Rect(width / 2 - 10, kAdvDetailsFooterHeight / 2 - 10, 20, 20));
}

// ---- Pages

pf::Range VLAdvSearchResultsDetails::rangeForNextPage(unsigned long long pageSize) const {
    // The numbers are unsigned, so they are compared before subtracting. With a total of 200 and
    // pages of 180, 5 loaded hits give offset 5 and length 180, and 185 loaded give offset 185 and
    // length 15. When both numbers are equal the length stays 0.
    unsigned long long length = 0;
    if (totalItemsCount > fetchedItems)
        length = std::min(pageSize, totalItemsCount - fetchedItems);
    else if (totalItemsCount < fetchedItems)
        length = pageSize;  // deletes made the total smaller than what is loaded
    return pf::Range(static_cast<std::size_t>(fetchedItems), static_cast<std::size_t>(length));
}

std::optional<long long> VLAdvSearchResultsDetails::prefetchRow() const {
    // The trigger lies a third of a page before the end of the loaded hits: 185 loaded with pages
    // of 180 gives row 125. After a first page of five it is 5 - 1 = 4, the last row. The
    // subtraction is signed because 5 loaded with pages of 180 gives -55, which means no trigger
    // row.
    const long long row = static_cast<long long>(fetchedItems) - static_cast<long long>(pageItemsCount / 3);
    if (row < 0) return std::nullopt;
    return row;
}

void VLAdvSearchResultsDetails::fetchPage(unsigned long long page) {
    // One request at a time. The offset comes from fetchedItems, which changes only when an answer
    // arrives, so a second request now would ask for the same hits again.
    if (fetchInProgress) return;
    unsigned long long size = 0;
    // Page 0 is a short request of 5 hits with the spinner in the middle of the screen. Later
    // pages ask for up to 180 and show their spinner in the footer, below the hits already there.
    if (page > 0) {
        tableFooterView->setHidden(false);
        tableFooterLabel->setText("");
        tableFooterActivityIndicator->startAnimating();
        size = static_cast<unsigned long long>(VLAdvSearchProxy::maxResultsPageSize());
    } else {
        activityIndicator->startAnimating();
        size = static_cast<unsigned long long>(VLAdvSearchProxy::maxItemsPerCategory());
    }
    // prefetchRow works from this value, so it must be the size of the page requested last.
    pageItemsCount = size;
    fetchInProgress = true;
    const pf::Range range = rangeForNextPage(size);
    std::weak_ptr<VLAdvSearchResultsDetails> weak = self<VLAdvSearchResultsDetails>();
    const VLAdvSearchProxyPtr proxy = searchProxy;
    VLAdvSearchZRVDatafetcher::searchDetailsForString(
        proxy ? proxy->searchText.value_or(std::string()) : std::string(),
        proxy ? proxy->zrvDeviceBaseURL : std::string(), proxy && proxy->everywhereSearch, searchContentType, range,
        proxy ? proxy->currentPath : std::nullopt, [weak](std::optional<VLAdvSearchSections> sections) {
            // pageArrived changes the list and the views, so the answer is passed to the main
            // queue. The screen is held weakly throughout, and an answer that comes after it is
            // gone is dropped. The inner lambda is mutable because it moves the sections out of
            // its capture.
            pf::OperationQueue::mainQueue()->addOperationWithBlock([weak, sections = std::move(sections)]() mutable {
                if (auto screen = weak.lock()) screen->pageArrived(std::move(sections));
            });
        });
}

void VLAdvSearchResultsDetails::pageArrived(std::optional<VLAdvSearchSections> sections) {
    unsigned long long received = 0;
    // Only the first section is read, as the request names a single search type. No answer, an
    // empty answer or one without an "items" array leaves this null or unused, and the page counts
    // as zero hits received.
    pf::Value* items = sections && !sections->empty() ? sections->front().find("items") : nullptr;
    if (items && items->isArray())
        for (pf::Value& hit : *items->mutableArray())
            if (hit.isDictionary()) {
                // The answer is this page's alone: each hit moves into the list.
                searchResultsItems.push_back(std::move(*hit.mutableDictionary()));
                // Entries that are not dictionaries are neither stored nor counted, which keeps
                // fetchedItems in line with what was appended.
                ++received;
            }
    // Cleared for an empty or failed answer too, otherwise fetchPage would refuse every later
    // request.
    fetchInProgress = false;
    activityIndicator->stopAnimating();
    tableView->reloadData();
    // The index only selects the page size and the spinner in fetchPage. The offset of the next
    // request comes from fetchedItems, so a page with no hits does not shift it.
    ++currentPageIndex;
    fetchedItems += received;
    // With a total of 200, the pages of 5, 180 and 15 hits reach the end here. The footer is
    // unhidden because it is still hidden when page 0 alone holds everything. Once fetchComplete
    // is set, willDisplayCell asks for no more pages.
    if (fetchedItems >= totalItemsCount) {
        tableFooterView->setHidden(false);
        tableFooterLabel->setText(VLLocalizedString("All"));
        tableFooterActivityIndicator->stopAnimating();
        fetchComplete = true;
    }
}

// ---- Table

long VLAdvSearchResultsDetails::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(searchResultsItems.size());
}

std::shared_ptr<pf::TableViewCell> VLAdvSearchResultsDetails::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLAdvSearchResultsCell>(
        table->dequeueReusableCellWithIdentifier(kVLAdvSearchDetailsResultCellIdentifier, indexPath));
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list gets its cell back unconfigured instead of reading past the end.
    if (!cell || row >= searchResultsItems.size()) return cell;
    cell->configureWithHit(searchContentType, searchResultsItems[row],
                           searchProxy ? searchProxy->zrvDeviceBaseURL : "");
    if (!editButton->isHidden()) {
        // A reused cell still carries the recognizer from its last use, and without this removal
        // one press would be reported several times. The loop runs over a copy because removing
        // changes the cell's own list.
        for (const auto& recognizer : std::vector(cell->gestureRecognizers()))
            cell->removeGestureRecognizer(recognizer);
        std::weak_ptr<VLAdvSearchResultsDetails> weak = self<VLAdvSearchResultsDetails>();
        cell->addGestureRecognizer(pf::LongPressGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
            if (auto s = weak.lock()) s->longPress(recognizer);
        }));
    }
    return cell;
}

void VLAdvSearchResultsDetails::willDisplayCell(const std::shared_ptr<pf::TableView>&,
                                                const std::shared_ptr<pf::TableViewCell>&,
                                                const pf::IndexPath& indexPath) {
    const std::optional<long long> row = prefetchRow();
    // The comparison is exact, so the next page is requested when this one row comes on screen and
    // not for the rows after it.
    if (row && indexPath.row == *row && !fetchComplete) fetchNextPage();
}

void VLAdvSearchResultsDetails::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                        const pf::IndexPath& indexPath) {
    // A tap has two meanings. In edit mode it adds the row to the selection and refreshes the
    // counter; otherwise it plays the hit.
    if (isEditing()) {
        if (auto cell = std::dynamic_pointer_cast<VLAdvSearchResultsCell>(table->cellForRowAtIndexPath(indexPath)))
            cell->setSelected(true);
        updateHintBarStateForSelectedItemsCount(table->indexPathsForSelectedRows().size());
        return;
    }
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (row >= searchResultsItems.size()) return;
    // The row's area is converted to this screen's coordinates and stored before playItem runs. A
    // row without a cell leaves the previous value.
    if (auto cell = table->cellForRowAtIndexPath(indexPath))
        selectedCellRect = cell->contentView()->convertRectToView(cell->contentView()->bounds(), view().get());
    // The whole loaded list goes along with the tapped hit, so hits on pages not yet fetched are
    // not part of it.
    playItem(searchResultsItems[row], searchContentType, searchResultsItems);
}

void VLAdvSearchResultsDetails::didDeselectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                          const pf::IndexPath& indexPath) {
    if (!isEditing()) return;
    if (auto cell = std::dynamic_pointer_cast<VLAdvSearchResultsCell>(table->cellForRowAtIndexPath(indexPath)))
        cell->setSelected(false);
    updateHintBarStateForSelectedItemsCount(table->indexPathsForSelectedRows().size());
}

// ---- Edit mode

bool VLAdvSearchResultsDetails::isEditing() const {
    // There is no separate edit flag: the table allowing multiple selection is the edit mode.
    // Before loadView has made the table, the answer is false.
    return tableView && tableView->allowsMultipleSelection();
}

void VLAdvSearchResultsDetails::setAppStyle(bool dark) {
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return;
    if (dark)
        delegate->switchToDarkStyle();
    else
        delegate->switchToLightStyle();
}

void VLAdvSearchResultsDetails::setEditBar(double distance, bool animated) {
    // viewDidLayoutSubviews uses this distance as the bar's top edge, so the bar moves only when a
    // layout pass runs.
    editOverlayDistanceToTopConstraint = distance;
    view()->setNeedsLayout();
    if (!animated) {
        view()->layoutIfNeeded();
        return;
    }
    auto root = view();
    // Forcing the pending layout inside the animation block is what makes the bar slide for 0.2
    // seconds. Outside the block it would jump to its new place.
    pf::View::animateWithDuration(kAdvDetailsEditAnimation, [root] { root->layoutIfNeeded(); });
}

void VLAdvSearchResultsDetails::editButtonAction() {
    setAppStyle(true);
    tableView->setAllowsMultipleSelection(true);
    // Nothing is selected yet, so the four actions stay disabled until the first row is picked.
    setAllButtonsEnabled(false);
    setEditBar(kEditBarShown, true);
}

void VLAdvSearchResultsDetails::cancelEditAction() {
    // The ticks are cleared by walking the table's selection, so this comes before multiple
    // selection is turned off.
    deselectAllItems();
    setAppStyle(false);
    tableView->setAllowsMultipleSelection(false);
    setEditBar(kEditBarHidden, true);
}

// Leaves edit mode with or without the slide: viewWillAppear skips it, while the actions on the
// selection ask for it. Calling it outside edit mode is fine, as it sets the same end state again.
void VLAdvSearchResultsDetails::discardEditModeAnimated(bool animated) {
    setAppStyle(false);
    deselectAllItems();
    tableView->setAllowsMultipleSelection(false);
    setEditBar(kEditBarHidden, animated);
}

void VLAdvSearchResultsDetails::longPress(pf::GestureRecognizer& recognizer) {
    // A long press reports several states, and only its start counts. While editing, a press is
    // ignored so that it does not disable the buttons of an existing selection.
    if (recognizer.state() != pf::GestureRecognizer::State::Began || isEditing()) return;
    // Edit mode comes first, since it turns on multiple selection and disables the buttons. The
    // pressed row is selected after that, and the final count enables them again.
    editButtonAction();
    auto pressed = std::dynamic_pointer_cast<pf::TableViewCell>(recognizer.view());
    if (!pressed) return;
    if (auto indexPath = tableView->indexPathForCell(pressed)) {
        tableView->selectRowAtIndexPath(*indexPath, false, pf::TableViewScrollPosition::None);
        pressed->setSelected(true);
    }
    updateHintBarStateForSelectedItemsCount(tableView->indexPathsForSelectedRows().size());
}

void VLAdvSearchResultsDetails::selectDeselectAll() {
    // A partial selection is completed rather than cleared: with 3 of 8 rows selected, all 8
    // become selected, and the next tap clears them. The comparison is with the loaded hits, not
    // with totalItemsCount.
    if (!searchResultsItems.empty() && tableView->indexPathsForSelectedRows().size() == searchResultsItems.size())
        deselectAllItems();
    else
        selectAllItems();
}

void VLAdvSearchResultsDetails::selectAllItems() {
    for (std::size_t row = 0; row < searchResultsItems.size(); ++row) {
        const pf::IndexPath path = pf::IndexPath::indexPathForRow(static_cast<long>(row), 0);
        tableView->selectRowAtIndexPath(path, false, pf::TableViewScrollPosition::None);
        // Rows off screen may have no cell. They are still selected in the table, and only the
        // existing cells need their tick set here.
        if (auto cell = tableView->cellForRowAtIndexPath(path)) cell->setSelected(true);
    }
    updateHintBarStateForSelectedItemsCount(searchResultsItems.size());
}

void VLAdvSearchResultsDetails::deselectAllItems() {
    for (const pf::IndexPath& path : tableView->indexPathsForSelectedRows()) {
        tableView->deselectRowAtIndexPath(path, false);
        if (auto cell = tableView->cellForRowAtIndexPath(path)) cell->setSelected(false);
    }
    // A count of 0 hides the counter and disables the four actions.
    updateHintBarStateForSelectedItemsCount(0);
}

VLAdvSearchPlayerController::Hits VLAdvSearchResultsDetails::itemsForSelectedIndexes() {
    Hits out;
    for (const pf::IndexPath& path : tableView->indexPathsForSelectedRows()) {
        const std::size_t row = static_cast<std::size_t>(path.row);
        // The hits are copied, so the result stays usable after edit mode ends and the selection
        // is gone.
        if (row < searchResultsItems.size()) out.push_back(searchResultsItems[row]);
    }
    return out;
}

void VLAdvSearchResultsDetails::updateHintBarStateForSelectedItemsCount(unsigned long count) {
    selectedItemsCounterLabel->setText(pf::format("  %lu  ", count));
    selectedItemsCounterLabel->setHidden(count == 0);
    if (count == 0) {
        setAllButtonsEnabled(false);
        return;
    }
    // Everything is enabled first and then restricted, so going back from two rows to one makes
    // Share available again.
    setAllButtonsEnabled(true);
    // Sharing takes a single hit. For type 501, "Documents", playing does too, so with two
    // documents selected only Download and Delete remain.
    if (count > 1) {
        shareButton->setEnabled(false);
        if (searchContentType == 501) playButton->setEnabled(false);
    }
}

void VLAdvSearchResultsDetails::setAllButtonsEnabled(bool enabled) {
    // Select All is left out on purpose of this list, since it has to work while nothing is
    // selected.
    for (const auto& b : {playButton, downloadButton, shareButton, deleteButton}) b->setEnabled(enabled);
}

// ---- Actions on the selection

void VLAdvSearchResultsDetails::playSelectedItemsAction() {
    // The hits are collected before discardEditModeAnimated, which clears the selection they are
    // read from.
    Hits selected = itemsForSelectedIndexes();
    if (selected.empty()) return;
    // No single hit was tapped, so none is passed and the selection serves as the list to play.
    playItem(std::nullopt, searchContentType, selected);
    discardEditModeAnimated(true);
}

void VLAdvSearchResultsDetails::downloadSelectedItemsAction() {
    Hits selected = itemsForSelectedIndexes();
    if (selected.empty()) return;
    downloadItems(selected);
    discardEditModeAnimated(true);
}

void VLAdvSearchResultsDetails::shareSelectedItemAction() {
    Hits selected = itemsForSelectedIndexes();
    // Any count other than one shares nothing and just leaves edit mode.
    if (selected.size() == 1) shareItem(selected.front());
    discardEditModeAnimated(true);
}

void VLAdvSearchResultsDetails::deleteSelectedItemsAction() {
    Hits selected = itemsForSelectedIndexes();
    if (selected.empty()) return;
    // Edit mode stays on here, unlike after the other actions; updateContentAfterDelete ends it.
    deleteItems(selected);
}

void VLAdvSearchResultsDetails::updateContentAfterDelete(const std::set<std::string>& deletedURLs) {
    // Rows are collected in ascending order, numbered as they were before anything is removed.
    // Both steps below depend on that.
    std::vector<pf::IndexPath> gone;
    for (std::size_t row = 0; row < searchResultsItems.size(); ++row)
        if (deletedURLs.count(advDetailsHitURL(searchResultsItems[row])))
            gone.push_back(pf::IndexPath::indexPathForRow(static_cast<long>(row), 0));
    // When every loaded hit was deleted, the list is emptied and the screen closes instead of
    // showing an empty table.
    if (!gone.empty() && gone.size() == searchResultsItems.size()) {
        searchResultsItems.clear();
        tableView->reloadData();
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    } else if (!gone.empty()) {
        // Erasing from the back keeps the remaining row numbers valid: for rows 2 and 5, erasing 2
        // first would move the hit at 5 to 4. The list is shortened before the table is told,
        // because the table then asks for the new row count.
        for (auto it = gone.rbegin(); it != gone.rend(); ++it)
            searchResultsItems.erase(searchResultsItems.begin() + it->row);
        tableView->deleteRowsAtIndexPaths(gone, pf::TableViewRowAnimation::Automatic);
        const unsigned long long removed = gone.size();
        // The total is unsigned, so it stops at 0 instead of wrapping around.
        totalItemsCount = totalItemsCount > removed ? totalItemsCount - removed : 0;
        updateTitle();
    }
    // The delegate is told even if no loaded row matched a deleted URL.
    if (auto d = delegate.lock()) d->didDeleteItems();
    discardEditModeAnimated(true);
}

void VLAdvSearchResultsDetails::updateTitle() {
    const std::string text = searchProxy ? searchProxy->searchText.value_or(std::string()) : std::string();
    // The number is the total of the search, not the count of loaded rows. A search for cat in
    // type 302 with 12 hits gives "cat" in Photo Albums (12) before translation.
    screenTitleLabel->setText(pf::format(VLLocalizedString("\"%@\" in %@ (%lu)"), text,
                                         VLAdvSearchProxy::titleForSearchSubContentType(searchContentType),
                                         static_cast<unsigned long>(totalItemsCount)));
}

void VLAdvSearchResultsDetails::backButton() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void VLAdvSearchResultsDetails::updateUIProgress(float progress, const std::optional<std::string>& downloadingURL) {
    VLAdvSearchPlayerController::updateUIProgress(progress, downloadingURL);
    // Progress 0 without a URL belongs to no single row. Reloading configures the visible cells
    // again, and that hides their bars.
    if (progress == 0 && !downloadingURL) tableView->reloadData();
    for (const auto& visible : tableView->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<VLAdvSearchResultsCell>(visible);
        // Only visible cells are updated, matched by the URL of the hit they show now. A row that
        // scrolls in later starts without a bar and gets it with the next progress call.
        if (cell && downloadingURL && advDetailsHitURL(cell->hit) == *downloadingURL)
            cell->showDownloadProgress(progress);
    }
}
