#pragma once

// All hits of one kind, pushed from a header of the results summary: loaded
// from the media server 180 at a time as the user scrolls (the summary's 5
// kept as the first page), with an edit mode in which several hits are
// played, downloaded, shared or deleted. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/search/VLAdvSearchPlayerController.h"
#include "app/search/VLAdvSearchProxy.h"
#include "platform/foundation/Range.h"
#include "platform/ui/TableView.h"

class VLAdvSearchDetailsDelegate;
namespace pf {
class Button;
class GestureRecognizer;
class Label;
}  // namespace pf

class VLAdvSearchResultsDetails : public VLAdvSearchPlayerController,
                                  public pf::TableViewDataSource,
                                  public pf::TableViewDelegate {
public:
    /// Where the edit bar stands shown and hidden.
    static constexpr double kEditBarShown = 0;
    static constexpr double kEditBarHidden = -64;

    unsigned long long totalItemsCount = 0;
    unsigned long long pageItemsCount = 0;
    unsigned long long fetchedItems = 0;
    unsigned long long currentPageIndex = 0;
    bool fetchInProgress = false;
    bool fetchComplete = false;
    long long searchContentType = 0;
    long long itemsCount = 0;
    Hits searchResultsItems;
    std::weak_ptr<VLAdvSearchDetailsDelegate> delegate;

    std::shared_ptr<pf::Label> screenTitleLabel;
    std::shared_ptr<pf::TableView> tableView;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<pf::View> tableFooterView;
    std::shared_ptr<pf::Label> tableFooterLabel;
    std::shared_ptr<pf::ActivityIndicatorView> tableFooterActivityIndicator;
    std::shared_ptr<pf::View> editOverlay;
    double editOverlayDistanceToTopConstraint = kEditBarHidden;
    std::shared_ptr<pf::Button> playButton;
    std::shared_ptr<pf::Button> downloadButton;
    std::shared_ptr<pf::Button> shareButton;
    std::shared_ptr<pf::Button> deleteButton;
    std::shared_ptr<pf::Button> selectDeselectButton;
    std::shared_ptr<pf::Label> selectedItemsCounterLabel;
    std::shared_ptr<pf::Button> editButton;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }

    void fetchPage(unsigned long long page);
    void fetchNextPage() { fetchPage(currentPageIndex); }
    /// The range the page at `fetchedItems` asks for, of at most `pageSize` hits.
    pf::Range rangeForNextPage(unsigned long long pageSize) const;
    /// The row whose showing asks for the next page; none while too few are loaded.
    std::optional<long long> prefetchRow() const;

    // ---- Edit mode
    void editButtonAction();
    void cancelEditAction();
    void discardEditModeAnimated(bool animated);
    void longPress(pf::GestureRecognizer& recognizer);
    void selectDeselectAll();
    void selectAllItems();
    void deselectAllItems();
    Hits itemsForSelectedIndexes();
    void updateHintBarStateForSelectedItemsCount(unsigned long count);
    void setAllButtonsEnabled(bool enabled);
    bool isEditing() const;

    // ---- Actions on the selection
    void playSelectedItemsAction();
    void downloadSelectedItemsAction();
    void shareSelectedItemAction();
    void deleteSelectedItemsAction();

    void updateContentAfterDelete(const std::set<std::string>& deletedURLs) override;
    void updateTitle();
    void backButton();
    void updateUIProgress(float progress, const std::optional<std::string>& downloadingURL) override;

    // ---- Table
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void willDisplayCell(const std::shared_ptr<pf::TableView>& tableView,
                         const std::shared_ptr<pf::TableViewCell>& cell, const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                   const pf::IndexPath& indexPath) override;

    std::string className() const override { return "VLAdvSearchResultsDetails"; }

private:
    void pageArrived(std::optional<VLAdvSearchSections> sections);
    void setEditBar(double distance, bool animated);
    void setAppStyle(bool dark);
};
