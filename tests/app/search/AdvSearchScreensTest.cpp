// The search screens against the simulated device: the search screen's
// valid texts, scopes and caches, the summary's headers, and the details
// list's pages, prefetch, enable rules and deletes. Transitions run on the
// manual clock; requests are read from the device's record.

#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/search/VLAdvSearchDetailsDelegate.h"
#include "app/search/VLAdvSearchMainVC.h"
#include "app/search/VLAdvSearchPlayerNeighbours.h"
#include "app/search/VLAdvSearchResultsCell.h"
#include "app/search/VLAdvSearchResultsDetails.h"
#include "app/search/VLAdvSearchResultsHeaderCell.h"
#include "app/search/VLAdvSearchResultsVC.h"
#include "app/search/VLAdvancedSearchStoryboard.h"
#include "app/search/VLNotRotatingNavigationController.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"

namespace {

using pf::UITestDriver;

/// Plays nothing: the screens' own behaviour is what these tests look at.
struct AdvScreensQuietNeighbours : VLAdvSearchPlayerAppNeighbours {
    // The actions do nothing, so a tap on a hit or on the edit bar ends here and starts no player,
    // download or delete that would change what the screens show.
    void presentPictureItem(const std::shared_ptr<VLPlayDispatcher>&, const std::shared_ptr<VLBaseItem>&,
                            bool) override {}
    void playMusicSongItems(const std::shared_ptr<VLPlayDispatcher>&, const Items&) override {}
    void playSelectedItems(const std::shared_ptr<VLPlayDispatcher>&, unsigned long, unsigned long) override {}
    void updateCurrentItemIndex(long) override {}
    void downloadSelectedItems(const std::shared_ptr<VLOperationPerformer>&,
                               const std::shared_ptr<pf::View>&) override {}
    void deleteSelectedItems(const std::shared_ptr<VLOperationPerformer>&) override {}
    void fetchAndCacheDocumentDictionary(const pf::Dictionary&) override {}
    void incViewCountOfItem(const pf::Dictionary&) override {}
    void cancelCacheOperations() override {}
    // The questions get fixed answers as well: no downloads, nothing to share from them, and no
    // casting.
    bool hasDownloads() override { return false; }
    pf::Array downloadsAsActivityItems() override { return {}; }
    bool isCasting() override { return false; }
};

// Stands in for the screen behind the details list and counts how often it is told about deletes.
struct AdvScreensDeletes : VLAdvSearchDetailsDelegate {
    int calls = 0;
    void didDeleteItems() override { ++calls; }
};

class AdvSearchScreensTest : public filterstest::FiltersDeviceTest {
protected:
    explicit AdvSearchScreensTest(std::vector<std::string> generate = {}) : FiltersDeviceTest(std::move(generate)) {}
    // The stored searches go first, because a search screen reads them when it opens. The app
    // delegate and the quiet neighbours are in place before any view controller is shown.
    void SetUp() override {
        FiltersDeviceTest::SetUp();
        forgetSearches();
        appDelegate = std::make_shared<VLPelloranAppDelegate>(VLCreateObjectModel);
        VLAppDelegateProvider::setCurrent(appDelegate);
        VLAdvSearchPlayerNeighboursProvider::setCurrent(std::make_shared<AdvScreensQuietNeighbours>());
        // A bare root controller; the tests present their navigation controllers from it.
        presenter = pf::ViewController::create();
        UITestDriver::showRoot(presenter);
    }
    // Lets go of the screens before the providers change under them. The neighbours are held by a
    // global provider, so the ordinary ones are put back for whatever test runs next.
    void TearDown() override {
        forgetSearches();
        nav.reset();
        presenter.reset();
        VLAdvSearchPlayerNeighboursProvider::setCurrent(std::make_shared<VLAdvSearchPlayerAppNeighbours>());
        VLAppDelegateProvider::setCurrent(nullptr);
        FiltersDeviceTest::TearDown();
    }

    /// The standard defaults outlive a test's home: what the search stores there goes with it.
    static void forgetSearches() {
        auto defaults = pf::UserDefaults::standardUserDefaults();
        defaults->removeObjectForKey(kVLAdvSearchLastSearchStringKey);
        defaults->removeObjectForKey(kVLAdvSearchRecentSearchesKey);
    }

    /// Lets transitions and answers run until `done` holds (or the bound passes).
    bool settle(const std::function<bool()>& done) {
        // Two clocks are in play: transitions need the manual one, the device's answers need real
        // time. 400 rounds of at most 0.05 s make a bound of about 20 real seconds.
        for (int i = 0; i < 400; ++i) {
            // The step is just over the 0.3 s of a transition, and it comes before the first
            // check: right after a new search the old results are still on screen, and a condition
            // asked too early could pass on them.
            UITestDriver::advance(0.31);
            if (done()) return true;
            filterstest::waitOnMain(done, 0.05);
            if (done()) return true;
        }
        return done();
    }

    /// Runs the transitions a search would start after; whatever starts
    /// then (a spinner, a disabled field) shows on the screen at once.
    static void settleQuietly() {
        // Used where nothing should happen, so there is no condition to wait for. Four steps move
        // the clock by 1.24 s, enough for several transitions in a row.
        for (int i = 0; i < 4; ++i) {
            UITestDriver::advance(0.31);
            UITestDriver::runUntilIdle();
        }
    }

    std::vector<pftest::SimDeviceRequest> searches() { return requestsTo("advancedSearch.psp"); }

    static std::string param(const pftest::SimDeviceRequest& r, const char* name) {
        const pftest::SimDeviceParam* p = r.param(name);
        return p ? p->value : "(absent)";
    }

    // Declared first and so destroyed last, after the controllers and the app delegate below it.
    filterstest::UIScope ui;
    std::shared_ptr<VLPelloranAppDelegate> appDelegate;
    std::shared_ptr<pf::ViewController> presenter;
    std::shared_ptr<pf::NavigationController> nav;
};

// ---- The search screen

class AdvSearchMainScreenTest : public AdvSearchScreensTest {
protected:
    /// The search opened as a browse screen opens it.
    std::shared_ptr<VLAdvSearchMainVC> open(const VLAdvSearchProxyPtr& proxy) {
        auto screen = VLAdvSearchProxy::advancedSearchRootViewController();
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        // The proxy is set before the screen is presented, since the chosen segment and the
        // placeholder already follow its category when the screen appears.
        screen->searchProxy = proxy;
        auto container = VLAdvSearchProxy::advancedSearchNavigationController();
        EXPECT_TRUE(container);
        container->setViewControllers({screen});
        nav = container;
        presenter->presentViewController(container, true);
        // Carries the animated presentation to its end, so that tests start from a resting screen.
        UITestDriver::advance(1);
        return screen;
    }

    /// Types a text as it stands and presses return; whether it was taken.
    static bool search(const std::shared_ptr<VLAdvSearchMainVC>& screen, const std::string& text) {
        screen->searchTextField->setText(text);
        // The result is the screen's own verdict on the text: false means that it was refused and
        // no search will follow.
        return screen->textFieldShouldReturn(screen->searchTextField);
    }

    bool answered(const std::shared_ptr<VLAdvSearchMainVC>& screen) {
        // A search is over when the field takes input again, the spinner has stopped and either
        // the results or the "not found" view is fully opaque. One sign alone is not enough, as
        // old results can still be visible while a new search is about to start.
        return settle([&] {
            return screen->searchTextField->isEnabled() && !screen->activityIndicator->isAnimating() &&
                   (screen->searchResultsContainerView->alpha() == 1 || screen->notFoundView->alpha() == 1);
        });
    }

    VLAdvSearchProxyPtr proxyFor(long long category, std::optional<std::string> path = std::nullopt) {
        return VLAdvSearchProxy::initWithFilterType(category, device.baseURL(), std::move(path));
    }
};

}  // namespace

// Tries both sides of each limit: 1 and 256 characters are refused, 2 and 255 are searched.
TEST_F(AdvSearchMainScreenTest, OnlyTextsOfTwoTo255CharactersAreSearched) {
    auto screen = open(proxyFor(2));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->segmentController->selectedSegmentIndex(), 0);
    EXPECT_EQ(screen->searchTextField->placeholder(), "Search Videos");
    device.clearRequests();
    EXPECT_FALSE(search(screen, "a"));
    EXPECT_FALSE(search(screen, std::string(256, 'a')));
    // Gives a refused text the time in which a search would have started; without it the empty
    // record would prove nothing.
    settleQuietly();
    EXPECT_TRUE(searches().empty());
    EXPECT_TRUE(search(screen, std::string(255, 'a')));
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(screen->notFoundView->alpha(), 1) << "\"No files found\"";
    EXPECT_EQ(screen->noFilesFoundLabel->text(), "No files found");
    EXPECT_TRUE(search(screen, "Al"));
    ASSERT_TRUE(answered(screen));
    ASSERT_EQ(searches().size(), 2u);
    EXPECT_EQ(param(searches()[1], "text"), "Al");
    EXPECT_EQ(param(searches()[1], "searchType"), "2");
    EXPECT_EQ(screen->searchResultsContainerView->alpha(), 1);
    EXPECT_EQ(screen->searchProxy->searchText, "Al");
    // Newest first. A text without hits is remembered like any other, while the two refused ones
    // left no trace.
    EXPECT_EQ(screen->recentsDataSource(), (std::vector<std::string>{"Al", std::string(255, 'a')}));
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->stringForKey(kVLAdvSearchLastSearchStringKey), "Al");
}

TEST_F(AdvSearchMainScreenTest, TheTransitionsTakeTheirTimeOnTheClock) {
    auto screen = open(proxyFor(2));
    ASSERT_TRUE(screen);
    // The first search puts results on the screen, so that the second one has something to move
    // away before it starts.
    ASSERT_TRUE(search(screen, "Al"));
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(screen->topSpaceToToolbarSearchResultContainer, VLAdvSearchMainVC::kOnScreen);
    device.clearRequests();
    ASSERT_TRUE(search(screen, "Bi"));
    UITestDriver::advance(0.2);
    UITestDriver::runUntilIdle();
    EXPECT_FALSE(screen->activityIndicator->isAnimating()) << "the search waits for the results to move away (0.3 s)";
    EXPECT_TRUE(screen->searchTextField->isEnabled());
    // 0.2 + 0.11 makes 0.31 s, just past the transition of 0.3 s.
    UITestDriver::advance(0.11);
    UITestDriver::runUntilIdle();
    // Either sign will do: a quick answer may have stopped the spinner already, but then the
    // request is on the record.
    EXPECT_TRUE(screen->activityIndicator->isAnimating() || !searches().empty()) << "the search has started";
    ASSERT_TRUE(answered(screen));
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(param(searches()[0], "text"), "Bi");
    EXPECT_EQ(screen->topSpaceToToolbarSearchResultContainer, VLAdvSearchMainVC::kOnScreen);
    EXPECT_EQ(screen->topSpaceToTollbarsHistoryView, VLAdvSearchMainVC::kOffScreen);
}

TEST_F(AdvSearchMainScreenTest, CachedScopesSendNothingAndACategoryChangeSearchesAgain) {
    auto proxy = proxyFor(2);
    auto screen = open(proxy);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(search(screen, "Al"));
    ASSERT_TRUE(answered(screen));
    // The test picks the segment and then calls its action itself, as a tap would. Segment 0 is
    // the category and segment 1 is everywhere.
    screen->segmentController->setSelectedSegmentIndex(1);
    screen->segmentContentSwitchAction();
    ASSERT_TRUE(answered(screen));
    ASSERT_EQ(searches().size(), 2u);
    EXPECT_EQ(param(searches()[1], "everywhere"), "true");
    EXPECT_TRUE(proxy->cachedSearchResults && proxy->cachedSearchResultsEverywhere);
    // Goes back and forth with the same text. Each scope has its own cache, so three switches must
    // add nothing to the two requests.
    for (long index : {0L, 1L, 0L}) {
        screen->segmentController->setSelectedSegmentIndex(index);
        screen->segmentContentSwitchAction();
        settleQuietly();
    }
    EXPECT_EQ(searches().size(), 2u) << "both scopes come from the caches";

    // A hit was opened: coming back shows the same results.
    proxy->preventScreenRefresh = true;
    screen->viewWillAppear(false);
    settleQuietly();
    EXPECT_EQ(searches().size(), 2u);

    // The browse screen opens the search again from another category.
    proxy->updateWithFilterType(4, device.baseURL(), std::nullopt);
    screen->segmentController->setSelectedSegmentIndex(0);
    // The text is the one just searched, but the cached results belong to category 2, so category
    // 4 has to ask the device.
    ASSERT_TRUE(search(screen, "Al"));
    ASSERT_TRUE(answered(screen));
    ASSERT_EQ(searches().size(), 3u);
    EXPECT_EQ(param(searches()[2], "searchType"), "4");
    // The files category: its folder may have changed, so it searches again too.
    proxy->updateWithFilterType(6, device.baseURL(), std::string("/static/Data/Videos"));
    ASSERT_TRUE(search(screen, "Al"));
    ASSERT_TRUE(answered(screen));
    ASSERT_EQ(searches().size(), 4u);
    EXPECT_EQ(param(searches()[3], "url"), "/static/Data/Videos");
    // Neither the text nor the proxy has changed since the last answer, so even the files category
    // is now served from its cache.
    ASSERT_TRUE(search(screen, "Al"));
    settleQuietly();
    EXPECT_EQ(searches().size(), 4u) << "the same text again: the cache";
}

TEST_F(AdvSearchMainScreenTest, ClearForgetsTheRecentsTheTextAndBothCaches) {
    // Stored before the screen opens, as the screen takes its list of recent searches from the
    // defaults.
    VLAdvSearchProxy::storeRecentSearches(std::vector<std::string>{"old"});
    auto proxy = proxyFor(2);
    auto screen = open(proxy);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->recentsDataSource(), (std::vector<std::string>{"old"}));
    ASSERT_TRUE(search(screen, "Al"));
    ASSERT_TRUE(answered(screen));
    screen->clearRecentsAction();
    EXPECT_TRUE(screen->recentsDataSource().empty());
    EXPECT_TRUE(screen->searchTextField->text().empty());
    EXPECT_FALSE(proxy->searchText);
    EXPECT_FALSE(proxy->cachedSearchResults);
    // The key itself is gone, not just set to an empty list.
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->objectForKey(kVLAdvSearchRecentSearchesKey).isNone());
}

TEST_F(AdvSearchMainScreenTest, TypingColoursTheTextAndARecentSearchRunsAgain) {
    VLAdvSearchProxy::storeRecentSearches(std::vector<std::string>{"Bi", "Al"});
    auto screen = open(proxyFor(2));
    ASSERT_TRUE(screen);
    auto field = screen->searchTextField;
    const auto highlight = pf::Color::colorWithRed(0, 161.0 / 255.0, 221.0 / 255.0, 1);
    field->setText("A");
    // Inserting 300 letters after "A" makes 301 characters. The change is allowed all the same,
    // and only the grey colour says that the text cannot be searched.
    EXPECT_TRUE(screen->shouldChangeCharactersInRange(field, pf::Range(1, 0), std::string(300, 'l')))
        << "every change is taken";
    EXPECT_TRUE(field->textColor()->isEqual(*pf::Color::lightGrayColor()));
    // The call only judges a change and does not write it, so the field still holds "A". One more
    // letter makes "Al", which is long enough, and the colour turns to the highlight.
    EXPECT_TRUE(screen->shouldChangeCharactersInRange(field, pf::Range(1, 0), "l"));
    EXPECT_TRUE(field->textColor()->isEqual(*highlight));
    field->setText("");
    screen->textFieldDidBeginEditing(field);
    ASSERT_TRUE(settle([&] { return screen->topSpaceToTollbarsHistoryView == VLAdvSearchMainVC::kOnScreen; }))
        << "editing with recents shows them";
    device.clearRequests();
    // Row 1 is "Al", the second of the two stored texts. Choosing it fills the field and searches
    // without the return key.
    screen->didSelectRowAtIndexPath(screen->tableViewRecentSearches, pf::IndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(field->text(), "Al");
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(param(searches()[0], "text"), "Al");
    EXPECT_EQ(screen->recentsDataSource(), (std::vector<std::string>{"Al", "Bi"})) << "one entry, at the front";
}

// Category 1 has no scope of its own to choose, so the screen selects the Everywhere segment and
// hides the bar that would switch it.
TEST_F(AdvSearchMainScreenTest, FromAnAnyListTheSearchIsEverywhereWithoutTheSegments) {
    auto screen = open(proxyFor(1));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->segmentController->selectedSegmentIndex(), 1);
    EXPECT_EQ(screen->tabsBarTopSpaceToSearchConstraint, VLAdvSearchMainVC::kSegmentsBarHidden);
    EXPECT_TRUE(screen->searchEverywhereTextLabel->isHidden());
    EXPECT_EQ(screen->searchTextField->placeholder(), "Search Everywhere");
    ASSERT_TRUE(search(screen, "Al"));
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(param(searches().back(), "everywhere"), "true");
}

TEST_F(AdvSearchMainScreenTest, AfterADeleteTheSummarySearchesAgainAfterAWarmUp) {
    auto screen = open(proxyFor(2));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(search(screen, "Al"));
    ASSERT_TRUE(answered(screen));
    device.clearRequests();
    // A delete makes the cached hits out of date, so the same text goes to the device again in
    // spite of the cache. A search for "random" goes out first, and the order of the two matters.
    screen->didDeleteItems();
    ASSERT_TRUE(settle([&] { return searches().size() >= 2; }));
    EXPECT_EQ(param(searches()[0], "text"), "random");
    EXPECT_EQ(param(searches()[1], "text"), "Al");
}

TEST_F(AdvSearchMainScreenTest, TheContainerStaysUprightOnAPhone) {
    auto container = VLAdvSearchProxy::advancedSearchNavigationController();
    ASSERT_TRUE(container);
    // This local hides the fixture's simulated device: from here on the name means the device the
    // app runs on.
    auto device = pf::Device::currentDevice();
    const pf::UserInterfaceIdiom was = device->userInterfaceIdiom();
    // An unspecified idiom is treated like a phone; only the pad rotates.
    for (auto [idiom, mask, rotates] : {std::tuple{pf::UserInterfaceIdiom::Phone, 2ul, false},
                                        {pf::UserInterfaceIdiom::Unspecified, 2ul, false},
                                        {pf::UserInterfaceIdiom::Pad, 24ul, true}}) {
        device->setUserInterfaceIdiom(idiom);
        EXPECT_EQ(container->supportedInterfaceOrientations(), mask);
        EXPECT_EQ(container->shouldAutorotate(), rotates);
    }
    // The current device is shared by the whole process, so its idiom is put back for later tests.
    device->setUserInterfaceIdiom(was);
}

// ---- The summary and the details

namespace {

// Builds a section as a summary would bring it. The total and the number of hits are separate, so
// 400 with 5 hits stands for a long list of which only the start is known. Each hit has its own
// url.
pf::Dictionary advScreensSection(long long type, long long count, int hits) {
    pf::Array items;
    for (int i = 0; i < hits; ++i)
        items.push_back(pf::Value(pf::Dictionary{{"type", "VIDEO"},
                                                 {"title", "Hit " + std::to_string(i)},
                                                 {"url", "/static/Data/Videos/h" + std::to_string(i) + ".mp4"}}));
    return pf::Dictionary{{"type", type}, {"count", count}, {"items", pf::Value(items)}};
}

class AdvSearchDetailsTest : public AdvSearchScreensTest {
protected:
    // 400 videos give the details list several pages of 180 to fetch.
    AdvSearchDetailsTest() : AdvSearchScreensTest({"videos=400,documents=20,songs=20"}) {}

    std::shared_ptr<VLAdvSearchResultsDetails> openDetails(long long type, long long count,
                                                           VLAdvSearchPlayerController::Hits hits) {
        proxy = VLAdvSearchProxy::initWithFilterType(2, device.baseURL(), std::nullopt);
        proxy->searchText = "00";
        auto details = std::dynamic_pointer_cast<VLAdvSearchResultsDetails>(
            VLAdvancedSearchStoryboard()->instantiateViewControllerWithIdentifier(kVLAdvSearchDetailsSceneIdentifier));
        EXPECT_TRUE(details);
        if (!details) return nullptr;
        // All fields are filled before the push, because the first request is made as the list
        // opens and already depends on them: the total and the hits given decide its offset and
        // count.
        details->searchProxy = proxy;
        details->itemsCount = count;
        details->searchContentType = type;
        details->searchResultsItems = std::move(hits);
        details->delegate = deletes;
        // A plain controller lies under the list, so the list has something to pop back to when
        // its last hit is deleted.
        nav = pf::NavigationController::create(pf::ViewController::create());
        presenter->presentViewController(nav, false);
        nav->pushViewController(details, false);
        UITestDriver::runUntilIdle();
        // Returns only after the first page is in, so callers see the list as it stands after
        // loading, not just the hits they passed.
        EXPECT_TRUE(settle([&] { return !details->fetchInProgress; }));
        return details;
    }

    // Writes each search as "offset,count" in the order of arrival, so "5,180" is 180 hits after
    // the first 5.
    std::vector<std::string> pages() {
        std::vector<std::string> out;
        for (auto& r : searches()) out.push_back(param(r, "offset") + "," + param(r, "count"));
        return out;
    }

    // Takes the hits out of a section in the form the list expects. Each entry must be a
    // dictionary, as it is read without a check.
    static VLAdvSearchPlayerController::Hits hitsOf(const pf::Dictionary& section) {
        VLAdvSearchPlayerController::Hits out;
        for (const pf::Value& v : *section["items"].array()) out.push_back(*v.dictionary());
        return out;
    }

    void showRow(const std::shared_ptr<VLAdvSearchResultsDetails>& details, long row) {
        // Stands for the table bringing a row into view, which is what starts a prefetch. Settling
        // afterwards lets a page that was started arrive, so that the next row is judged by the
        // new length.
        details->willDisplayCell(details->tableView, nullptr, pf::IndexPath::indexPathForRow(row, 0));
        settle([&] { return !details->fetchInProgress; });
    }

    VLAdvSearchProxyPtr proxy;
    std::shared_ptr<AdvScreensDeletes> deletes = std::make_shared<AdvScreensDeletes>();
};

}  // namespace

// A total of 3 is asked from offset 0 although all three hits were passed in. The page replaces
// them, so the list holds 3 and not 6.
TEST_F(AdvSearchDetailsTest, AKindOfThreeHitsLoadsThemInOnePage) {
    auto details = openDetails(201, 3, hitsOf(advScreensSection(201, 3, 3)));
    ASSERT_TRUE(details);
    EXPECT_EQ(pages(), (std::vector<std::string>{"0,3"}));
    EXPECT_EQ(details->searchResultsItems.size(), 3u);
    EXPECT_TRUE(details->fetchComplete);
    EXPECT_EQ(details->tableFooterLabel->text(), "All");
    EXPECT_EQ(details->screenTitleLabel->text(), "\"00\" in Videos (3)");
}

TEST_F(AdvSearchDetailsTest, FourHundredHitsComeInPagesAsRowsComeIntoView) {
    const pf::Dictionary summary = advScreensSection(201, 400, 5);
    auto details = openDetails(201, 400, hitsOf(summary));
    ASSERT_TRUE(details);
    EXPECT_EQ(pages(), (std::vector<std::string>{"5,180"})) << "the summary's 5 are the first page";
    // 5 kept from the summary and 180 fetched.
    EXPECT_EQ(details->searchResultsItems.size(), 185u);
    // The title is one the test made up, which shows that the summary's hits were kept and not
    // fetched again.
    EXPECT_EQ(details->searchResultsItems[0]["title"].stringValue(), "Hit 0");
    // The next page starts 60 rows before the end of what is loaded: 185 - 60 = 125, so row 124 is
    // still too early.
    showRow(details, 124);
    EXPECT_EQ(pages().size(), 1u);
    showRow(details, 125);
    EXPECT_EQ(pages(), (std::vector<std::string>{"5,180", "185,180"}));
    showRow(details, 304);
    EXPECT_EQ(pages().size(), 2u);
    // With 365 loaded the mark moves to 305. Only 35 hits are left by then, so the request asks
    // for 35 and not for a full page.
    showRow(details, 305);
    EXPECT_EQ(pages(), (std::vector<std::string>{"5,180", "185,180", "365,35"}));
    EXPECT_TRUE(details->fetchComplete);
    EXPECT_EQ(details->searchResultsItems.size(), 400u);
    // Row 340 would be the next mark, 400 - 60, but a complete list no longer looks at it.
    showRow(details, 340);
    EXPECT_EQ(pages().size(), 3u) << "complete: no more prefetch";
    // Coming back (from a player) asks the page at the current index: nothing is left.
    details->viewWillAppear(false);
    settle([&] { return !details->fetchInProgress; });
    EXPECT_EQ(pages().back(), "400,0");
    EXPECT_EQ(details->searchResultsItems.size(), 400u);
}

// Sets the counters by hand, without a view or a device. With pages of 180 the mark lies 60 rows
// before the end, so 5 loaded rows would put it at -55 and there is none; with 60 it is row 0.
// With pages of 5 and 3 rows loaded it is row 2.
TEST(AdvSearchDetailsRulesTest, ThePrefetchRowIsNeverBelowZero) {
    auto details = std::make_shared<VLAdvSearchResultsDetails>();
    details->pageItemsCount = 180;
    details->fetchedItems = 5;
    EXPECT_FALSE(details->prefetchRow());
    details->fetchedItems = 60;
    EXPECT_EQ(details->prefetchRow(), 0);
    details->pageItemsCount = 5;
    details->fetchedItems = 3;
    EXPECT_EQ(details->prefetchRow(), 2);
    details->totalItemsCount = 2;  // deletes made the total smaller than what is loaded
    // With 3 loaded and a total of 2 the rest would be below zero, so a full page is asked. Once
    // the total equals what is loaded, the rest is 0.
    EXPECT_EQ(details->rangeForNextPage(180), pf::Range(3, 180));
    details->totalItemsCount = 3;
    EXPECT_EQ(details->rangeForNextPage(180), pf::Range(3, 0));
}

TEST_F(AdvSearchDetailsTest, TheEditBarEnablesByKindAndCount) {
    // Nothing is enabled without a selection, and sharing needs exactly one hit. Kind 501 plays
    // one hit at a time, while 401 also plays two; download and delete take any selection listed
    // here.
    const struct {
        long long type;
        unsigned long count;
        bool play, download, share, remove;
    } cases[] = {
        {501, 2, false, true, false, true}, {401, 2, true, true, false, true},    {401, 1, true, true, true, true},
        {501, 1, true, true, true, true},   {401, 0, false, false, false, false},
    };
    auto details = openDetails(401, 3, hitsOf(advScreensSection(401, 3, 3)));
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->editButton->isHidden());
    for (const auto& c : cases) {
        // Changes the kind of the list that is already open, as the buttons are worked out anew
        // from the kind and the count at each call.
        details->searchContentType = c.type;
        details->updateHintBarStateForSelectedItemsCount(c.count);
        EXPECT_EQ(details->playButton->isEnabled(), c.play) << c.type << "/" << c.count;
        EXPECT_EQ(details->downloadButton->isEnabled(), c.download) << c.type << "/" << c.count;
        EXPECT_EQ(details->shareButton->isEnabled(), c.share) << c.type << "/" << c.count;
        EXPECT_EQ(details->deleteButton->isEnabled(), c.remove) << c.type << "/" << c.count;
        EXPECT_EQ(details->selectedItemsCounterLabel->isHidden(), c.count == 0);
    }
    details->editButtonAction();
    EXPECT_EQ(details->editOverlayDistanceToTopConstraint, VLAdvSearchResultsDetails::kEditBarShown);
    // One action does both: with nothing selected it selects all three, and with all selected it
    // clears them.
    details->selectDeselectAll();
    EXPECT_EQ(details->itemsForSelectedIndexes().size(), 3u);
    // The two spaces on each side are part of the label's text.
    EXPECT_EQ(details->selectedItemsCounterLabel->text(), "  3  ");
    details->selectDeselectAll();
    EXPECT_TRUE(details->itemsForSelectedIndexes().empty());
    details->cancelEditAction();
    EXPECT_EQ(details->editOverlayDistanceToTopConstraint, VLAdvSearchResultsDetails::kEditBarHidden);
}

TEST_F(AdvSearchDetailsTest, AggregateKindsHaveNoEditButton) {
    // The edit button depends on the kind alone: these lists are opened with a total of 3 and no
    // hits passed in.
    for (long long type : {402LL, 305LL, 602LL}) {
        auto details = openDetails(type, 3, {});
        ASSERT_TRUE(details);
        EXPECT_TRUE(details->editButton->isHidden()) << type;
        // The list must be gone before the next round presents another one from the same
        // controller.
        presenter->dismissViewControllerAnimated(false);
        UITestDriver::runUntilIdle();
    }
}

TEST_F(AdvSearchDetailsTest, DeletesRemoveWhatTheDeviceDeletedAndAllOfThemPop) {
    auto details = openDetails(201, 3, hitsOf(advScreensSection(201, 3, 3)));
    ASSERT_TRUE(details);
    // Read from the loaded list, because the first page has replaced the made-up hits and their
    // urls would match nothing.
    const std::string first = details->searchResultsItems[0]["url"].stringValue();
    // Hits are matched by url. The list, the total and the number in the title all go down
    // together, so that later page ranges fit.
    details->updateContentAfterDelete({first});
    EXPECT_EQ(details->searchResultsItems.size(), 2u);
    EXPECT_EQ(details->totalItemsCount, 2u);
    EXPECT_EQ(details->screenTitleLabel->text(), "\"00\" in Videos (2)");
    EXPECT_EQ(deletes->calls, 1);
    // An empty set removes nothing but still tells the delegate, which is why the count at the end
    // is 3 and not 2.
    details->updateContentAfterDelete({});
    EXPECT_EQ(details->searchResultsItems.size(), 2u) << "nothing deleted, nothing removed";
    std::set<std::string> all;
    for (const auto& hit : details->searchResultsItems) all.insert(hit["url"].stringValue());
    details->updateContentAfterDelete(all);
    // Removing the last hits pops the list with an animation, and the navigation controller is
    // looked at after that has ended.
    UITestDriver::advance(1);
    EXPECT_NE(nav->topViewController(), details) << "popped back";
    EXPECT_EQ(deletes->calls, 3);
}

TEST_F(AdvSearchDetailsTest, TheSummaryHeadsEachKindAndOpensItsList) {
    proxy = VLAdvSearchProxy::initWithFilterType(2, device.baseURL(), std::nullopt);
    proxy->searchText = "00";
    auto summary = std::dynamic_pointer_cast<VLAdvSearchResultsVC>(
        VLAdvancedSearchStoryboard()->instantiateViewControllerWithIdentifier(kVLAdvSearchResultsSceneIdentifier));
    ASSERT_TRUE(summary);
    summary->searchProxy = proxy;
    summary->searchDetailsDelegate = deletes;
    nav = pf::NavigationController::create(summary);
    presenter->presentViewController(nav, false);
    UITestDriver::runUntilIdle();
    // 37 is more than the 5 hits given, so the header must show the section's own total and not
    // the number of its rows.
    summary->setSearchResultsItems({advScreensSection(201, 37, 5), advScreensSection(402, 2, 2)});
    summary->refreshUI();
    auto header =
        std::dynamic_pointer_cast<VLAdvSearchResultsHeaderCell>(summary->viewForHeaderInSection(summary->tableView, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel->text(), "Videos");
    EXPECT_EQ(header->countLabel->text(), "(37)");
    EXPECT_EQ(header->showAllLabel->text(), "Show all");
    EXPECT_EQ(summary->tableView->numberOfRowsInSection(0), 5);
    EXPECT_EQ(summary->tableView->numberOfRowsInSection(1), 2);
    // Opens the list of section 0, the one this header was made for, by way of the same navigation
    // controller.
    header->showAllAction();
    UITestDriver::advance(1);
    auto details = std::dynamic_pointer_cast<VLAdvSearchResultsDetails>(nav->topViewController());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->searchContentType, 201);
    EXPECT_EQ(details->itemsCount, 37);
    // Set when the list is opened, so that coming back shows the same summary without a new
    // search.
    EXPECT_TRUE(proxy->preventScreenRefresh);
    EXPECT_TRUE(settle([&] { return !details->fetchInProgress; }));
    // The list starts with the summary's 5 hits, and 37 - 5 leaves 32 to ask for.
    EXPECT_EQ(pages(), (std::vector<std::string>{"5,32"})) << "the summary's 5 kept";
}

TEST(AdvSearchHitRowTest, TitlesColourByWhetherTheAppPlaysTheHitAndTheBarGoesOnlyFrom1Point1) {
    // This test has no fixture, so it opens the UI scope itself before it makes a cell.
    filterstest::UIScope ui;
    VLAdvSearchResultsCell cell(pf::TableViewCellStyle::Default, kVLAdvSearchResultCellIdentifier);
    cell.configureWithHit(201, pf::Dictionary{{"title", "Clip"}, {"url", "/v/Clip.mkv"}, {"size", 10}}, "http://d");
    EXPECT_EQ(cell.titleLabel->text(), "Clip");
    EXPECT_TRUE(cell.titleLabel->textColor()->isEqual(*unsupportedMediaHalvornRedColor()));
    EXPECT_TRUE(cell.downloadProgressView->isHidden());
    // The same cell is filled again, as a table does when it reuses one: the red of the hit before
    // must not stay.
    cell.configureWithHit(201, pf::Dictionary{{"title", "Clip"}, {"url", "/v/Clip.mp4"}}, "http://d");
    EXPECT_TRUE(cell.titleLabel->textColor()->isEqual(*halvornBlueColor()));
    EXPECT_TRUE(cell.subtitleLabel->textColor()->isEqual(*halvornGrayColor()));
    // A finished download at 1.0 still shows its bar; it goes only once the progress reaches 1.1,
    // so 1.09 is the last value here that keeps it.
    for (auto [progress, shown] : {std::pair{0.5f, true}, {1.0f, true}, {1.09f, true}, {1.1f, false}, {2.0f, false}}) {
        cell.showDownloadProgress(progress);
        EXPECT_EQ(!cell.downloadProgressView->isHidden(), shown) << progress;
    }
    cell.setSelected(true, false);
    EXPECT_FALSE(cell.selectedImageView->isHidden());
    cell.setSelected(false, false);
    EXPECT_TRUE(cell.selectedImageView->isHidden());
}
