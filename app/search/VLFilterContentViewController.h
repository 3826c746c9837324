#pragma once

// The values of one category, 180 at a time as rows come near the end of
// what is loaded; values are ticked on and off. A first page that does not
// come keeps the values the category held, with their selection.

#include <functional>
#include <memory>
#include <vector>

#include "app/search/VLFiltersProxy.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/Range.h"
#include "platform/ui/TableView.h"

namespace pf {
class ActivityIndicatorView;
class Button;
class Label;
class RefreshControl;
}  // namespace pf

class VLFilterContentViewController : public VLBackgroundPlaybackViewController,
                                      public pf::TableViewDataSource,
                                      public pf::TableViewDelegate {
public:
    VLFiltersCategoryPtr filterCategory;
    VLFiltersProxyPtr filtersProxy;
    /// The category's values selected when the screen was opened.
    std::vector<VLFilterCategoryItemPtr> selectedFilters;
    /// Loaded so far, in the device's order.
    std::vector<VLFilterCategoryItemPtr> filterCategoryItems;
    long totalCount = 0;
    bool fetchInProgress = false;
    bool allLoaded = false;

    std::shared_ptr<pf::TableView> tableView;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicatorSpinner;
    std::shared_ptr<pf::Label> screenTitle;
    std::shared_ptr<pf::Label> noItemsLabel;
    std::shared_ptr<pf::Button> doneButton;
    std::shared_ptr<pf::View> tableFooterView;
    std::shared_ptr<pf::Label> tableFooterLabel;
    std::shared_ptr<pf::ActivityIndicatorView> tableFooterActivityIndicator;
    std::shared_ptr<pf::RefreshControl> refreshControl;

    void fetchPageForRange(pf::Range range, std::function<void()> completion);
    void refreshData();
    void doneAction();
    /// Back to the category list.
    void backAction();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override;

    // Table
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void willDisplayCell(const std::shared_ptr<pf::TableView>& tableView,
                         const std::shared_ptr<pf::TableViewCell>& cell, const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                   const pf::IndexPath& indexPath) override;

private:
    VLFilterCategoryItemPtr valueAtRow(long row) const;
    void pageArrived(pf::Range range, const std::optional<std::vector<VLFilterCategoryItemPtr>>& page,
                     std::optional<long> count, const std::function<void()>& completion);

    /// What the category held before the list started over, kept until a first page replaces it.
    std::optional<std::vector<VLFilterCategoryItemPtr>> previousValues_;
};
