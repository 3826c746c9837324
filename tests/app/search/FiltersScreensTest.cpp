// The category list and the values list, headless against the simulated
// device: a stored selection against the device's list, Clear all, Done,
// paging of long value lists, pull to refresh and a first page that fails.

#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLConstants.h"
#include "app/search/VLFilterContentViewController.h"
#include "app/search/VLFiltersTableViewCell.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/search/VLFiltersViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using filterstest::category;
using filterstest::store;
using pf::UITestDriver;

/// Records what the filter screens tell their opener, and what was stored and on screen then.
struct DismissWatcher : VLFiltersProxyDelegate {
    std::function<void()> onDismiss;
    int calls = 0;
    void willDismissFilters() override {
        ++calls;
        if (onDismiss) onDismiss();
    }
};

class FiltersScreensTest : public filterstest::FiltersDeviceTest {
protected:
    explicit FiltersScreensTest(std::vector<std::string> generate = {})
        : filterstest::FiltersDeviceTest(std::move(generate)) {}

    void SetUp() override {
        filterstest::FiltersDeviceTest::SetUp();
        ui = std::make_unique<filterstest::UIScope>();
        delegate = std::make_shared<VLPelloranAppDelegate>();
        delegate->configureAnalytics();
        delegate->googleDataFormatTracker()->clearSentHits();
        VLAppDelegateProvider::setCurrent(delegate);
    }
    void TearDown() override {
        VLAppDelegateProvider::setCurrent(nullptr);
        presenter.reset();
        ui.reset();
        filterstest::FiltersDeviceTest::TearDown();
    }

    /// The module as the router shows it: its root in a navigation controller, presented.
    std::shared_ptr<VLFiltersViewController> open(long filterType, const VLFiltersProxyPtr& proxy = nullptr) {
        auto root = VLFiltersUtilities::filtersModuleRootViewController();
        EXPECT_TRUE(root);
        if (!root) return nullptr;
        root->setCurrentFilterType(filterType);
        if (proxy) root->setFiltersProxy(proxy);
        presenter = pf::ViewController::create();
        UITestDriver::showRoot(presenter);
        nav = pf::NavigationController::create(root);
        presenter->presentViewController(nav, false);
        // Read here on the main thread while the answer comes on another: the
        // thread sanitizer sees any write of the proxy there.
        EXPECT_TRUE(filterstest::waitOnMain([&] { return root->filtersProxy->allFilters || root->dataLoaded; }));
        EXPECT_TRUE(root->dataLoaded);
        return root;
    }

    /// The values list of the category in `row`, once its first page is in.
    std::shared_ptr<VLFilterContentViewController> openValues(const std::shared_ptr<VLFiltersViewController>& root,
                                                              long row) {
        const std::size_t asked = requestsTo("getFilterCategoryItems.psp").size();
        EXPECT_TRUE(UITestDriver::selectRow(root->tableView, pf::IndexPath::indexPathForRow(row, 0)));
        UITestDriver::advance(1);
        auto values = std::dynamic_pointer_cast<VLFilterContentViewController>(nav->topViewController());
        EXPECT_TRUE(values);
        if (!values) return nullptr;
        // The page may already be in (the push runs the main queue): what counts is that it was asked.
        EXPECT_TRUE(filterstest::waitOnMain([&] { return !values->fetchInProgress; }));
        EXPECT_EQ(requestsTo("getFilterCategoryItems.psp").size(), asked + 1)
            << "the first page is asked once the list is shown";
        return values;
    }

    std::vector<std::string> valueOffsets() {
        std::vector<std::string> out;
        for (auto& r : requestsTo("getFilterCategoryItems.psp")) {
            const pftest::SimDeviceParam* offset = r.param("offset");
            out.push_back(offset ? offset->value : "all");
        }
        return out;
    }

    /// Scrolls the table so that `row` is the last row on screen.
    static void scrollSoLastVisibleIs(const std::shared_ptr<pf::TableView>& table, long row) {
        const pf::Rect rect = table->rectForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, 0));
        const double y = std::max(0.0, rect.origin.y + rect.size.height - table->bounds().size.height);
        UITestDriver::scrollTo(table, pf::Point{0, y});
        UITestDriver::runUntilIdle();
    }

    static std::string secondLabel(const std::shared_ptr<VLFiltersViewController>& root, long row) {
        auto cell = std::dynamic_pointer_cast<VLFiltersTableViewCell>(
            root->tableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, 0)));
        return cell ? cell->selectedFiltersLabel->text() : "<no cell>";
    }

    std::vector<std::string> analyticsActions() const {
        std::vector<std::string> out;
        for (const auto& hit : delegate->googleDataFormatTracker()->sentHits())
            if (hit.type == pf::AnalyticsHit::Type::Event && hit.label == "MetadataFilters")
                out.push_back(hit.category + "|" + hit.action + "|" + (hit.value ? "value" : "none"));
        return out;
    }

    std::unique_ptr<filterstest::UIScope> ui;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<pf::ViewController> presenter;
    std::shared_ptr<pf::NavigationController> nav;
};

class FiltersPagingTest : public FiltersScreensTest {
protected:
    FiltersPagingTest() : FiltersScreensTest({"videos=400,albums=400"}) {}
};

class FiltersShortListTest : public FiltersScreensTest {
protected:
    FiltersShortListTest() : FiltersScreensTest({"videos=150,albums=150"}) {}
};

}  // namespace

TEST_F(FiltersScreensTest, AStoredSelectionOutlivesRefreshesAndAnUnreachableDevice) {
    store(3, {category("Album", {"Summer", "Home"}, {0}), category("Date", {"2021-06"}, {}, true)});
    auto root = open(3);
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->filtersProxy->allFilters);
    ASSERT_EQ(root->filtersProxy->allFilters->size(), 2u);
    EXPECT_EQ(filterstest::names((*root->filtersProxy->allFilters)[0]), (std::vector<std::string>{"Summer", "Home"}))
        << "the stored categories with their values, not the device's bare ones";
    EXPECT_EQ(secondLabel(root, 0), "1 selected");
    EXPECT_EQ(secondLabel(root, 1), "");
    EXPECT_TRUE(root->clearAllButton->isEnabled());
    EXPECT_EQ(root->titleLabel->text(), "Filter by");
    EXPECT_FALSE(root->activityIndicatorSpinner->isAnimating());
    EXPECT_EQ(requestsTo("getFilterCategories.psp").size(), 1u);

    root->refreshControl->beginRefreshing();
    root->refreshData();
    ASSERT_TRUE(filterstest::waitOnMain([&] { return !root->refreshControl->isRefreshing(); }));
    EXPECT_EQ(requestsTo("getFilterCategories.psp").size(), 2u);
    EXPECT_EQ(secondLabel(root, 0), "1 selected");

    device.setRefusing(true);
    root->refreshControl->beginRefreshing();
    root->refreshData();
    ASSERT_TRUE(filterstest::waitOnMain([&] { return !root->refreshControl->isRefreshing(); }));
    device.setRefusing(false);
    ASSERT_TRUE(root->filtersProxy->allFilters);
    EXPECT_EQ(secondLabel(root, 0), "1 selected");
    EXPECT_TRUE(root->noItemsLabel->isHidden());
    auto stored = VLFiltersProxy::create(3);
    ASSERT_TRUE(stored->allFilters);
    EXPECT_EQ(filterstest::selectedNames((*stored->allFilters)[0]), (std::vector<std::string>{"Summer"}));
}

TEST_F(FiltersScreensTest, OpenedWhileTheDeviceIsUnreachableAStoredSelectionStillShows) {
    store(1, {category("Genre", {"Rock", "Folk"}, {0, 1})});
    device.setRefusing(true);
    auto root = open(1);
    device.setRefusing(false);
    ASSERT_TRUE(root);
    EXPECT_EQ(secondLabel(root, 0), "2 selected");
    EXPECT_TRUE(root->clearAllButton->isEnabled());
    EXPECT_TRUE(root->noItemsLabel->isHidden());
}

TEST_F(FiltersScreensTest, WithoutAStoredSelectionTheDevicesCategoriesComeUnselectedOrNothingShows) {
    store(1, {category("Old", {"x"})});
    auto root = open(1);
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->filtersProxy->allFilters);
    std::vector<std::string> names;
    for (const auto& c : *root->filtersProxy->allFilters) names.push_back(c->categoryName);
    EXPECT_EQ(names, (std::vector<std::string>{"Genre", "Year", "Album", "Date"}));
    EXPECT_FALSE(root->clearAllButton->isEnabled());
    EXPECT_TRUE(root->noItemsLabel->isHidden());
    EXPECT_EQ(filterstest::names((*VLFiltersProxy::create(1)->allFilters)[0]), (std::vector<std::string>{"x"}))
        << "fresh categories are not stored";

    presenter.reset();
    device.setRefusing(true);
    auto empty = open(2);
    device.setRefusing(false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->tableView->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(empty->noItemsLabel->isHidden());
    EXPECT_EQ(empty->noItemsLabel->text(), "No contents available");
}

TEST_F(FiltersScreensTest, ClearAllEmptiesEveryCountDisablesItselfAndPostsOnce) {
    store(1, {category("Genre", {"Rock"}, {0}), category("Year", {"2019", "2020"}, {0, 1})});
    auto root = open(1);
    ASSERT_TRUE(root);
    int posted = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLFiltersViewControllerClearAllNotification, nullptr, [&](const pf::Notification& n) {
            EXPECT_FALSE(n.object());
            EXPECT_TRUE(n.userInfo().empty());
            ++posted;
        });
    ASSERT_TRUE(UITestDriver::tap(root->clearAllButton));
    UITestDriver::runUntilIdle();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(secondLabel(root, 0), "");
    EXPECT_EQ(secondLabel(root, 1), "");
    EXPECT_FALSE(root->clearAllButton->isEnabled());
    EXPECT_TRUE(VLFiltersProxy::create(1)->areFiltersClear());
    EXPECT_EQ(analyticsActions(),
              (std::vector<std::string>{"Activity|Operation Type: Clear all filters from filter module|none"}));
}

TEST_F(FiltersScreensTest, DoneStoresThenTellsTheOpenerThenCloses) {
    auto proxy = VLFiltersProxy::create(1);
    auto watcher = std::make_shared<DismissWatcher>();
    proxy->filtersDelegate = watcher;
    auto root = open(1, proxy);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->filtersProxy, proxy) << "the opener's proxy is the one used";
    (*proxy->allFilters)[0]->items = std::vector<VLFilterCategoryItemPtr>{VLFilterCategoryItem::create("Rock")};
    (*(*proxy->allFilters)[0]->items)[0]->selectedStatus = true;
    bool storedFirst = false, stillPresented = false;
    watcher->onDismiss = [&] {
        auto stored = VLFiltersProxy::create(1);
        storedFirst = stored->allFilters && !stored->areFiltersClear();
        stillPresented = presenter->presentedViewController() != nullptr;
    };
    ASSERT_TRUE(UITestDriver::tap(root->doneButton));
    EXPECT_EQ(watcher->calls, 1);
    EXPECT_TRUE(storedFirst);
    EXPECT_TRUE(stillPresented);
    UITestDriver::advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(FiltersScreensTest, BothListsStayUpright) {
    store(1, {category("Genre", {"Rock"}, {0})});
    auto root = open(1);
    ASSERT_TRUE(root);
    auto values = openValues(root, 0);
    ASSERT_TRUE(values);
    for (const std::shared_ptr<pf::ViewController>& screen :
         {std::shared_ptr<pf::ViewController>(root), std::shared_ptr<pf::ViewController>(values)}) {
        EXPECT_EQ(screen->supportedInterfaceOrientations(), pf::kInterfaceOrientationMaskPortrait);
        EXPECT_FALSE(screen->shouldAutorotate());
    }
}

TEST_F(FiltersScreensTest, TheValuesListTicksValuesAndTheWayBackUpdatesTheCounts) {
    store(1, {category("Genre", {"Documentary", "Home Videos", "Nature"}, {1})});
    auto root = open(1);
    ASSERT_TRUE(root);
    auto values = openValues(root, 0);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->screenTitle->text(), "Genre");
    EXPECT_EQ(valueOffsets(), (std::vector<std::string>{"0"}));
    ASSERT_EQ(values->filterCategoryItems.size(), 3u);
    auto cell = values->tableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryType(), pf::TableViewCellAccessoryType::Checkmark) << "the handed-over selection";
    // Untick the one selected value, tick another and untick it again.
    ASSERT_TRUE(UITestDriver::selectRow(values->tableView, pf::IndexPath::indexPathForRow(1, 0)));
    EXPECT_FALSE(values->filterCategoryItems[1]->selectedStatus);
    EXPECT_EQ(cell->accessoryType(), pf::TableViewCellAccessoryType::None);
    ASSERT_TRUE(UITestDriver::selectRow(values->tableView, pf::IndexPath::indexPathForRow(0, 0)));
    EXPECT_TRUE(values->filterCategoryItems[0]->selectedStatus);
    ASSERT_TRUE(UITestDriver::selectRow(values->tableView, pf::IndexPath::indexPathForRow(0, 0)));
    EXPECT_FALSE(values->filterCategoryItems[0]->selectedStatus);
    EXPECT_FALSE(VLFiltersProxy::create(1)->areFiltersClear()) << "nothing is stored while ticking";

    values->backAction();
    UITestDriver::advance(1);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(root->clearAllButton->isEnabled()) << "no value selected any more";
    EXPECT_EQ(secondLabel(root, 0), "");
    EXPECT_TRUE(VLFiltersProxy::create(1)->areFiltersClear()) << "the way back stores";
}

TEST_F(FiltersScreensTest, AFailedFirstPageKeepsTheEarlierValuesAndTheirSelection) {
    store(1, {category("Genre", {"Rock", "Folk"}, {1})});
    auto root = open(1);
    ASSERT_TRUE(root);
    device.closeConnection("getFilterCategoryItems.psp");
    auto values = openValues(root, 0);
    ASSERT_TRUE(values);
    EXPECT_EQ(filterstest::names(values->filterCategory), (std::vector<std::string>{"Rock", "Folk"}));
    EXPECT_EQ(values->filterCategoryItems.size(), 2u);
    EXPECT_TRUE(values->noItemsLabel->isHidden());
    values->doneAction();
    auto stored = VLFiltersProxy::create(1);
    ASSERT_TRUE(stored->allFilters);
    EXPECT_EQ(filterstest::names((*stored->allFilters)[0]), (std::vector<std::string>{"Rock", "Folk"}));
    EXPECT_EQ(filterstest::selectedNames((*stored->allFilters)[0]), (std::vector<std::string>{"Folk"}));
}

TEST_F(FiltersScreensTest, TheDateCategoryOpensTheValuesListWithFullMonthNames) {
    auto root = open(1);
    ASSERT_TRUE(root);
    auto values = openValues(root, 3);
    ASSERT_TRUE(values);
    auto cell = std::dynamic_pointer_cast<VLFiltersTableViewCell>(
        values->tableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel->text(), "June 2021");
    EXPECT_EQ(values->filterCategoryItems[0]->itemName, "2021-06");
}

TEST_F(FiltersPagingTest, FourHundredValuesComeInThreePagesAskedSixtyRowsBeforeTheEnd) {
    auto root = open(1);
    ASSERT_TRUE(root);
    auto values = openValues(root, 2);  // Album: 400 values
    ASSERT_TRUE(values);
    EXPECT_EQ(values->filterCategoryItems.size(), 180u);
    EXPECT_EQ(valueOffsets(), (std::vector<std::string>{"0"}));
    scrollSoLastVisibleIs(values->tableView, 119);
    EXPECT_EQ(valueOffsets(), (std::vector<std::string>{"0"})) << "row 119 asks nothing";
    scrollSoLastVisibleIs(values->tableView, 120);
    ASSERT_TRUE(filterstest::waitOnMain([&] { return values->filterCategoryItems.size() == 360; }));
    EXPECT_EQ(valueOffsets(), (std::vector<std::string>{"0", "180"}));
    EXPECT_FALSE(values->tableFooterView->isHidden());
    EXPECT_EQ(values->tableFooterLabel->text(), "All");
    scrollSoLastVisibleIs(values->tableView, 299);
    EXPECT_EQ(valueOffsets().size(), 2u);
    scrollSoLastVisibleIs(values->tableView, 300);
    ASSERT_TRUE(filterstest::waitOnMain([&] { return values->filterCategoryItems.size() == 400; }));
    EXPECT_TRUE(values->allLoaded);
    scrollSoLastVisibleIs(values->tableView, 399);
    EXPECT_EQ(valueOffsets(), (std::vector<std::string>{"0", "180", "360"}));
    auto sent = requestsTo("getFilterCategoryItems.psp");
    for (const auto& r : sent) EXPECT_EQ(r.param("count")->value, "180");
}

TEST_F(FiltersPagingTest, PullToRefreshShowsTheFirstPageAgainOnceWithTheHandedOverSelection) {
    store(1, {category("Album", {"Album 1"}, {0})});
    auto root = open(1);
    ASSERT_TRUE(root);
    auto values = openValues(root, 0);
    ASSERT_TRUE(values);
    scrollSoLastVisibleIs(values->tableView, 120);
    ASSERT_TRUE(filterstest::waitOnMain([&] { return values->filterCategoryItems.size() == 360; }));
    auto named = [&](const std::string& name) -> VLFilterCategoryItemPtr {
        for (const auto& v : values->filterCategoryItems)
            if (v->itemName == name) return v;
        return nullptr;
    };
    ASSERT_TRUE(named("Album 1"));
    EXPECT_TRUE(named("Album 1")->selectedStatus);
    named("Album 1")->selectedStatus = false;
    named("Album 10")->selectedStatus = true;

    // A pull starts at the top of the list.
    UITestDriver::scrollTo(values->tableView, pf::Point{0, 0});
    values->refreshControl->beginRefreshing();
    values->refreshData();
    ASSERT_TRUE(filterstest::waitOnMain([&] { return !values->refreshControl->isRefreshing(); }));
    EXPECT_EQ(valueOffsets(), (std::vector<std::string>{"0", "180", "0"}));
    EXPECT_EQ(values->filterCategoryItems.size(), 180u);
    EXPECT_TRUE(named("Album 1")->selectedStatus);
    EXPECT_FALSE(named("Album 10")->selectedStatus);
    EXPECT_EQ(filterstest::names(values->filterCategory).size(), 180u);
}

TEST_F(FiltersShortListTest, OneHundredFiftyValuesAreCompleteAfterTheFirstPage) {
    auto root = open(1);
    ASSERT_TRUE(root);
    auto values = openValues(root, 2);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->filterCategoryItems.size(), 150u);
    EXPECT_TRUE(values->allLoaded);
    scrollSoLastVisibleIs(values->tableView, 90);
    scrollSoLastVisibleIs(values->tableView, 149);
    values->refreshControl->beginRefreshing();
    values->refreshData();
    ASSERT_TRUE(filterstest::waitOnMain([&] { return !values->refreshControl->isRefreshing(); }));
    EXPECT_EQ(valueOffsets(), (std::vector<std::string>{"0"})) << "nothing more is asked";
}
