#pragma once

// The date category as an interval of months: a start and an end picker
// and "Apply Date Interval". Applied, exactly the values from the start to
// the end position are selected. Every value of the category is loaded
// first, 180 at a time.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/search/VLFilterCustomDatePickerController.h"
#include "app/search/VLFiltersProxy.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"

namespace pf {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace pf

class VLFilterDateIntervalViewController : public VLBackgroundPlaybackViewController,
                                           public VLCustomDatePickerDelegate {
public:
    /// A closed picker area's height.
    static constexpr double kClosedPickerHeight = 1;

    VLFiltersCategoryPtr filterCategory;
    VLFiltersProxyPtr filtersProxy;
    std::weak_ptr<VLFilterCustomDatePickerController> datePickerForStartDate;
    std::weak_ptr<VLFilterCustomDatePickerController> datePickerForEndDate;
    long selectedStartIndex = VLFilterCustomDatePickerController::kNoDateIndex;
    long selectedEndIndex = VLFilterCustomDatePickerController::kNoDateIndex;
    std::vector<VLFilterCategoryItemPtr> selectedFilters;
    std::vector<VLFilterCategoryItemPtr> filterCategoryItems;

    std::shared_ptr<pf::Button> startDateButton;
    std::shared_ptr<pf::Button> endDateButton;
    std::shared_ptr<pf::Button> applyDateIntervalButton;
    std::shared_ptr<pf::Label> applyDateIntervalLabel;
    /// Visible while the interval is applied.
    std::shared_ptr<pf::ImageView> applyFiltersCheckboxImage;
    std::shared_ptr<pf::LayoutConstraint> expandPickerOneConstraint;
    std::shared_ptr<pf::LayoutConstraint> expandPickerTwoConstraint;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicatorStartDatesFetch;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicatorEndDatesFetch;
    std::shared_ptr<pf::Label> screenTitle;
    std::shared_ptr<pf::Button> doneButton;
    /// Where the two pickers sit.
    std::shared_ptr<pf::View> startPickerArea;
    std::shared_ptr<pf::View> endPickerArea;

    /// The Start (tag 1) or End (tag 2) button.
    void expandPickerAction(const std::shared_ptr<pf::Button>& sender);
    void applyDateIntervalAction();
    void updateSelectedFilters();
    void doneAction();
    /// Back to the category list.
    void backAction();
    void didChangeSelectionWithInfo(const pf::Dictionary& info) override;
    /// An embed segue's picker, into its area.
    void placeEmbeddedPicker(const std::shared_ptr<pf::ViewController>& picker, const std::string& segueIdentifier);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override;

private:
    bool applied() const;
    void loadPage();
    void allLoaded(bool failed);
    void setButtonTitles(long startIndex, long endIndex);
    std::string titleOf(const char* key, long index) const;

    /// What the category held before the loading began.
    std::optional<std::vector<VLFilterCategoryItemPtr>> previousValues_;
    bool loading_ = false;
};
