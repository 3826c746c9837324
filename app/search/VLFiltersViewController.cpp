/*
 * Shows a proxy's categories in a table under two header buttons, with pull to refresh.
 * viewDidLoad and refreshData move the proxy's list into storedFilters, a fetch asks the device,
 * and categoriesArrived decides on the main thread which of the two lists the proxy keeps. The
 * table reads its rows straight from filtersProxy->allFilters, so a change to that list needs a
 * reloadData. The same proxy is handed to the screen opened from a row, and the unwind back
 * redraws the counts. The filter type or the proxy must be set before the view loads.
 */
#include "app/search/VLFiltersViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFilterContentViewController.h"
#include "app/search/VLFilterDateIntervalViewController.h"
#include "app/search/VLFiltersAnalytics.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersTableViewCell.h"
#include "app/search/VLFiltersZRVDataFetcher.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

// Also the top edge of the table and the height of the "no contents" label, so the layout below
// the header moves with it.
constexpr double kFiltersHeaderHeight = 44;
constexpr double kFiltersHeaderButtonWidth = 90;

// The button keeps the action, so an action that captures the controller must hold it weakly.
// Titles are left to viewDidLoad.
std::shared_ptr<pf::Button> filtersHeaderButton(const std::function<void()>& action) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::System);
    button->addTarget(action, pf::kControlEventTouchUpInside);
    return button;
}

}  // namespace

// An object of another type casts to null, which viewDidLoad treats like no proxy and replaces
// with a new one.
void VLFiltersViewController::setFiltersProxy(const pf::ObjectPtr& proxy) {
    filtersProxy = std::dynamic_pointer_cast<VLFiltersProxy>(proxy);
}

void VLFiltersViewController::loadView() {
    auto root = pf::View::create(pf::Screen::mainScreen()->bounds());
    setView(root);
    titleLabel = pf::Label::create();
    tableView = pf::TableView::create();
    noItemsLabel = pf::Label::create();
    activityIndicatorSpinner = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    // The controller owns the buttons and the buttons own their actions; a strong capture here
    // would close a cycle and keep the controller alive.
    std::weak_ptr<VLFiltersViewController> weak = self<VLFiltersViewController>();
    clearAllButton = filtersHeaderButton([weak] {
        if (auto s = weak.lock()) s->clearAllAction();
    });
    doneButton = filtersHeaderButton([weak] {
        if (auto s = weak.lock()) s->doneAction();
    });
    for (const std::shared_ptr<pf::View>& v : std::initializer_list<std::shared_ptr<pf::View>>{
             titleLabel, clearAllButton, doneButton, tableView, noItemsLabel, activityIndicatorSpinner})
        root->addSubview(v);
    // Has to happen before the first row is asked for, since cellForRowAtIndexPath dequeues by
    // this identifier and expects this cell class.
    tableView->registerClassForCellReuseIdentifier<VLFiltersTableViewCell>(kVLFilterCellIdentifier);
}

void VLFiltersViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    activityIndicatorSpinner->startAnimating();
    tableView->setTableFooterView(pf::View::create());
    tableView->setDataSource(self<pf::TableViewDataSource>());
    tableView->setDelegate(self<pf::TableViewDelegate>());
    // A proxy handed in earlier wins; currentFilterType counts here just when there is none.
    if (!filtersProxy) filtersProxy = VLFiltersProxy::create(currentFilterType);
    storedFilters = std::move(filtersProxy->allFilters);
    // Moving from an optional leaves it engaged around a moved-from list. The reset makes it truly
    // empty, so the table has no rows until the answer is in.
    filtersProxy->allFilters.reset();
    doneButton->setTitle(VLLocalizedString("Done"));
    titleLabel->setText(VLLocalizedString("Filter by"));
    clearAllButton->setTitle(VLLocalizedString("Clear all"));
    noItemsLabel->setText(VLLocalizedString("No contents available"));
    refreshControl = pf::RefreshControl::create();
    std::weak_ptr<VLFiltersViewController> weak = self<VLFiltersViewController>();
    refreshControl->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->refreshData();
        },
        pf::kControlEventValueChanged);
    tableView->setRefreshControl(refreshControl);
}

void VLFiltersViewController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    noItemsLabel->setHidden(true);
    // dataLoaded is set once an answer has been handled, even a failed one. Coming back from a
    // values list therefore does not fetch again; after a failure the user pulls to refresh.
    if (!dataLoaded) fetchDataWithCompletionBlock({});
}

// Places everything by hand from the current bounds. With a width of 320 the title starts at 90
// and is 320 - 2 * 90 = 140 wide; below a width of 180 the max keeps it at 0 instead of negative.
void VLFiltersViewController::viewDidLayoutSubviews() {
    const pf::Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    clearAllButton->setFrame(pf::Rect(0, 0, kFiltersHeaderButtonWidth, kFiltersHeaderHeight));
    doneButton->setFrame(
        pf::Rect(width - kFiltersHeaderButtonWidth, 0, kFiltersHeaderButtonWidth, kFiltersHeaderHeight));
    titleLabel->setFrame(pf::Rect(kFiltersHeaderButtonWidth, 0, std::max(0.0, width - 2 * kFiltersHeaderButtonWidth),
                                  kFiltersHeaderHeight));
    tableView->setFrame(
        pf::Rect(0, kFiltersHeaderHeight, width, std::max(0.0, bounds.size.height - kFiltersHeaderHeight)));
    noItemsLabel->setFrame(pf::Rect(0, kFiltersHeaderHeight, width, kFiltersHeaderHeight));
    // Half of the 20 by 20 size is taken off the middle point, which centres the spinner in the
    // whole view, header included.
    activityIndicatorSpinner->setFrame(pf::Rect(width / 2 - 10, bounds.size.height / 2 - 10, 20, 20));
}

void VLFiltersViewController::fetchDataWithCompletionBlock(std::function<void()> completion) {
    // A strong reference on purpose: it is captured by both closures below, so the controller and
    // its proxy still exist when the answer arrives, even if the screen has been closed meanwhile.
    auto self = this->self<VLFiltersViewController>();
    VLFiltersZRVDataFetcher::getCategoriesFromZRVForProxy(
        filtersProxy, [self, completion = std::move(completion)](const std::optional<VLFiltersCategories>& categories,
                                                                 std::optional<long>) {
            // The answer comes on the session's queue; the proxy and the table belong to the main thread.
            pf::DispatchQueue::main().async(
                [self, categories, completion] { self->categoriesArrived(categories, completion); });
        });
}

// Settles which list the proxy keeps. If a stored category has two values selected, the whole
// stored list replaces the fetched one and is written back; if nothing is selected in it, the
// fetched list stays. A failed fetch without a stored selection leaves the proxy with no list, and
// the "no contents" label appears.
void VLFiltersViewController::categoriesArrived(const std::optional<VLFiltersCategories>& categories,
                                                const std::function<void()>& completion) {
    // Taken over first, even when empty, so that the stored list can then overrule it.
    filtersProxy->allFilters = categories;
    bool storedSelection = false;
    if (storedFilters) {
        for (const auto& category : *storedFilters)
            if (category && !category->selectedFilers().empty()) {
                storedSelection = true;
                break;
            }
        if (storedSelection) {
            // A stored selection outlives every refresh, whatever the device answered.
            filtersProxy->allFilters = storedFilters;
            filtersProxy->storeFiltersToLocalPersistedData();
        }
    }
    storedFilters.reset();
    // Runs after failures too, which is what lets the refresh control stop spinning in that case.
    if (completion) completion();
    tableView->reloadData();
    activityIndicatorSpinner->stopAnimating();
    // Set after reloadData, from the stored selection alone. Rows drawn later can still enable the
    // button through cellForRowAtIndexPath.
    clearAllButton->setEnabled(storedSelection);
    dataLoaded = true;
    // Hidden needs both a list and at least one category in it; a missing list and an empty one
    // look the same to the user.
    noItemsLabel->setHidden(filtersProxy->allFilters && !filtersProxy->allFilters->empty());
}

// Puts the current list aside exactly as viewDidLoad does, so selections made since then survive
// the new fetch. The table is not reloaded here; that follows in categoriesArrived.
void VLFiltersViewController::refreshData() {
    storedFilters = std::move(filtersProxy->allFilters);
    filtersProxy->allFilters.reset();
    std::weak_ptr<pf::RefreshControl> control = refreshControl;
    fetchDataWithCompletionBlock([control] {
        if (auto c = control.lock()) c->endRefreshing();
    });
}

// The one bounds check for table rows. It gives null for a missing proxy or list and for a row
// outside it, so callers test the result instead of the index.
VLFiltersCategoryPtr VLFiltersViewController::categoryAtRow(long row) const {
    if (!filtersProxy || !filtersProxy->allFilters || row < 0) return nullptr;
    const VLFiltersCategories& all = *filtersProxy->allFilters;
    return static_cast<std::size_t>(row) < all.size() ? all[static_cast<std::size_t>(row)] : nullptr;
}

long VLFiltersViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return filtersProxy && filtersProxy->allFilters ? static_cast<long>(filtersProxy->allFilters->size()) : 0;
}

std::shared_ptr<pf::TableViewCell> VLFiltersViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLFiltersTableViewCell>(
        table->dequeueReusableCellWithIdentifier(kVLFilterCellIdentifier, indexPath));
    VLFiltersCategoryPtr category = categoryAtRow(indexPath.row);
    if (!cell || !category) return cell;
    cell->titleLabel->setText(category->categoryName);
    const std::size_t selected = category->selectedFilers().size();
    // Cells are reused, so both branches must set the label; without the else a row could show the
    // count of the category it displayed before.
    if (selected > 0) {
        cell->selectedFiltersLabel->setText(
            pf::format(VLLocalizedString("%lu selected"), static_cast<unsigned long>(selected)));
        // Rows can enable the button but not disable it, because one row knows nothing of the
        // others. Disabling is done where the whole selection is known.
        clearAllButton->setEnabled(true);
    } else {
        cell->selectedFiltersLabel->setText("");
    }
    cell->setNeedsLayout();
    return cell;
}

// The category travels as the segue's sender and is cast back in prepareForSegue.
void VLFiltersViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                      const pf::IndexPath& indexPath) {
    // Every category, the date one included, opens the values list.
    if (VLFiltersCategoryPtr category = categoryAtRow(indexPath.row))
        performSegueWithIdentifier(kVLFilterListSegue, category);
}

// The unwind to the main screen stores the selection and needs no sender. The other two segues
// need a category as sender and hand over the proxy and category pointers themselves, so the next
// screen works on the same objects as this one.
void VLFiltersViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                              const pf::ObjectPtr& sender) {
    if (segue->identifier() == kVLFiltersUnwindToMainSegue) {
        filtersProxy->storeFiltersToLocalPersistedData();
        return;
    }
    auto category = std::dynamic_pointer_cast<VLFiltersCategory>(sender);
    if (!category) return;
    if (segue->identifier() == kVLFilterDateIntervalSegue) {
        if (auto dates =
                std::dynamic_pointer_cast<VLFilterDateIntervalViewController>(segue->destinationViewController())) {
            dates->filtersProxy = filtersProxy;
            dates->filterCategory = category;
        }
    } else if (segue->identifier() == kVLFilterListSegue) {
        if (auto values =
                std::dynamic_pointer_cast<VLFilterContentViewController>(segue->destinationViewController())) {
            values->filtersProxy = filtersProxy;
            values->filterCategory = category;
            values->selectedFilters = category->selectedFilers();
        }
    }
}

void VLFiltersViewController::clearAllAction() {
    VLFiltersSendAnalyticsEvent("Operation Type: Clear all filters from filter module");
    // Must come before the reload: the rows read their counts from the categories, and a row with
    // a count above zero would enable the button again.
    filtersProxy->clearAllFilters();
    clearAllButton->setEnabled(false);
    tableView->reloadData();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFiltersViewControllerClearAllNotification);
}

// Stores first, so the delegate is told once the selection has been written, and dismisses last.
// The delegate is held weakly and may be gone, in which case the module just closes.
void VLFiltersViewController::doneAction() {
    filtersProxy->storeFiltersToLocalPersistedData();
    if (auto delegate = filtersProxy->filtersDelegate.lock()) delegate->willDismissFilters();
    dismissViewControllerAnimated(true);
}

// Accepts a single action name; performUnwindSegueAction tests the same name, so a new unwind
// action has to be added to both.
bool VLFiltersViewController::canPerformUnwindSegueAction(const std::string& action,
                                                          const std::shared_ptr<pf::ViewController>&,
                                                          const pf::ObjectPtr&) {
    return action == kVLFiltersUnwindAction;
}

void VLFiltersViewController::performUnwindSegueAction(const std::string& action,
                                                       const std::shared_ptr<pf::StoryboardSegue>& segue) {
    if (action == kVLFiltersUnwindAction) unwindToCategoriesViewController(segue);
}

// Back from a values list. The button is disabled here if nothing is selected any more; the
// opposite case is covered by the reload, where a row with a selection enables it.
void VLFiltersViewController::unwindToCategoriesViewController(const std::shared_ptr<pf::StoryboardSegue>&) {
    if (filtersProxy->areFiltersClear()) clearAllButton->setEnabled(false);
    tableView->reloadData();
}

unsigned long VLFiltersViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}
