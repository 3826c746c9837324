/*
 * Lets the user pick a start and an end month and marks the category's values between them as
 * selected. Once on screen it loads the values page by page, hands their names and the selected
 * positions to two embedded pickers, and enables the buttons. A change in a picker, the opening of
 * a picker area and the apply button all end in updateSelectedFilters, which rewrites the selected
 * status of the values. Whether the interval is applied is kept solely in the visibility of the
 * checkbox image. The selection is stored through the filters proxy on Done and when a segue is
 * prepared.
 */
#include "app/search/VLFilterDateIntervalViewController.h"

#include <algorithm>

#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersZRVDataFetcher.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

constexpr double kDateRowHeight = 44;
constexpr double kDateDoneWidth = 90;
constexpr double kDateCheckboxSize = 30;
/// The two areas' opening and closing.
constexpr double kDatePickerAnimation = 0.3;

// Keys for VLLocalizedString rather than display text, so each use has to pass them through it or
// through titleOf.
constexpr char kStartDateTitle[] = "Start Date";
constexpr char kEndDateTitle[] = "End Date";

// The tag is how expandPickerAction tells the buttons apart: 1 is start and anything else counts
// as end. The Done and apply buttons carry 0 and never reach that method.
std::shared_ptr<pf::Button> dateIntervalButton(long tag) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::System);
    button->setTag(tag);
    return button;
}

}  // namespace

// Builds the whole view tree in code. viewDidLoad and the later callbacks use these views and
// constraints without null checks, so every one of them has to be created here.
void VLFilterDateIntervalViewController::loadView() {
    auto root = pf::View::create(pf::Screen::mainScreen()->bounds());
    setView(root);
    screenTitle = pf::Label::create();
    doneButton = dateIntervalButton(0);
    startDateButton = dateIntervalButton(1);
    endDateButton = dateIntervalButton(2);
    applyDateIntervalButton = dateIntervalButton(0);
    applyDateIntervalLabel = pf::Label::create();
    applyFiltersCheckboxImage = std::make_shared<pf::ImageView>();
    activityIndicatorStartDatesFetch = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    activityIndicatorEndDatesFetch = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    startPickerArea = pf::View::create();
    endPickerArea = pf::View::create();
    // The pickers inside keep their full height even while an area is closed to a height of 1.
    // Without clipping they would be drawn over the rows below.
    startPickerArea->setClipsToBounds(true);
    endPickerArea->setClipsToBounds(true);
    expandPickerOneConstraint = pf::LayoutConstraint::create(kClosedPickerHeight, root);
    expandPickerTwoConstraint = pf::LayoutConstraint::create(kClosedPickerHeight, root);
    // Order matters where views overlap: the checkbox, its label and the activity indicators come
    // after the buttons they lie on, so they are drawn above them.
    for (const std::shared_ptr<pf::View>& v : std::initializer_list<std::shared_ptr<pf::View>>{
             screenTitle, doneButton, startDateButton, startPickerArea, endDateButton, endPickerArea,
             applyDateIntervalButton, applyFiltersCheckboxImage, applyDateIntervalLabel,
             activityIndicatorStartDatesFetch, activityIndicatorEndDatesFetch})
        root->addSubview(v);

    // The buttons belong to this controller and keep their handlers. A strong reference in a
    // handler would form a cycle and the controller would never be freed, so each handler locks a
    // weak one and does nothing once the controller is gone.
    std::weak_ptr<VLFilterDateIntervalViewController> weak = self<VLFilterDateIntervalViewController>();
    auto act = [weak](void (VLFilterDateIntervalViewController::*action)()) {
        return [weak, action] {
            if (auto s = weak.lock()) (s.get()->*action)();
        };
    };
    doneButton->addTarget(act(&VLFilterDateIntervalViewController::doneAction), pf::kControlEventTouchUpInside);
    applyDateIntervalButton->addTarget(act(&VLFilterDateIntervalViewController::applyDateIntervalAction),
                                       pf::kControlEventTouchUpInside);
    for (const auto& button : {startDateButton, endDateButton}) {
        // Held weakly for the same reason: the button owns this handler, and a strong pointer
        // would make it own itself.
        std::weak_ptr<pf::Button> sender = button;
        button->addTarget(
            [weak, sender] {
                if (auto s = weak.lock()) s->expandPickerAction(sender.lock());
            },
            pf::kControlEventTouchUpInside);
    }
    navigationItem()->setHidesBackButton(true);
    navigationItem()->setLeftBarButtonItem(
        pf::BarButtonItem::withTitle(VLLocalizedString("Back"), pf::BarButtonItemStyle::Plain,
                                     act(&VLFilterDateIntervalViewController::backAction)));
}

void VLFilterDateIntervalViewController::placeEmbeddedPicker(const std::shared_ptr<pf::ViewController>& picker,
                                                             const std::string& segueIdentifier) {
    // Any identifier other than the end segue's leads to the start area. The picker's frame is not
    // set here but in viewDidLayoutSubviews, which goes through the areas' subviews.
    auto area = segueIdentifier == kVLDatePickerEndSegue ? endPickerArea : startPickerArea;
    if (picker && area) area->addSubview(picker->view());
}

void VLFilterDateIntervalViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    doneButton->setTitle(VLLocalizedString("Done"));
    applyDateIntervalLabel->setText(VLLocalizedString("Apply Date Interval"));
    startDateButton->setTitle(VLLocalizedString(kStartDateTitle));
    endDateButton->setTitle(VLLocalizedString(kEndDateTitle));
    // Hidden means not applied, so the screen starts without an interval until a stored selection
    // or a user action shows the image.
    applyFiltersCheckboxImage->setHidden(true);
}

void VLFilterDateIntervalViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    if (filterCategory) screenTitle->setText(filterCategory->categoryName);
    activityIndicatorStartDatesFetch->startAnimating();
    activityIndicatorEndDatesFetch->startAnimating();
}

// Starts a load each time the screen appears, unless one is still running; a second start would
// clear the list that loadPage is appending to. The selection and the old values are saved first,
// because allLoaded needs the one to mark the new values and the other to undo a failed load.
void VLFilterDateIntervalViewController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    if (!filterCategory || loading_) return;
    filterCategoryItems.clear();
    selectedFilters = filterCategory->selectedFilers();
    previousValues_ = filterCategory->items;
    // With no stored values this refers to the list just cleared, so the block below is skipped.
    const std::vector<VLFilterCategoryItemPtr>& values =
        filterCategory->items ? *filterCategory->items : filterCategoryItems;
    if (!values.empty() && !selectedFilters.empty()) {
        applyFiltersCheckboxImage->setHidden(false);
        // Provisional positions among the stored values, so that the titles show the interval
        // while loading; allLoaded works them out again from the loaded list. The first and last
        // selected filters serve as the two ends.
        selectedStartIndex =
            static_cast<long>(std::find(values.begin(), values.end(), selectedFilters.front()) - values.begin());
        selectedEndIndex =
            static_cast<long>(std::find(values.begin(), values.end(), selectedFilters.back()) - values.begin());
        for (const auto& picker : {datePickerForStartDate.lock(), datePickerForEndDate.lock()}) {
            if (!picker) continue;
            picker->selectedStartIndex = selectedStartIndex;
            picker->selectedEndIndex = selectedEndIndex;
        }
        setButtonTitles(selectedStartIndex, selectedEndIndex);
    }
    loading_ = true;
    loadPage();
}

// Asks for the page that begins where the collected values end, so the list itself is the progress
// marker. With a count of 400 and pages of 180, the requests start at 0, 180 and 360. The callback
// holds the controller strongly, which keeps it alive until the answer arrives.
void VLFilterDateIntervalViewController::loadPage() {
    auto self = this->self<VLFilterDateIntervalViewController>();
    VLFiltersZRVDataFetcher::getCategoryItems(
        filterCategory, filtersProxy,
        pf::Range(filterCategoryItems.size(), static_cast<std::size_t>(kVLFilterValuesPageSize)),
        [self](const std::optional<std::vector<VLFilterCategoryItemPtr>>& page, std::optional<long> count) {
            if (!page) return self->allLoaded(true);
            // A page without values ends the loading whatever the count promises.
            if (page->empty()) return self->allLoaded(false);
            self->filterCategoryItems.insert(self->filterCategoryItems.end(), page->begin(), page->end());
            // A missing count is taken as 0, so loading then ends after the first page that has
            // values. The next request is queued on the main queue instead of being made inside
            // the callback, so calls do not nest page after page.
            if (static_cast<long>(self->filterCategoryItems.size()) < count.value_or(0))
                pf::DispatchQueue::main().async([self] { self->loadPage(); });
            else
                self->allLoaded(false);
        });
}

// Ends a load in either outcome: settles the category's values, carries the selection over, passes
// names and positions to the pickers, and then updates the controls on the main queue.
void VLFilterDateIntervalViewController::allLoaded(bool failed) {
    loading_ = false;
    if (failed) {
        // A page that did not come leaves the category as it was, selection and all.
        filterCategoryItems = previousValues_.value_or(std::vector<VLFilterCategoryItemPtr>{});
        // Puts back the optional itself, so a category that had no list before gets none again,
        // rather than an empty one.
        filterCategory->items = previousValues_;
    } else {
        filterCategory->items = filterCategoryItems;
        // Values are matched by name, so the selection survives even when the loaded values are
        // different objects from the chosen ones. The status is only ever switched on here; a
        // value that arrives selected stays so.
        for (const auto& chosen : selectedFilters)
            for (const auto& value : filterCategoryItems)
                if (chosen && value && value->itemName == chosen->itemName) value->selectedStatus = true;
    }
    previousValues_.reset();
    // The positions of the selection in the values as loaded, which may differ from the stored ones.
    std::vector<std::string> names;
    // The interval runs from the first selected value to the last. If positions 3 and 5 are
    // selected, first is 3 and last is 5, and a gap at 4 does not split it.
    long first = VLFilterCustomDatePickerController::kNoDateIndex, last = first;
    for (std::size_t i = 0; i < filterCategoryItems.size(); ++i) {
        // A null value still adds an empty name, because picker positions are used directly as
        // indexes into the category's values and must not shift.
        names.push_back(filterCategoryItems[i] ? filterCategoryItems[i]->itemName : std::string());
        if (filterCategoryItems[i] && filterCategoryItems[i]->selectedStatus) {
            if (first < 0) first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    }
    // With nothing selected, the positions held so far stay untouched here and in the pickers.
    if (first >= 0) {
        selectedStartIndex = first;
        selectedEndIndex = last;
    }
    for (const auto& picker : {datePickerForStartDate.lock(), datePickerForEndDate.lock()}) {
        if (!picker) continue;
        picker->allDateCategoryItems = names;
        if (first >= 0) {
            picker->selectedStartIndex = first;
            picker->selectedEndIndex = last;
        }
        // Comes after the names are assigned, since the picker rebuilds its year groups from them.
        picker->refreshPicker();
    }
    auto self = this->self<VLFilterDateIntervalViewController>();
    pf::DispatchQueue::main().async([self] {
        const bool any = !self->filterCategoryItems.empty();
        self->startDateButton->setEnabled(any);
        self->endDateButton->setEnabled(any);
        self->applyDateIntervalButton->setEnabled(any);
        self->activityIndicatorStartDatesFetch->stopAnimating();
        self->activityIndicatorEndDatesFetch->stopAnimating();
        if (any) return;
        self->applyDateIntervalLabel->setTextColor(pf::Color::lightGrayColor());
        const std::string noDates = VLLocalizedString("No dates");
        self->startDateButton->setTitle(pf::format("%@ - %@", VLLocalizedString(kStartDateTitle), noDates));
        self->endDateButton->setTitle(pf::format("%@ - %@", VLLocalizedString(kEndDateTitle), noDates));
    });
}

bool VLFilterDateIntervalViewController::applied() const {
    return !applyFiltersCheckboxImage->isHidden();
}

// Gives the bare title when the index names no value: kNoDateIndex, or one at or past the end.
// With 12 values, 11 is the last index that adds a description; 12 does not.
std::string VLFilterDateIntervalViewController::titleOf(const char* key, long index) const {
    const std::string title = VLLocalizedString(key);
    if (!filterCategory || !filterCategory->items || index < 0 ||
        static_cast<std::size_t>(index) >= filterCategory->items->size())
        return title;
    const VLFilterCategoryItemPtr& value = (*filterCategory->items)[static_cast<std::size_t>(index)];
    return value ? pf::format("%@ - %@", title, value->description()) : title;
}

void VLFilterDateIntervalViewController::setButtonTitles(long startIndex, long endIndex) {
    startDateButton->setTitle(titleOf(kStartDateTitle, startIndex));
    endDateButton->setTitle(titleOf(kEndDateTitle, endIndex));
}

// Opening or closing a picker also applies the interval, because the checkbox is shown before
// updateSelectedFilters reads it. In the reverse order that call would take the unapplied path and
// clear the selection.
void VLFilterDateIntervalViewController::expandPickerAction(const std::shared_ptr<pf::Button>& sender) {
    if (!sender) return;
    applyFiltersCheckboxImage->setHidden(false);
    updateSelectedFilters();
    const bool start = sender->tag() == 1;
    const auto& opening = start ? expandPickerOneConstraint : expandPickerTwoConstraint;
    const auto& other = start ? expandPickerTwoConstraint : expandPickerOneConstraint;
    // A tap toggles its own area between 1 and the picker's default height, and the other area is
    // closed in either case, so at most one is open.
    opening->setConstant(opening->constant() <= kClosedPickerHeight ? pf::PickerView::kDefaultHeight
                                                                    : kClosedPickerHeight);
    other->setConstant(kClosedPickerHeight);
    if (auto picker = (start ? datePickerForStartDate : datePickerForEndDate).lock())
        if (picker->pickerView) picker->pickerView->reloadAllComponents();
    std::weak_ptr<pf::View> root = view();
    pf::View::animateWithDuration(kDatePickerAnimation, [root] {
        if (auto v = root.lock()) v->layoutIfNeeded();
    });
    auto startPicker = datePickerForStartDate.lock();
    auto endPicker = datePickerForEndDate.lock();
    setButtonTitles(startPicker ? startPicker->selectedStartIndex : selectedStartIndex,
                    endPicker ? endPicker->selectedEndIndex : selectedEndIndex);
}

void VLFilterDateIntervalViewController::applyDateIntervalAction() {
    // applied() is read before the image changes, so this flips the state: a visible checkbox is
    // hidden and a hidden one shown. updateSelectedFilters must follow, as it acts on the new
    // state.
    applyFiltersCheckboxImage->setHidden(applied());
    updateSelectedFilters();
}

// Brings the values' selected status in line with the checkbox and the pickers. Callers set the
// checkbox first.
void VLFilterDateIntervalViewController::updateSelectedFilters() {
    if (!filterCategory) return;
    // Copies the list but not the values: the elements are pointers, so a status written below
    // reaches the category's own values.
    std::vector<VLFilterCategoryItemPtr> values =
        filterCategory->items.value_or(std::vector<VLFilterCategoryItemPtr>{});
    // Unapplied, every value is deselected and both areas close. The pickers' positions are left
    // alone, so applying again restores the same interval.
    if (!applied()) {
        for (const auto& value : values)
            if (value) value->selectedStatus = false;
        expandPickerOneConstraint->setConstant(kClosedPickerHeight);
        expandPickerTwoConstraint->setConstant(kClosedPickerHeight);
        std::weak_ptr<pf::View> root = view();
        pf::View::animateWithDuration(kDatePickerAnimation, [root] {
            if (auto v = root.lock()) v->layoutIfNeeded();
        });
        startDateButton->setTitle(VLLocalizedString(kStartDateTitle));
        endDateButton->setTitle(VLLocalizedString(kEndDateTitle));
        return;
    }
    auto startPicker = datePickerForStartDate.lock();
    auto endPicker = datePickerForEndDate.lock();
    // Each end is read from its own picker; this controller's fields stand in when a picker is
    // gone.
    const long start = startPicker ? startPicker->selectedStartIndex : selectedStartIndex;
    const long end = endPicker ? endPicker->selectedEndIndex : selectedEndIndex;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const long at = static_cast<long>(i);
        // Both ends are included: start 2 and end 5 select 2, 3, 4 and 5. Equal ends select one
        // value, and a start after the end selects none.
        if (values[i]) values[i]->selectedStatus = start <= at && end >= at;
    }
    setButtonTitles(start, end);
}

// Takes over just the position of the side that reported, then applies the interval even if it was
// switched off.
void VLFilterDateIntervalViewController::didChangeSelectionWithInfo(const pf::Dictionary& info) {
    const long type = static_cast<long>(info[kVLDatePickerTypeKey].integerValue());
    if (type == kVLDatePickerTypeStart) {
        selectedStartIndex = static_cast<long>(info[kVLDatePickerStartIndexKey].integerValue());
        startDateButton->setTitle(titleOf(kStartDateTitle, selectedStartIndex));
    } else if (type == kVLDatePickerTypeEnd) {
        selectedEndIndex = static_cast<long>(info[kVLDatePickerEndIndexKey].integerValue());
        endDateButton->setTitle(titleOf(kEndDateTitle, selectedEndIndex));
    }
    applyFiltersCheckboxImage->setHidden(false);
    updateSelectedFilters();
}

// Stacks the rows from the top, with each area's constraint constant as its height. With both
// areas closed, the start button is at 44, its area at 88, the end button at 89, its area at 133
// and the apply row at 134.
void VLFilterDateIntervalViewController::viewDidLayoutSubviews() {
    const double width = view()->bounds().size.width;
    double y = 0;
    screenTitle->setFrame(pf::Rect(0, y, std::max(0.0, width - kDateDoneWidth), kDateRowHeight));
    doneButton->setFrame(pf::Rect(width - kDateDoneWidth, y, kDateDoneWidth, kDateRowHeight));
    y += kDateRowHeight;
    startDateButton->setFrame(pf::Rect(0, y, width, kDateRowHeight));
    activityIndicatorStartDatesFetch->setFrame(pf::Rect(width - kDateRowHeight, y + 12, 20, 20));
    y += kDateRowHeight;
    startPickerArea->setFrame(pf::Rect(0, y, width, expandPickerOneConstraint->constant()));
    y += expandPickerOneConstraint->constant();
    endDateButton->setFrame(pf::Rect(0, y, width, kDateRowHeight));
    activityIndicatorEndDatesFetch->setFrame(pf::Rect(width - kDateRowHeight, y + 12, 20, 20));
    y += kDateRowHeight;
    endPickerArea->setFrame(pf::Rect(0, y, width, expandPickerTwoConstraint->constant()));
    y += expandPickerTwoConstraint->constant();
    applyDateIntervalButton->setFrame(pf::Rect(0, y, width, kDateRowHeight));
    // The offset of 7 centres the 30-point box in the 44-point row. The label starts at 46, after
    // box and margins, and its width less 54 leaves 8 points free on the right.
    applyFiltersCheckboxImage->setFrame(pf::Rect(8, y + 7, kDateCheckboxSize, kDateCheckboxSize));
    applyDateIntervalLabel->setFrame(pf::Rect(8 + kDateCheckboxSize + 8, y, width - 54, kDateRowHeight));
    // Pickers get the full height whatever the area's height, so opening an area uncovers the
    // wheels instead of stretching them.
    for (const auto& area : {startPickerArea, endPickerArea})
        for (const auto& picker : area->subviews())
            picker->setFrame(pf::Rect(0, 0, width, pf::PickerView::kDefaultHeight));
}

// Links each embedded picker with this controller: its side, and this object as delegate.
// pickerType has to match the segue, since didChangeSelectionWithInfo chooses the position to read
// by it. The filters are stored for any segue, not just these two.
void VLFilterDateIntervalViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                                         const pf::ObjectPtr&) {
    auto picker = std::dynamic_pointer_cast<VLFilterCustomDatePickerController>(segue->destinationViewController());
    if (picker && segue->identifier() == kVLDatePickerStartSegue) {
        datePickerForStartDate = picker;
        picker->pickerType = kVLDatePickerTypeStart;
        picker->customPickerDelegate = self<VLCustomDatePickerDelegate>();
    } else if (picker && segue->identifier() == kVLDatePickerEndSegue) {
        datePickerForEndDate = picker;
        picker->pickerType = kVLDatePickerTypeEnd;
        picker->customPickerDelegate = self<VLCustomDatePickerDelegate>();
    }
    if (filtersProxy) filtersProxy->storeFiltersToLocalPersistedData();
}

// Stores the filters before telling the delegate, so that it finds the current selection
// persisted. The screen is dismissed even without a proxy.
void VLFilterDateIntervalViewController::doneAction() {
    if (filtersProxy) {
        filtersProxy->storeFiltersToLocalPersistedData();
        if (auto delegate = filtersProxy->filtersDelegate.lock()) delegate->willDismissFilters();
    }
    dismissViewControllerAnimated(true);
}

// Does no storing itself; that is left to prepareForSegue.
void VLFilterDateIntervalViewController::backAction() {
    performSegueWithIdentifier(kVLFiltersUnwindToMainSegue, nullptr);
}

unsigned long VLFilterDateIntervalViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}
