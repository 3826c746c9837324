/*
 * Declares a view controller that takes a text from a field or a recents row, checks it, and asks
 * for results for the chosen segment. It is its own data source and delegate for the recents table
 * and also handles the text field, so edits, rows and searches meet in one object. The recents and
 * the results are two panels placed by top offsets, which the show, hide and move methods work on.
 * Answers come back through one private method.
 */
#pragma once

// The search screen: a text, the caller's category or "Everywhere", the
// recent searches, and below them the embedded results summary, a spinner
// or "No files found". The last results of each scope are kept in the model,
// so switching scopes searches nothing. Made once per browse screen and
// reused on every opening. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/search/VLAdvSearchDetailsDelegate.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/TableView.h"

// Forward declarations are enough because the members are shared_ptr, which can be declared,
// copied and destroyed with an incomplete type. Code that calls into these classes needs their own
// headers.
class VLAdvSearchResultsVC;
namespace pf {
class ActivityIndicatorView;
class Button;
class Label;
class SegmentedControl;
class TextField;
}  // namespace pf

inline constexpr char kVLSearchResultsEmbededSegue[] = "searchResultsEmbededSegue";

class VLAdvSearchMainVC : public VLBackgroundPlaybackViewController,
                          public pf::TableViewDataSource,
                          public pf::TableViewDelegate,
                          public VLAdvSearchDetailsDelegate {
public:
    /// Where a view stands off screen and on screen (its top constraint).
    static constexpr double kOffScreen = -104;
    // From -104 to 1 a panel travels 105 units.
    static constexpr double kOnScreen = 1;
    static constexpr double kSegmentsBarHidden = -40;
    static constexpr double kTransition = 0.3;
    static constexpr std::size_t kShortestText = 2;
    static constexpr std::size_t kLongestText = 255;

    VLAdvSearchProxyPtr searchProxy;
    std::shared_ptr<VLAdvSearchResultsVC> searchResultsController;

    std::shared_ptr<pf::TableView> tableViewRecentSearches;
    std::shared_ptr<pf::SegmentedControl> segmentController;
    std::shared_ptr<pf::TextField> searchTextField;
    std::shared_ptr<pf::View> searchHistoryView;
    std::shared_ptr<pf::Button> clearButton;
    std::shared_ptr<pf::Button> cancelButton;
    std::shared_ptr<pf::Label> recentSearchLabel;
    // A plain number, so assigning it moves nothing by itself; the layout has to be brought in
    // line afterwards. This offset and the next start off screen, so neither panel counts as shown
    // until it is moved.
    double topSpaceToTollbarsHistoryView = kOffScreen;
    double topSpaceToToolbarSearchResultContainer = kOffScreen;
    // Starts at 0 rather than at kSegmentsBarHidden, so the bar counts as shown at first.
    double tabsBarTopSpaceToSearchConstraint = 0;
    std::shared_ptr<pf::View> searchResultsContainerView;
    std::shared_ptr<pf::View> notFoundView;
    std::shared_ptr<pf::Label> noFilesFoundLabel;
    std::shared_ptr<pf::Label> searchEverywhereTextLabel;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator;

    // Returns a reference to the member, not a copy: copy it before calling setRecentsDataSource
    // if the old list is still needed.
    const std::vector<std::string>& recentsDataSource() const { return recents_; }
    /// Stores a copy and reloads the list.
    void setRecentsDataSource(std::vector<std::string> recents);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;

    void setupUIAdaptation();
    void setButtonTitles();
    void showRecents();
    void hideRecentsWithCompletion(std::function<void()> completion);
    void moveRecentsTableOffScreen(bool off, std::function<void()> completion);
    void showSearchResults();
    void hideSearchResultsWithCompletion(std::function<void()> completion);
    void moveSearchResultsOffScreen(bool off, std::function<void()> completion);

    void performSearchForText(const std::string& text);
    void resultsFetchOrLoadForSelectedSegemntControlIndex(long index);
    void refreshSearchData();
    /// Return, or a recent search chosen: the cache, or a search.
    void searchOrShowCachedForText(const std::string& text);
    static bool isValidSearchText(const std::string& text);

    void cancelAction();
    void clearRecentsAction();
    void segmentContentSwitchAction();
    void didDeleteItems() override;

    // ---- The text field
    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;
    void textFieldDidBeginEditing(const std::shared_ptr<pf::TextField>& textField) override;
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;

    // ---- The recents table
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(const std::shared_ptr<pf::ScrollView>& scrollView) override;

    std::string className() const override { return "VLAdvSearchMainVC"; }

private:
    std::string categoryTitle() const;
    void setHighlighted(bool valid);
    // The text and scope travel with the answer instead of being read from the field and the
    // segment, which the user may have changed since the search was sent. An absent sections value
    // is distinct from one that is present but holds nothing.
    void searchAnswered(const std::string& text, bool everywhere, const std::optional<VLAdvSearchSections>& sections,
                        bool showResults);
    void showNotFound();

    // Private so that a change goes through the setter, which keeps the table's rows in step with
    // the list.
    std::vector<std::string> recents_;
    bool justCreated_ = false;
};
