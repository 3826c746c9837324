#pragma once

// The filters module's root: the metadata categories of one filter type,
// each with how many of its values are selected. A category opens its values
// list; Clear all deselects everything; Done stores the selection, tells the
// proxy's delegate and closes the module. A selection stored earlier wins
// over whatever the device lists when the categories are fetched again.

#include <functional>
#include <memory>
#include <optional>

#include "app/search/VLFiltersProxy.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/ui/TableView.h"

namespace pf {
class ActivityIndicatorView;
class Button;
class Label;
class RefreshControl;
}  // namespace pf

class VLFiltersViewController : public VLBackgroundPlaybackViewController,
                                public pf::TableViewDataSource,
                                public pf::TableViewDelegate,
                                public VLFiltersModuleRoot {
public:
    long currentFilterType = 0;
    VLFiltersProxyPtr filtersProxy;
    /// The categories as stored, held while they are fetched again.
    std::optional<VLFiltersCategories> storedFilters;
    bool dataLoaded = false;

    std::shared_ptr<pf::TableView> tableView;
    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicatorSpinner;
    std::shared_ptr<pf::Label> noItemsLabel;
    std::shared_ptr<pf::Button> clearAllButton;
    std::shared_ptr<pf::Button> doneButton;
    std::shared_ptr<pf::RefreshControl> refreshControl;

    /// Asks the device for the categories; `completion` runs on the main queue once they are in place.
    void fetchDataWithCompletionBlock(std::function<void()> completion);
    void refreshData();
    void clearAllAction();
    void doneAction();
    void unwindToCategoriesViewController(const std::shared_ptr<pf::StoryboardSegue>& segue);

    // VLFiltersModuleRoot
    void setCurrentFilterType(long filterType) override { currentFilterType = filterType; }
    void setFiltersProxy(const pf::ObjectPtr& proxy) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;
    bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::ViewController>& from,
                                     const pf::ObjectPtr& sender) override;
    void performUnwindSegueAction(const std::string& action,
                                  const std::shared_ptr<pf::StoryboardSegue>& segue) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override;

    // Table
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

private:
    VLFiltersCategoryPtr categoryAtRow(long row) const;
    void categoriesArrived(const std::optional<VLFiltersCategories>& categories,
                           const std::function<void()>& completion);
};
