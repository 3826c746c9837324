/*
 * Runs the search screen: a text field, a switch between one category and everywhere, the recent
 * searches and an embedded results screen. Return or a tapped recent search goes to
 * searchOrShowCachedForText, which uses cached sections or calls performSearchForText; the answer
 * returns on the main queue to searchAnswered. searchProxy holds the caches and search settings
 * and is shared with the results screen. The recents and results panels slide in and out through
 * offsets that viewDidLayoutSubviews adds to their frames. When the results screen reports a
 * deletion, refreshSearchData searches again without moving the panels.
 */
#include "app/search/VLAdvSearchMainVC.h"

#include <algorithm>

#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLAdvRecentSearchesCell.h"
#include "app/search/VLAdvSearchResultsVC.h"
#include "app/search/VLAdvSearchZRVDatafetcher.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TextField.h"

namespace {

// viewDidLayoutSubviews stacks the rows from these heights; with no extra offset the area for
// results starts at 44 + 40 + 30 = 114.
constexpr double kAdvMainFieldHeight = 44;
constexpr double kAdvMainSegmentsHeight = 40;
constexpr double kAdvMainLabelHeight = 30;
/// The text the media server is asked for first after a delete.
constexpr char kAdvMainWarmUpText[] = "random";

pf::ColorPtr advMainHighlightColor() {
    return pf::Color::colorWithRed(0, 161.0 / 255.0, 221.0 / 255.0, 1);
}

}  // namespace

// ---- Views

void VLAdvSearchMainVC::loadView() {
    auto root = pf::View::create(pf::Screen::mainScreen()->bounds());
    setView(root);
    std::weak_ptr<VLAdvSearchMainVC> weak = self<VLAdvSearchMainVC>();
    // The screen owns the buttons and the buttons own these blocks, so the blocks hold the screen
    // weakly to avoid a cycle.
    auto button = [&](std::function<void(VLAdvSearchMainVC&)> action) {
        auto b = pf::Button::buttonWithType(pf::ButtonType::System);
        b->addTarget(
            [weak, action] {
                if (auto s = weak.lock()) action(*s);
            },
            pf::kControlEventTouchUpInside);
        return b;
    };
    searchTextField = pf::TextField::create();
    cancelButton = button([](VLAdvSearchMainVC& s) { s.cancelAction(); });
    // Segment 0 is the category and segment 1 is everywhere. setupUIAdaptation fills in the
    // titles, which depend on the proxy's category.
    segmentController = pf::SegmentedControl::create({"", ""});
    segmentController->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->segmentContentSwitchAction();
        },
        pf::kControlEventValueChanged);
    searchEverywhereTextLabel = pf::Label::create();
    searchHistoryView = pf::View::create();
    recentSearchLabel = pf::Label::create();
    clearButton = button([](VLAdvSearchMainVC& s) { s.clearRecentsAction(); });
    tableViewRecentSearches = pf::TableView::create();
    for (const std::shared_ptr<pf::View>& v :
         std::initializer_list<std::shared_ptr<pf::View>>{recentSearchLabel, clearButton, tableViewRecentSearches})
        searchHistoryView->addSubview(v);
    searchResultsContainerView = pf::View::create();
    notFoundView = pf::View::create();
    noFilesFoundLabel = pf::Label::create();
    notFoundView->addSubview(noFilesFoundLabel);
    activityIndicator = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    // Later subviews lie on top: the results cover the not-found view, the history covers both,
    // and the spinner is above them all.
    for (const std::shared_ptr<pf::View>& v : std::initializer_list<std::shared_ptr<pf::View>>{
             searchTextField, cancelButton, segmentController, searchEverywhereTextLabel, notFoundView,
             searchResultsContainerView, searchHistoryView, activityIndicator})
        root->addSubview(v);
    tableViewRecentSearches->registerClassForCellReuseIdentifier<VLAdvRecentSearchesCell>(
        kVLAdvRecentSearchesCellIdentifier);
}

void VLAdvSearchMainVC::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                        const pf::ObjectPtr& sender) {
    VLBackgroundPlaybackViewController::prepareForSegue(segue, sender);
    if (segue->identifier() != kVLSearchResultsEmbededSegue) return;
    searchResultsController = std::dynamic_pointer_cast<VLAdvSearchResultsVC>(segue->destinationViewController());
    if (!searchResultsController) return;
    // The results screen receives whatever searchProxy holds at this moment, so the proxy has to
    // be set before the segue runs.
    searchResultsController->searchProxy = searchProxy;
    searchResultsController->searchDetailsDelegate = self<VLAdvSearchDetailsDelegate>();
}

void VLAdvSearchMainVC::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    if (searchResultsController) searchResultsContainerView->addSubview(searchResultsController->view());
    recents_ = VLAdvSearchProxy::loadRecentSarches().value_or(std::vector<std::string>{});
    tableViewRecentSearches->setDataSource(self<pf::TableViewDataSource>());
    tableViewRecentSearches->setDelegate(self<pf::TableViewDelegate>());
    searchTextField->setDelegate(self<pf::TextFieldDelegate>());
    // Must be set before setupUIAdaptation, which does its first-time arrangement only while the
    // flag is true. viewDidAppear clears it.
    justCreated_ = true;
    setupUIAdaptation();
}

// Computes every frame from the view's bounds, top to bottom. The two panel offsets shift a panel
// as a whole and leave its size alone, so changing an offset and laying out again is enough to
// slide it.
void VLAdvSearchMainVC::viewDidLayoutSubviews() {
    const pf::Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    const double cancelWidth = 80;
    searchTextField->setFrame(pf::Rect(0, 0, std::max(0.0, width - cancelWidth), kAdvMainFieldHeight));
    cancelButton->setFrame(pf::Rect(width - cancelWidth, 0, cancelWidth, kAdvMainFieldHeight));
    const double segmentsTop = kAdvMainFieldHeight + tabsBarTopSpaceToSearchConstraint;
    segmentController->setFrame(pf::Rect(0, segmentsTop, width, kAdvMainSegmentsHeight));
    const double belowTop = segmentsTop + kAdvMainSegmentsHeight;
    searchEverywhereTextLabel->setFrame(pf::Rect(0, belowTop, width, kAdvMainLabelHeight));
    const double areaTop = belowTop + kAdvMainLabelHeight;
    // The max calls keep sizes from going negative in a very small view, for example a height of
    // 100 against an area starting at 114.
    const double areaHeight = std::max(0.0, bounds.size.height - areaTop);
    notFoundView->setFrame(pf::Rect(0, areaTop, width, areaHeight));
    noFilesFoundLabel->setFrame(pf::Rect(0, 0, width, kAdvMainLabelHeight));
    searchResultsContainerView->setFrame(
        pf::Rect(0, areaTop + topSpaceToToolbarSearchResultContainer, width, areaHeight));
    if (searchResultsController) searchResultsController->view()->setFrame(pf::Rect(0, 0, width, areaHeight));
    searchHistoryView->setFrame(pf::Rect(0, areaTop + topSpaceToTollbarsHistoryView, width, areaHeight));
    recentSearchLabel->setFrame(pf::Rect(0, 0, std::max(0.0, width - cancelWidth), kAdvMainLabelHeight));
    clearButton->setFrame(pf::Rect(width - cancelWidth, 0, cancelWidth, kAdvMainLabelHeight));
    tableViewRecentSearches->setFrame(
        pf::Rect(0, kAdvMainLabelHeight, width, std::max(0.0, areaHeight - kAdvMainLabelHeight)));
    activityIndicator->setFrame(pf::Rect(width / 2 - 10, areaTop + 40, 20, 20));
}

std::string VLAdvSearchMainVC::categoryTitle() const {
    return VLAdvSearchProxy::titleForSearchSubContentType(searchProxy ? searchProxy->categoryType : 0);
}

// Keeps the list in memory, the stored copy and the table in step; changing recents_ alone would
// leave the other two behind.
void VLAdvSearchMainVC::setRecentsDataSource(std::vector<std::string> recents) {
    recents_ = std::move(recents);
    VLAdvSearchProxy::storeRecentSearches(recents_);
    tableViewRecentSearches->reloadData();
}

void VLAdvSearchMainVC::setupUIAdaptation() {
    searchEverywhereTextLabel->setText(VLLocalizedString("Search everywhere"));
    noFilesFoundLabel->setText(VLLocalizedString("No files found"));
    segmentController->setEnabled(true);
    searchTextField->setEnabled(true);
    setButtonTitles();
    bool any = false;
    if (justCreated_) {
        // Results start out of sight because there is nothing to show yet. The history starts out
        // of sight only when it is empty.
        topSpaceToToolbarSearchResultContainer = kOffScreen;
        searchResultsContainerView->setAlpha(0);
        if (recents_.empty()) {
            topSpaceToTollbarsHistoryView = kOffScreen;
            searchHistoryView->setAlpha(0);
        }
        // Category 1 offers the everywhere search alone: its segment is selected, the bar is moved
        // away by kSegmentsBarHidden, and any keeps segment 0 from getting a title.
        if (searchProxy && searchProxy->categoryType == 1) {
            any = true;
            segmentController->setSelectedSegmentIndex(1);
            segmentController->setTitleForSegmentAtIndex(VLLocalizedString("Everywhere"), 1);
            tabsBarTopSpaceToSearchConstraint = kSegmentsBarHidden;
            searchEverywhereTextLabel->setHidden(true);
        } else {
            segmentController->setSelectedSegmentIndex(0);
        }
        view()->setNeedsLayout();
    }
    if (!any) segmentController->setTitleForSegmentAtIndex(categoryTitle(), 0);
    // The placeholder depends on the selected segment, which has only now been chosen, so the
    // titles are set after it.
    setButtonTitles();
}

void VLAdvSearchMainVC::setButtonTitles() {
    if (segmentController->selectedSegmentIndex() == 1)
        searchTextField->setPlaceholder(
            pf::format("%@ %@", VLLocalizedString("Search"), VLLocalizedString("Everywhere")));
    else
        searchTextField->setPlaceholder(pf::format(VLLocalizedString("Search %@"), categoryTitle()));
    recentSearchLabel->setText(VLLocalizedString("Recent searches"));
    clearButton->setTitle(VLLocalizedString("Clear"));
    cancelButton->setTitle(VLLocalizedString("Cancel"));
    segmentController->setTitleForSegmentAtIndex(VLLocalizedString("Everywhere"), 1);
}

void VLAdvSearchMainVC::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    const std::optional<std::string> last =
        pf::UserDefaults::standardUserDefaults()->stringForKey(kVLAdvSearchLastSearchStringKey);
    // A stored text is restored only if its length still allows a search. The colour is set by
    // hand, as no typing takes place here.
    if (last && isValidSearchText(*last)) {
        searchTextField->setText(*last);
        setHighlighted(true);
    }
    // Shows the cached sections for the selected segment or, without any, searches for the
    // restored text. With preventScreenRefresh set, the screen comes back as it was left.
    if (!searchProxy || !searchProxy->preventScreenRefresh)
        resultsFetchOrLoadForSelectedSegemntControlIndex(segmentController->selectedSegmentIndex());
}

void VLAdvSearchMainVC::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    // The keyboard is brought up by the first appearance only, not on each return to this screen.
    if (!justCreated_) return;
    justCreated_ = false;
    searchTextField->becomeFirstResponder();
}

// ---- Transitions

void VLAdvSearchMainVC::moveRecentsTableOffScreen(bool off, std::function<void()> completion) {
    // Finishes pending layout before the offset changes, so that the animation covers this move
    // alone.
    view()->layoutIfNeeded();
    topSpaceToTollbarsHistoryView = off ? kOffScreen : kOnScreen;
    auto root = view();
    auto history = searchHistoryView;
    pf::View::animateWithDuration(
        kTransition,
        [root, history, off] {
            history->setAlpha(off ? 0 : 1);
            // The new offset has no effect until viewDidLayoutSubviews reads it. Forcing that
            // layout inside the block is what turns the jump into a slide.
            root->setNeedsLayout();
            root->layoutIfNeeded();
        },
        [completion](bool) {
            // Callers may pass an empty function, and calling one would throw.
            if (completion) completion();
        });
}

// The counterpart of moveRecentsTableOffScreen for the results panel, with its own offset and the
// same order of steps.
void VLAdvSearchMainVC::moveSearchResultsOffScreen(bool off, std::function<void()> completion) {
    view()->layoutIfNeeded();
    topSpaceToToolbarSearchResultContainer = off ? kOffScreen : kOnScreen;
    auto root = view();
    auto results = searchResultsContainerView;
    pf::View::animateWithDuration(
        kTransition,
        [root, results, off] {
            results->setAlpha(off ? 0 : 1);
            root->setNeedsLayout();
            root->layoutIfNeeded();
        },
        [completion](bool) {
            if (completion) completion();
        });
}

void VLAdvSearchMainVC::hideRecentsWithCompletion(std::function<void()> completion) {
    moveRecentsTableOffScreen(true, std::move(completion));
}

void VLAdvSearchMainVC::hideSearchResultsWithCompletion(std::function<void()> completion) {
    moveSearchResultsOffScreen(true, std::move(completion));
}

void VLAdvSearchMainVC::showRecents() {
    std::weak_ptr<VLAdvSearchMainVC> weak = self<VLAdvSearchMainVC>();
    // The results leave first and the recents enter only when that animation has ended, so the two
    // panels do not cross. showSearchResults does the reverse.
    hideSearchResultsWithCompletion([weak] {
        if (auto s = weak.lock()) s->moveRecentsTableOffScreen(false, {});
    });
}

void VLAdvSearchMainVC::showSearchResults() {
    std::weak_ptr<VLAdvSearchMainVC> weak = self<VLAdvSearchMainVC>();
    hideRecentsWithCompletion([weak] {
        if (auto s = weak.lock()) s->moveSearchResultsOffScreen(false, {});
    });
}

// ---- Searching

bool VLAdvSearchMainVC::isValidSearchText(const std::string& text) {
    const std::size_t length = pf::utf16Length(text);
    return length >= kShortestText && length <= kLongestText;
}

void VLAdvSearchMainVC::setHighlighted(bool valid) {
    searchTextField->setTextColor(valid ? advMainHighlightColor() : pf::Color::lightGrayColor());
}

void VLAdvSearchMainVC::performSearchForText(const std::string& text) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Stored before any answer arrives, so the text is restored by viewWillAppear even if the
    // search finds nothing.
    defaults->setObject(pf::Value(text), kVLAdvSearchLastSearchStringKey);
    defaults->synchronize();
    std::weak_ptr<VLAdvSearchMainVC> weak = self<VLAdvSearchMainVC>();
    // The request waits until the old results have slid out, then runs as a main queue operation.
    // The screen is looked up again there and nothing is sent if it or the proxy is gone.
    hideSearchResultsWithCompletion([weak, text] {
        pf::OperationQueue::mainQueue()->addOperationWithBlock([weak, text] {
            auto s = weak.lock();
            if (!s || !s->searchProxy) return;
            // Field and switch stay locked until searchAnswered unlocks them, so text and segment
            // cannot change under a running request. A path that skips searchAnswered would leave
            // them locked.
            s->segmentController->setEnabled(false);
            s->searchTextField->setEnabled(false);
            std::vector<std::string> recents = s->recents_;
            // Moves a repeated text to the front instead of listing it twice: searching a in [b,
            // a, c] gives [a, b, c].
            recents.erase(std::remove(recents.begin(), recents.end(), text), recents.end());
            recents.insert(recents.begin(), text);
            // At most ten entries are kept: an eleventh text put in front pushes out the one at
            // the end.
            if (recents.size() >= 11) recents.resize(10);
            s->recents_ = recents;
            VLAdvSearchProxy::storeRecentSearches(recents);
            s->tableViewRecentSearches->reloadSections({0}, pf::TableViewRowAnimation::Fade);
            s->searchTextField->resignFirstResponder();
            s->notFoundView->setAlpha(0);
            s->activityIndicator->startAnimating();
            s->hideRecentsWithCompletion({});
            const VLAdvSearchProxyPtr proxy = s->searchProxy;
            proxy->everywhereSearch = s->segmentController->selectedSegmentIndex() == 1;
            if (auto delegate = VLAppDelegateProvider::current())
                if (const auto& tracker = delegate->googleDataFormatTracker())
                    tracker->sendEvent(
                        "Activity", "Operation Type: Advanced Search performed",
                        std::string(proxy->everywhereSearch ? "AdvancedSearchEverywhere - " : "AdvancedSearch - ") +
                            s->categoryTitle(),
                        std::nullopt);
            // Copied now so that the answer goes into the cache of the segment it was asked for,
            // whatever the proxy says by then.
            const bool everywhere = proxy->everywhereSearch;
            VLAdvSearchZRVDatafetcher::searchForString(
                text, proxy->zrvDeviceBaseURL, everywhere, proxy->categoryType, proxy->currentPath,
                [weak, text, everywhere](const std::optional<VLAdvSearchSections>& sections) {
                    // searchAnswered touches views and the proxy, so the answer is passed to the
                    // main queue first.
                    pf::OperationQueue::mainQueue()->addOperationWithBlock([weak, text, everywhere, sections] {
                        if (auto screen = weak.lock()) screen->searchAnswered(text, everywhere, sections, true);
                    });
                });
        });
    });
}

// Takes the answers of both performSearchForText and refreshSearchData and must run on the main
// queue with searchProxy set. An answer without sections, or with an empty list, leads to the
// not-found view.
void VLAdvSearchMainVC::searchAnswered(const std::string& text, bool everywhere,
                                       const std::optional<VLAdvSearchSections>& sections, bool showResults) {
    segmentController->setEnabled(true);
    searchTextField->setEnabled(true);
    activityIndicator->stopAnimating();
    if (everywhere)
        searchProxy->cachedSearchResultsEverywhere = sections;
    else
        searchProxy->cachedSearchResults = sections;
    if (sections && !sections->empty()) {
        if (searchResultsController) searchResultsController->setSearchResultsItems(*sections);
        searchProxy->searchText = text;
        if (searchResultsController) searchResultsController->refreshUI();
        // After performSearchForText the panel is off screen and has to be brought back. A refresh
        // passes false, as it only renews the contents in place.
        if (showResults) showSearchResults();
    } else {
        showNotFound();
    }
}

void VLAdvSearchMainVC::showNotFound() {
    auto notFound = notFoundView;
    pf::View::animateWithDuration(kTransition, [notFound] { notFound->setAlpha(1); });
}

// Selects the search scope and then takes one of three ways: show the cached sections, search for
// the text in the field, or, if that text cannot be searched, put the cursor in the field.
void VLAdvSearchMainVC::resultsFetchOrLoadForSelectedSegemntControlIndex(long index) {
    if (!searchProxy) return;
    searchProxy->everywhereSearch = index != 0;
    searchEverywhereTextLabel->setHidden(searchProxy->everywhereSearch);
    notFoundView->setAlpha(0);
    bool cached = false;
    const std::optional<VLAdvSearchSections>& cache =
        searchProxy->everywhereSearch ? searchProxy->cachedSearchResultsEverywhere : searchProxy->cachedSearchResults;
    if (cache) {
        if (searchResultsController) searchResultsController->setSearchResultsItems(*cache);
        cached = true;
    }
    // The flag voids the category cache once. If everywhere is selected it stays set and takes
    // effect when the category is next asked for.
    if (searchProxy->needsToClearCategoryCachedResults && !searchProxy->everywhereSearch) {
        searchProxy->needsToClearCategoryCachedResults = false;
        searchProxy->cachedSearchResults.reset();
        cached = false;
    }
    if (!cached) {
        if (isValidSearchText(searchTextField->text()))
            performSearchForText(searchTextField->text());
        else
            searchTextField->becomeFirstResponder();
        return;
    }
    searchTextField->resignFirstResponder();
    if (searchResultsController) searchResultsController->refreshUI();
    std::weak_ptr<VLAdvSearchMainVC> weak = self<VLAdvSearchMainVC>();
    // Slides the panel out and in again even when results are already showing. showSearchResults
    // also moves the recents away before the results enter.
    hideSearchResultsWithCompletion([weak] {
        if (auto s = weak.lock()) s->showSearchResults();
    });
}

void VLAdvSearchMainVC::searchOrShowCachedForText(const std::string& text) {
    if (!searchProxy) return;
    const bool everywhere = segmentController->selectedSegmentIndex() == 1;
    // Handled before the text comparison, because even an unchanged text needs a new request once
    // the category cache has been voided.
    if (searchProxy->needsToClearCategoryCachedResults && !everywhere) {
        searchProxy->needsToClearCategoryCachedResults = false;
        searchProxy->cachedSearchResults.reset();
        performSearchForText(text);
    } else if (searchProxy->searchText && *searchProxy->searchText == text) {
        resultsFetchOrLoadForSelectedSegemntControlIndex(segmentController->selectedSegmentIndex());
    } else {
        // Both caches go, not just the selected one, since a new text makes the answers for either
        // segment out of date.
        searchProxy->cachedSearchResults.reset();
        searchProxy->cachedSearchResultsEverywhere.reset();
        performSearchForText(text);
    }
}

void VLAdvSearchMainVC::refreshSearchData() {
    if (!searchProxy) return;
    // Read here: the second request starts on the session's queue, away from the model.
    const std::string text = searchTextField->text();
    const bool everywhere = searchProxy->everywhereSearch;
    const std::string base = searchProxy->zrvDeviceBaseURL;
    const long long category = searchProxy->categoryType;
    const std::optional<std::string> path = searchProxy->currentPath;
    std::weak_ptr<VLAdvSearchMainVC> weak = self<VLAdvSearchMainVC>();
    // The media server is asked something else first; its answer is not read.
    VLAdvSearchZRVDatafetcher::searchForString(
        kAdvMainWarmUpText, base, everywhere, category, path,
        [weak, text, everywhere, base, category, path](const std::optional<VLAdvSearchSections>&) {
            // Starts whatever the first request answered, including no sections at all. It uses
            // the copies taken above, so an edit made in the meantime does not alter what is
            // asked.
            VLAdvSearchZRVDatafetcher::searchForString(
                text, base, everywhere, category, path,
                [weak, text, everywhere](const std::optional<VLAdvSearchSections>& sections) {
                    pf::OperationQueue::mainQueue()->addOperationWithBlock([weak, text, everywhere, sections] {
                        if (auto screen = weak.lock()) screen->searchAnswered(text, everywhere, sections, false);
                    });
                });
        });
}

// ---- Actions

void VLAdvSearchMainVC::cancelAction() {
    searchTextField->resignFirstResponder();
    dismissViewControllerAnimated(true);
}

void VLAdvSearchMainVC::clearRecentsAction() {
    // The text, the remembered search text and both caches go along with the list, so no earlier
    // search can be shown from the cache afterwards.
    recents_.clear();
    searchTextField->setText("");
    if (searchProxy) {
        searchProxy->searchText.reset();
        searchProxy->cachedSearchResults.reset();
        searchProxy->cachedSearchResultsEverywhere.reset();
    }
    VLAdvSearchProxy::storeRecentSearches(std::nullopt);
    hideRecentsWithCompletion({});
    // The row count comes from recents_, so the table has to reload once the list is emptied.
    tableViewRecentSearches->reloadData();
}

void VLAdvSearchMainVC::segmentContentSwitchAction() {
    const long index = segmentController->selectedSegmentIndex();
    searchTextField->setPlaceholder(pf::format("%@ %@", VLLocalizedString("Search"),
                                               index == 1 ? VLLocalizedString("Everywhere") : categoryTitle()));
    // Switching segments does not always send a request: a segment that has cached sections shows
    // them straight away.
    resultsFetchOrLoadForSelectedSegemntControlIndex(index);
}

void VLAdvSearchMainVC::didDeleteItems() {
    refreshSearchData();
}

// ---- The text field

bool VLAdvSearchMainVC::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                                      const std::string& replacementString) {
    // The text as it will be, to colour it by whether it can be searched.
    std::string text = textField ? textField->text() : std::string();
    // The range counts UTF-16 units while the string is indexed in bytes. In "é1" the digit is at
    // unit 1 but at byte 2, because é takes two bytes in UTF-8.
    const std::size_t start = pf::byteOffsetOfUTF16Index(text, range.location);
    const std::size_t end = pf::byteOffsetOfUTF16Index(text, range.location + range.length);
    // A range that does not fit leaves the copy unedited, and the colour then follows the present
    // text. Only the copy is changed; returning true lets the field make the edit itself.
    if (start <= end && end <= text.size()) text.replace(start, end - start, replacementString);
    setHighlighted(isValidSearchText(text));
    return true;
}

void VLAdvSearchMainVC::textFieldDidBeginEditing(const std::shared_ptr<pf::TextField>& textField) {
    // Starting from an empty field means a new search, so sections found for an earlier text are
    // dropped.
    if (searchProxy && textField && textField->text().empty()) {
        searchProxy->cachedSearchResults.reset();
        searchProxy->cachedSearchResultsEverywhere.reset();
    }
    if (!recents_.empty()) showRecents();
}

bool VLAdvSearchMainVC::textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) {
    // A text that is too short or too long starts no search and leaves the keyboard up.
    if (!textField || !isValidSearchText(textField->text())) return false;
    searchOrShowCachedForText(textField->text());
    return true;
}

// ---- The recents table

long VLAdvSearchMainVC::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(recents_.size());
}

std::shared_ptr<pf::TableViewCell> VLAdvSearchMainVC::cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                                            const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLAdvRecentSearchesCell>(
        table->dequeueReusableCellWithIdentifier(kVLAdvRecentSearchesCellIdentifier, indexPath));
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    // The row is checked because the list can change between a reload and this call. A negative
    // row becomes a huge unsigned number and fails the same test.
    if (cell && row < recents_.size()) cell->titleLabel->setText(recents_[row]);
    return cell;
}

void VLAdvSearchMainVC::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& indexPath) {
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (row >= recents_.size()) return;
    // Taken by copy, because the search that follows reorders recents_ and a reference into it
    // could end up on another text.
    const std::string text = recents_[row];
    searchTextField->setText(text);
    setHighlighted(true);
    searchOrShowCachedForText(text);
}

// Dragging the list puts the keyboard away, which uncovers the rows behind it.
void VLAdvSearchMainVC::scrollViewWillBeginDragging(const std::shared_ptr<pf::ScrollView>&) {
    searchTextField->resignFirstResponder();
}
