/*
 * Turns a flat list of "yyyy-MM" names into a year wheel and a month wheel, and turns what the
 * wheels show back into positions in that list. One instance serves one end of a date range,
 * chosen by pickerType, yet holds year, month and index for both ends. refreshPicker rebuilds the
 * wheels from allDateCategoryItems and the selected indexes; after that an accepted wheel move
 * updates the texts first, derives the indexes from them and reports both to the delegate.
 */
#include "app/search/VLFilterCustomDatePickerController.h"

#include <algorithm>

#include "app/search/VLFilterMonthTexts.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Strings.h"

namespace {

/// Where a "yyyy-MM" name sits among the year groups: the group and the month's place in it.
struct DatePickerPlace {
    std::size_t group = 0;
    std::size_t month = 0;
};

// The year groups hold month names, so "2015-03" is looked up as year "2015" and, in English,
// month "Mar". Gives none for a name without exactly two parts, such as "2015", and for a year or
// month not in the groups.
std::optional<DatePickerPlace> datePickerPlaceOf(const std::vector<VLDatePickerYearGroup>& groups,
                                                 const std::string& name) {
    const std::vector<std::string> parts = pf::componentsSeparatedByString(name, "-");
    if (parts.size() != 2) return std::nullopt;
    const std::string month =
        VLFilterCustomDatePickerController::monthSwitcherDigitOrString(parts[1]).value_or(parts[1]);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].year != parts[0]) continue;
        auto at = std::find(groups[g].months.begin(), groups[g].months.end(), month);
        // A year has a single group, so no later one could hold the month.
        if (at == groups[g].months.end()) return std::nullopt;
        return DatePickerPlace{g, static_cast<std::size_t>(at - groups[g].months.begin())};
    }
    return std::nullopt;
}

long datePickerIndexIn(const std::vector<std::string>& texts, const std::string& text) {
    auto at = std::find(texts.begin(), texts.end(), text);
    return at == texts.end() ? -1 : static_cast<long>(at - texts.begin());
}

}  // namespace

// Goes either way: "03" reads as 3 and becomes "Mar", while "Mar" reads as 0 and becomes "03". The
// callers here keep the text as it stands when there is no conversion.
std::optional<std::string> VLFilterCustomDatePickerController::monthSwitcherDigitOrString(const std::string& text) {
    if (pf::Value(text).integerValue() != 0) return VLFilterReformattedDate(text, "MM", "MMM");
    return VLFilterReformattedDate(text, "MMM", "MM");
}

// Groups keep the order in which years first appear, and months the order of the names: "2014-11",
// "2014-12", "2015-01" give 2014 with Nov and Dec, then 2015 with Jan. A group is created together
// with its first month, so none is empty, which pickersContentInitialSetup relies on when it takes
// the last month.
std::vector<VLDatePickerYearGroup> VLFilterCustomDatePickerController::dataSourceForDualComponentPicker(
    const std::vector<std::string>& names) {
    std::vector<VLDatePickerYearGroup> groups;
    for (const std::string& name : names) {
        const std::vector<std::string> parts = pf::componentsSeparatedByString(name, "-");
        if (parts.size() != 2) continue;
        std::string month = monthSwitcherDigitOrString(parts[1]).value_or(parts[1]);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const VLDatePickerYearGroup& g) { return g.year == parts[0]; });
        if (group != groups.end())
            group->months.push_back(std::move(month));
        else
            groups.push_back({parts[0], {std::move(month)}});
    }
    return groups;
}

void VLFilterCustomDatePickerController::loadView() {
    pickerView = pf::PickerView::create();
    setView(pickerView);
}

void VLFilterCustomDatePickerController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    pickerView->setDataSource(self<pf::PickerViewDataSource>());
    pickerView->setDelegate(self<pf::PickerViewDelegate>());
}

void VLFilterCustomDatePickerController::refreshPicker() {
    pickersContentInitialSetup();
    // Needed for an empty list: the set-up then returns before its own reload, and the wheels
    // would keep their old rows.
    if (pickerView) pickerView->reloadAllComponents();
}

void VLFilterCustomDatePickerController::pickersContentInitialSetup() {
    dictionariesWithYearAndMonthsComponents = dataSourceForDualComponentPicker(allDateCategoryItems);
    const auto& groups = dictionariesWithYearAndMonthsComponents;
    if (groups.empty()) return;
    DatePickerPlace start{0, 0};
    DatePickerPlace end{groups.size() - 1, groups.back().months.size() - 1};
    // A selection counts from its first value on, the first one included;
    // only without one do the wheels open on the whole range.
    const long count = static_cast<long>(allDateCategoryItems.size());
    if (selectedStartIndex >= 0 && selectedStartIndex < count && selectedEndIndex >= selectedStartIndex) {
        // An end past the list is clipped: indexes 1 to 9 over three names cover 1 and 2. Names
        // that have no place are skipped, so the range runs from the first to the last one found.
        const long last = std::min(selectedEndIndex, count - 1);
        std::optional<DatePickerPlace> first, final;
        for (long i = selectedStartIndex; i <= last; ++i) {
            std::optional<DatePickerPlace> place =
                datePickerPlaceOf(groups, allDateCategoryItems[static_cast<std::size_t>(i)]);
            if (!place) continue;
            if (!first) first = place;
            final = place;
        }
        if (first && final) {
            start = *first;
            end = *final;
        }
    }
    visibleStartMoths = groups[start.group].months;
    visibleEndMoths = groups[end.group].months;
    selectedStartYear = groups[start.group].year;
    selectedStartMonth = visibleStartMoths[start.month];
    selectedEndYear = groups[end.group].year;
    selectedEndMonth = visibleEndMoths[end.month];
    if (pickerView) pickerView->reloadAllComponents();
    auto self = this->self<VLFilterCustomDatePickerController>();
    // Posted so that the rows are chosen after the reload. Until the block runs the indexes still
    // hold what they were set to; then they are derived again from the texts, so opening on the
    // whole range yields real indexes too.
    pf::DispatchQueue::main().async([self] {
        self->recomputeIndexes();
        self->showSelectionRows(false);
    });
}

// The way back from wheel texts to the list: "2015" and "Mar" make "2015-03". Gives -1 when the
// list has no such name, and the first position when it has several.
long VLFilterCustomDatePickerController::positionOf(const std::string& year, const std::string& month) const {
    const std::string digits = monthSwitcherDigitOrString(month).value_or(month);
    return datePickerIndexIn(allDateCategoryItems, year + "-" + digits);
}

void VLFilterCustomDatePickerController::recomputeIndexes() {
    selectedStartIndex = positionOf(selectedStartYear, selectedStartMonth);
    selectedEndIndex = positionOf(selectedEndYear, selectedEndMonth);
}

// Any type other than the end type counts as the start.
const std::vector<std::string>& VLFilterCustomDatePickerController::ownMonths() const {
    return pickerType == kVLDatePickerTypeEnd ? visibleEndMoths : visibleStartMoths;
}

void VLFilterCustomDatePickerController::showSelectionRows(bool animated) {
    if (!pickerView) return;
    const bool end = pickerType == kVLDatePickerTypeEnd;
    const std::string& year = end ? selectedEndYear : selectedStartYear;
    const std::string& month = end ? selectedEndMonth : selectedStartMonth;
    for (std::size_t g = 0; g < dictionariesWithYearAndMonthsComponents.size(); ++g)
        if (dictionariesWithYearAndMonthsComponents[g].year == year)
            pickerView->selectRow(static_cast<long>(g), 0, animated);
    const long monthRow = datePickerIndexIn(ownMonths(), month);
    if (monthRow >= 0) pickerView->selectRow(monthRow, 1, animated);
}

long VLFilterCustomDatePickerController::numberOfComponentsInPickerView(const std::shared_ptr<pf::PickerView>&) {
    return 2;
}

long VLFilterCustomDatePickerController::numberOfRowsInComponent(const std::shared_ptr<pf::PickerView>&,
                                                                 long component) {
    return component == 0 ? static_cast<long>(dictionariesWithYearAndMonthsComponents.size())
                          : static_cast<long>(ownMonths().size());
}

std::optional<std::string> VLFilterCustomDatePickerController::titleForRow(const std::shared_ptr<pf::PickerView>&,
                                                                           long row, long component) {
    if (row < 0) return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    if (component == 0)
        return r < dictionariesWithYearAndMonthsComponents.size()
                   ? std::optional<std::string>(dictionariesWithYearAndMonthsComponents[r].year)
                   : std::nullopt;
    return r < ownMonths().size() ? std::optional<std::string>(ownMonths()[r]) : std::nullopt;
}

void VLFilterCustomDatePickerController::didSelectRow(const std::shared_ptr<pf::PickerView>& picker, long row,
                                                      long component) {
    if (row < 0) return;
    const auto r = static_cast<std::size_t>(row);
    if (component == 0) {
        if (r >= dictionariesWithYearAndMonthsComponents.size()) return;
        const VLDatePickerYearGroup& group = dictionariesWithYearAndMonthsComponents[r];
        if (group.months.empty()) return;
        // A new year resets both ends, whichever end this picker serves: if 2014 holds Nov and
        // Dec, picking it gives a range from Nov to Dec 2014. The month lists must be replaced
        // before reloadComponent, since the row count is read from them.
        visibleStartMoths = group.months;
        visibleEndMoths = group.months;
        selectedStartYear = group.year;
        selectedEndYear = group.year;
        selectedStartMonth = group.months.front();
        selectedEndMonth = group.months.back();
        picker->reloadComponent(1);
        const bool end = pickerType == kVLDatePickerTypeEnd;
        // Puts the wheel on the month just stored for this end: the last for the end type, the
        // first otherwise.
        picker->selectRow(end ? static_cast<long>(group.months.size()) - 1 : 0, 1, true);
    } else {
        if (r >= ownMonths().size()) return;
        if (pickerType == kVLDatePickerTypeEnd)
            selectedEndMonth = visibleEndMoths[r];
        else
            selectedStartMonth = visibleStartMoths[r];
    }
    // Has to follow the text changes and precede the report, or the delegate would get the
    // previous positions.
    recomputeIndexes();
    if (auto delegate = customPickerDelegate.lock()) {
        pf::Dictionary info;
        info.set(kVLDatePickerTypeKey, pickerType);
        info.set(kVLDatePickerStartIndexKey, selectedStartIndex);
        info.set(kVLDatePickerEndIndexKey, selectedEndIndex);
        delegate->didChangeSelectionWithInfo(info);
    }
}
