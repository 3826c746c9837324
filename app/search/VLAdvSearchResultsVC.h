#pragma once

// The results summary embedded in the search screen: one section per kind
// of the answer, headed by the kind's title, its total and "Show all", with
// the few hits the summary brought. A hit plays or opens through the result
// player base; a header opens the kind's whole list. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/search/VLAdvSearchPlayerController.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLAdvSearchResultsHeaderCell.h"
#include "platform/ui/TableView.h"

class VLAdvSearchDetailsDelegate;

inline constexpr char kVLSearchResultDetailsSegue[] = "SearchResultDetailsSegue";

class VLAdvSearchResultsVC : public VLAdvSearchPlayerController,
                             public pf::TableViewDataSource,
                             public pf::TableViewDelegate,
                             public VLSearchResultsCellDelegate {
public:
    static constexpr double kHeaderHeight = 42;

    VLAdvSearchSections searchResultsItems;
    std::weak_ptr<VLAdvSearchDetailsDelegate> searchDetailsDelegate;
    std::shared_ptr<pf::TableView> tableView;

    void setSearchResultsItems(const VLAdvSearchSections& sections) { searchResultsItems = sections; }
    /// Reloads and goes back to the top, without animation.
    void refreshUI();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;

    void didTapHeaderWithInfo(const pf::Dictionary& info) override;
    void updateUIProgress(float progress, const std::optional<std::string>& downloadingURL) override;

    // ---- Table
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    std::string className() const override { return "VLAdvSearchResultsVC"; }

private:
    Hits hitsOfSection(long section) const;
    long long typeOfSection(long section) const;
    /// The header info of the last "Show all", for the segue it sets off.
    std::optional<pf::Dictionary> pendingHeaderInfo_;
};
