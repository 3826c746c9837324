#pragma once

// A month picker of the date-interval screen: years in the first wheel, the
// months of its side (start or end) in the second, in the order the device
// listed the "yyyy-MM" values. It tells its delegate the positions of the
// chosen start and end among those values.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/PickerView.h"

inline constexpr char kVLDatePickerTypeKey[] = "pickerTypeKey";
inline constexpr char kVLDatePickerStartIndexKey[] = "startIndexKey";
inline constexpr char kVLDatePickerEndIndexKey[] = "endIndexKey";
inline constexpr long kVLDatePickerTypeStart = 1;
inline constexpr long kVLDatePickerTypeEnd = 2;

class VLCustomDatePickerDelegate {
public:
    virtual ~VLCustomDatePickerDelegate() = default;
    /// "pickerTypeKey", "startIndexKey" and "endIndexKey" as numbers.
    virtual void didChangeSelectionWithInfo(const pf::Dictionary& info) = 0;
};

/// One year of the values and its months (short names), in the values' order.
struct VLDatePickerYearGroup {
    std::string year;
    std::vector<std::string> months;
};

class VLFilterCustomDatePickerController : public VLBackgroundPlaybackViewController,
                                           public pf::PickerViewDataSource,
                                           public pf::PickerViewDelegate {
public:
    /// None selected: a position that names no value.
    static constexpr long kNoDateIndex = -1;

    long pickerType = kVLDatePickerTypeStart;
    std::vector<std::string> allDateCategoryItems;
    std::vector<VLDatePickerYearGroup> dictionariesWithYearAndMonthsComponents;
    std::vector<std::string> visibleStartMoths;
    std::vector<std::string> visibleEndMoths;
    std::string selectedStartYear, selectedStartMonth, selectedEndYear, selectedEndMonth;
    long selectedStartIndex = kNoDateIndex;
    long selectedEndIndex = kNoDateIndex;
    std::shared_ptr<pf::PickerView> pickerView;
    std::weak_ptr<VLCustomDatePickerDelegate> customPickerDelegate;

    /// A month number ("03") as its short name in the in-app language, a
    /// short name as its two digits; none when the text is neither.
    static std::optional<std::string> monthSwitcherDigitOrString(const std::string& text);
    /// The year groups of "yyyy-MM" names (others are left out).
    static std::vector<VLDatePickerYearGroup> dataSourceForDualComponentPicker(const std::vector<std::string>& names);
    /// The year groups and the first position again from `allDateCategoryItems`, then every wheel reloaded.
    void refreshPicker();
    void pickersContentInitialSetup();

    void loadView() override;
    void viewDidLoad() override;

    // Picker
    long numberOfComponentsInPickerView(const std::shared_ptr<pf::PickerView>& pickerView) override;
    long numberOfRowsInComponent(const std::shared_ptr<pf::PickerView>& pickerView, long component) override;
    std::optional<std::string> titleForRow(const std::shared_ptr<pf::PickerView>& pickerView, long row,
                                           long component) override;
    void didSelectRow(const std::shared_ptr<pf::PickerView>& pickerView, long row, long component) override;

private:
    const std::vector<std::string>& ownMonths() const;
    /// The position of "year-MM" among the values; kNoDateIndex when it is none of them.
    long positionOf(const std::string& year, const std::string& month) const;
    void recomputeIndexes();
    void showSelectionRows(bool animated);
};
