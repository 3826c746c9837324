/*
 * Shows a category's values as a tickable list that loads page by page. An appearance, a pull to
 * refresh or a row nearing the end asks fetchPageForRange for a page, pageArrived merges the
 * answer into filterCategoryItems and filterCategory->items, and the table reload is posted to the
 * main queue. The list and the category hold the same item objects, so a tick made on a row is at
 * once a tick in the category, and Back and Done both have the proxy store the filters.
 * fetchInProgress and allLoaded gate the paging.
 */
#include "app/search/VLFilterContentViewController.h"

#include <algorithm>

#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersTableViewCell.h"
#include "app/search/VLFiltersZRVDataFetcher.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

constexpr double kValuesHeaderHeight = 44;
constexpr double kValuesDoneWidth = 90;
constexpr double kValuesRowEstimate = 44;
constexpr double kValuesFooterHeight = 44;

}  // namespace

void VLFilterContentViewController::loadView() {
    auto root = pf::View::create(pf::Screen::mainScreen()->bounds());
    setView(root);
    screenTitle = pf::Label::create();
    tableView = pf::TableView::create();
    noItemsLabel = pf::Label::create();
    activityIndicatorSpinner = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    doneButton = pf::Button::buttonWithType(pf::ButtonType::System);
    // The button and the bar item belong to this controller, so their handlers hold it weakly; a
    // strong capture would form a cycle and keep the screen alive.
    std::weak_ptr<VLFilterContentViewController> weak = self<VLFilterContentViewController>();
    doneButton->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->doneAction();
        },
        pf::kControlEventTouchUpInside);
    tableFooterView = pf::View::create(pf::Rect(0, 0, root->bounds().size.width, kValuesFooterHeight));
    tableFooterLabel = pf::Label::create(pf::Rect(0, 0, root->bounds().size.width, kValuesFooterHeight));
    tableFooterActivityIndicator = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    tableFooterView->addSubview(tableFooterLabel);
    tableFooterView->addSubview(tableFooterActivityIndicator);
    // Order matters: later subviews lie on top, so the empty-list label and the spinner stay
    // visible over the table.
    for (const std::shared_ptr<pf::View>& v : std::initializer_list<std::shared_ptr<pf::View>>{
             screenTitle, doneButton, tableView, noItemsLabel, activityIndicatorSpinner})
        root->addSubview(v);
    tableView->registerClassForCellReuseIdentifier<VLFiltersTableViewCell>(kVLFilterContentCellIdentifier);
    tableView->setTableFooterView(tableFooterView);
    navigationItem()->setHidesBackButton(true);
    navigationItem()->setLeftBarButtonItem(
        pf::BarButtonItem::withTitle(VLLocalizedString("Back"), pf::BarButtonItemStyle::Plain, [weak] {
            if (auto s = weak.lock()) s->backAction();
        }));
}

void VLFilterContentViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    if (filterCategory) screenTitle->setText(filterCategory->categoryName);
    // Hidden until a page after the first is asked for; fetchPageForRange brings it up.
    tableFooterView->setHidden(true);
    tableView->setRowHeight(pf::kTableViewAutomaticDimension);
    tableView->setEstimatedRowHeight(kValuesRowEstimate);
    tableView->setAllowsMultipleSelection(true);
    tableView->setDataSource(self<pf::TableViewDataSource>());
    tableView->setDelegate(self<pf::TableViewDelegate>());
    doneButton->setTitle(VLLocalizedString("Done"));
    noItemsLabel->setText(VLLocalizedString("No contents available"));
    refreshControl = pf::RefreshControl::create();
    std::weak_ptr<VLFilterContentViewController> weak = self<VLFilterContentViewController>();
    refreshControl->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->refreshData();
        },
        pf::kControlEventValueChanged);
    tableView->setRefreshControl(refreshControl);
}

void VLFilterContentViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    activityIndicatorSpinner->startAnimating();
    noItemsLabel->setHidden(true);
}

void VLFilterContentViewController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    // A fetch still running is left to finish, since starting over under it would mix its page
    // with the reset list.
    if (!filterCategory || fetchInProgress) return;
    // Each appearance starts over; what the category holds stays in view until a first page replaces it.
    previousValues_ = filterCategory->items;
    filterCategoryItems = filterCategory->items.value_or(std::vector<VLFilterCategoryItemPtr>{});
    // Cleared before the call, because fetchPageForRange returns without asking when everything
    // counts as loaded.
    allLoaded = false;
    fetchPageForRange(pf::Range(0, kVLFilterValuesPageSize), {});
}

void VLFilterContentViewController::viewDidLayoutSubviews() {
    const pf::Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    screenTitle->setFrame(pf::Rect(0, 0, std::max(0.0, width - kValuesDoneWidth), kValuesHeaderHeight));
    doneButton->setFrame(pf::Rect(width - kValuesDoneWidth, 0, kValuesDoneWidth, kValuesHeaderHeight));
    tableView->setFrame(
        pf::Rect(0, kValuesHeaderHeight, width, std::max(0.0, bounds.size.height - kValuesHeaderHeight)));
    noItemsLabel->setFrame(pf::Rect(0, kValuesHeaderHeight, width, kValuesHeaderHeight));
    activityIndicatorSpinner->setFrame(pf::Rect(width / 2 - 10, bounds.size.height / 2 - 10, 20, 20));
}

// Asks for one page unless a fetch is running or the list is complete; in those cases the
// completion still runs, at once, so a waiting refresh control is not left spinning.
// filterCategory must be set, since pageArrived writes the result into it.
void VLFilterContentViewController::fetchPageForRange(pf::Range range, std::function<void()> completion) {
    if (fetchInProgress || allLoaded) {
        if (completion) completion();
        return;
    }
    if (range.location > 0) {
        tableFooterView->setHidden(false);
        tableFooterLabel->setText("");
        tableFooterActivityIndicator->startAnimating();
    }
    // Set before the call, so that rows displayed meanwhile cannot ask for the same page, and an
    // answer given during the call would still have the last word.
    fetchInProgress = true;
    // Held strongly: the controller lives until the answer arrives, even when the screen has been
    // dismissed.
    auto self = this->self<VLFilterContentViewController>();
    VLFiltersZRVDataFetcher::getCategoryItems(
        filterCategory, filtersProxy, range,
        [self, range, completion = std::move(completion)](
            const std::optional<std::vector<VLFilterCategoryItemPtr>>& page, std::optional<long> count) {
            self->pageArrived(range, page, count, completion);
        });
}

// Settles what a first page replaces, decides whether paging ends, carries ticks over to the new
// items, then reopens the gate and posts the view updates. A missing page after the first leaves
// the loaded rows as they are.
void VLFilterContentViewController::pageArrived(pf::Range range,
                                                const std::optional<std::vector<VLFilterCategoryItemPtr>>& page,
                                                std::optional<long> count, const std::function<void()>& completion) {
    if (range.location == 0) {
        if (page) {
            filterCategoryItems.clear();
        } else if (previousValues_) {
            // No first page: the category keeps the values it held, selection and all.
            filterCategoryItems = previousValues_.value_or(std::vector<VLFilterCategoryItemPtr>{});
            filterCategory->items = previousValues_;
        }
        // Used once per start-over; a first page that fails with nothing kept here leaves the
        // current list alone.
        previousValues_.reset();
    }
    // The check below takes the list's size before this page is added, which is the page's offset
    // when pages come in full. With 400 values and pages of 180, 0 + 180 and 180 + 180 fall short,
    // while 360 + 180 = 540 reaches the total, so the third page is the last.
    totalCount = count.value_or(0);
    // A failed page has a total of 0, which ends the paging too.
    if (static_cast<long>(filterCategoryItems.size()) + kVLFilterValuesPageSize >= totalCount) allLoaded = true;
    if (page) {
        // Earlier choices are matched by name because the page's objects need not be the ones in
        // selectedFilters. A chosen value that lies on a later page is ticked when that page
        // arrives.
        for (const auto& chosen : selectedFilters) {
            if (!chosen) continue;
            auto same = std::find_if(page->begin(), page->end(), [&](const VLFilterCategoryItemPtr& v) {
                return v && v->itemName == chosen->itemName;
            });
            if (same != page->end()) (*same)->selectedStatus = true;
        }
        filterCategoryItems.insert(filterCategoryItems.end(), page->begin(), page->end());
        filterCategory->items = filterCategoryItems;
    }
    fetchInProgress = false;
    auto self = this->self<VLFilterContentViewController>();
    pf::DispatchQueue::main().async([self] {
        self->tableView->reloadData();
        self->activityIndicatorSpinner->stopAnimating();
        self->noItemsLabel->setHidden(!self->filterCategoryItems.empty());
    });
    // Posted after the reload, so on the serial main queue the completion runs once the table has
    // been told of the new rows.
    pf::DispatchQueue::main().async([self, completion] {
        self->tableFooterLabel->setText(VLLocalizedString("All"));
        self->tableFooterActivityIndicator->stopAnimating();
        if (completion) completion();
    });
}

void VLFilterContentViewController::refreshData() {
    std::weak_ptr<pf::RefreshControl> control = refreshControl;
    fetchPageForRange(pf::Range(0, kVLFilterValuesPageSize), [control] {
        // Posted even if the completion already runs on the main queue: fetchPageForRange can call
        // it directly, and the control is then ended only after its own handler has returned.
        pf::DispatchQueue::main().async([control] {
            if (auto c = control.lock()) c->endRefreshing();
        });
    });
}

// Null for a row outside the loaded list; the callers check for it before touching the item.
VLFilterCategoryItemPtr VLFilterContentViewController::valueAtRow(long row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= filterCategoryItems.size()) return nullptr;
    return filterCategoryItems[static_cast<std::size_t>(row)];
}

long VLFilterContentViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(filterCategoryItems.size());
}

std::shared_ptr<pf::TableViewCell> VLFilterContentViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLFiltersTableViewCell>(
        table->dequeueReusableCellWithIdentifier(kVLFilterContentCellIdentifier, indexPath));
    VLFilterCategoryItemPtr value = valueAtRow(indexPath.row);
    if (!cell || !value) return cell;
    cell->setAccessoryType(value->selectedStatus ? pf::TableViewCellAccessoryType::Checkmark
                                                 : pf::TableViewCellAccessoryType::None);
    // Dates are reformatted for display only; itemName keeps the device's text, which the name
    // matching in pageArrived needs.
    const bool dates = filterCategory && filterCategory->isIntervalPicker;
    cell->titleLabel->setText(dates ? friendlyDateFormat(value->itemName) : value->itemName);
    cell->selectedFiltersLabel->setText("");
    cell->setNeedsLayout();
    return cell;
}

void VLFilterContentViewController::willDisplayCell(const std::shared_ptr<pf::TableView>&,
                                                    const std::shared_ptr<pf::TableViewCell>&,
                                                    const pf::IndexPath& indexPath) {
    const long loaded = static_cast<long>(filterCategoryItems.size());
    // Equality rather than a threshold lets a single row per list length trigger the next page.
    // The loaded count is also the next offset: with 180 loaded, the page starts at 180.
    if (loaded == indexPath.row + kVLFilterValuesPrefetchDistance && !allLoaded)
        fetchPageForRange(pf::Range(static_cast<std::size_t>(loaded), kVLFilterValuesPageSize), {});
}

void VLFilterContentViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                            const pf::IndexPath& indexPath) {
    VLFilterCategoryItemPtr value = valueAtRow(indexPath.row);
    if (!value) return;
    // Flips rather than sets: a value ticked from selectedFilters has not been selected in the
    // table, so the first tap on it arrives here and has to clear the tick. The table's own
    // selection is then brought in line below, so that the next tap on a ticked row goes to
    // didDeselectRowAtIndexPath.
    value->selectedStatus = !value->selectedStatus;
    if (auto cell = table->cellForRowAtIndexPath(indexPath))
        cell->setAccessoryType(value->selectedStatus ? pf::TableViewCellAccessoryType::Checkmark
                                                     : pf::TableViewCellAccessoryType::None);
    if (value->selectedStatus)
        table->selectRowAtIndexPath(indexPath, false, pf::TableViewScrollPosition::None);
    else
        table->deselectRowAtIndexPath(indexPath, false);
}

void VLFilterContentViewController::didDeselectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                              const pf::IndexPath& indexPath) {
    VLFilterCategoryItemPtr value = valueAtRow(indexPath.row);
    if (!value) return;
    value->selectedStatus = false;
    if (auto cell = table->cellForRowAtIndexPath(indexPath))
        cell->setAccessoryType(pf::TableViewCellAccessoryType::None);
}

void VLFilterContentViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>&, const pf::ObjectPtr&) {
    // Reached from backAction through the segue, so Back stores the ticks just as Done does.
    if (filtersProxy) filtersProxy->storeFiltersToLocalPersistedData();
}

void VLFilterContentViewController::doneAction() {
    if (filtersProxy) {
        filtersProxy->storeFiltersToLocalPersistedData();
        // The delegate is told after the filters are stored and before the screen goes, so it can
        // rely on the store having been asked for.
        if (auto delegate = filtersProxy->filtersDelegate.lock()) delegate->willDismissFilters();
    }
    dismissViewControllerAnimated(true);
}

void VLFilterContentViewController::backAction() {
    performSegueWithIdentifier(kVLFiltersUnwindToMainSegue, nullptr);
}

unsigned long VLFilterContentViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}
