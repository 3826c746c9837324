#pragma once

// The "Add View" chooser: the built-in root views, those already pinned on
// the connected device greyed and inert; taps toggle a check mark, and the
// chosen views are pinned when the chooser goes away. Main thread; the
// pinning runs on the background context's queue.

#include <memory>
#include <string>
#include <vector>

#include "app/phone/VLTableViewControlleriPhone.h"

class VLRootView;

class VLFavoritesRootViewsTableViewController : public VLTableViewControlleriPhone {
public:
    static constexpr char kCellIdentifier[] = "BuiltInViewsCell";
    static constexpr long kRootViewContentType = 24;

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    pf::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

    std::string title() const override;
    void addSelectedViewsToFavorites();

    const std::vector<std::shared_ptr<VLRootView>>& rootViewsArray() const { return rootViewsArray_; }
    const std::vector<std::shared_ptr<VLRootView>>& selectedViewsForAdding() const { return selectedViewsForAdding_; }
    /// Whether the root view is pinned on the connected device (asked in the background context).
    static bool isRootViewPinned(const VLRootView& view);

private:
    std::vector<std::shared_ptr<VLRootView>> rootViewsArray_;
    std::vector<std::shared_ptr<VLRootView>> selectedViewsForAdding_;
};
