// The date-interval screen and its month pickers: year groups, where the
// wheels open for a stored interval, what applying an interval selects, and
// loading every value of the date category page by page.

#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFilterCustomDatePickerController.h"
#include "app/search/VLFilterDateIntervalViewController.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/search/VLFiltersViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/UITestDriver.h"

namespace {

using filterstest::category;
using filterstest::store;
using pf::UITestDriver;
using Strings = std::vector<std::string>;

// Two years with two months apiece, so a test can move the year wheel and the month wheel
// separately. The tests use positions in this list as selections and as expected picker indexes: 0
// is Nov 2014 and 3 is Feb 2015.
const Strings kFourMonths{"2014-11", "2014-12", "2015-01", "2015-02"};

// Builds one page of the server's answer. The count is passed separately from the values, so a
// page can promise more than it carries: {"2014-11"} with 3 gives one item and "count":3. Values
// are pasted in without JSON escaping, so they must hold no quotes or backslashes.
std::string valuesAnswer(const Strings& values, long count) {
    std::string items;
    for (const auto& v : values) items += std::string(items.empty() ? "" : ",") + R"({"item":")" + v + R"("})";
    return R"({"stat":"OK","data":{"items":[)" + items + R"(],"count":)" + std::to_string(count) + "}}";
}

class FiltersDateIntervalTest : public filterstest::FiltersDeviceTest {
protected:
    void SetUp() override {
        filterstest::FiltersDeviceTest::SetUp();
        ui = std::make_unique<filterstest::UIScope>();
    }
    // Takes things down in the reverse order of their creation, the screens before the UI scope
    // they were shown in. The language is set outside the fixture, so it goes back to 0 here;
    // otherwise the French test would change the month names that later tests expect.
    void TearDown() override {
        presenter.reset();
        ui.reset();
        setVLLanguage(0);
        filterstest::FiltersDeviceTest::TearDown();
    }

    /// The module opened on photos with `dates` stored, then the interval screen for it once its values are in.
    std::shared_ptr<VLFilterDateIntervalViewController> openDates(const VLFiltersCategoryPtr& dates) {
        // The interval category goes second, after an album category with no selection. Tests that
        // read the stored filters back rely on this and find the dates at index 1. The type 3 must
        // match the one given to the module below.
        store(3, {category("Album", {"Summer"}), dates});
        auto root = VLFiltersUtilities::filtersModuleRootViewController();
        root->setCurrentFilterType(3);
        presenter = pf::ViewController::create();
        UITestDriver::showRoot(presenter);
        nav = pf::NavigationController::create(root);
        presenter->presentViewController(nav, false);
        // The proxy's categories are read further down, so the module has to finish loading first.
        EXPECT_TRUE(filterstest::waitOnMain([&] { return root->dataLoaded; }));
        // The stored categories win only with a selection; the test's category is the one shown either way.
        VLFiltersCategoryPtr shown = dates;
        for (const auto& c : *root->filtersProxy->allFilters)
            if (c->isIntervalPicker) shown = c;
        // The segue takes the category as its sender. Time is advanced afterwards so that the new
        // screen is on top of the navigation stack before it is looked up.
        root->performSegueWithIdentifier(kVLFilterDateIntervalSegue, shown);
        UITestDriver::advance(1);
        auto screen = std::dynamic_pointer_cast<VLFilterDateIntervalViewController>(nav->topViewController());
        EXPECT_TRUE(screen);
        // The failed expectation above does not stop the test, so callers must assert the returned
        // screen before using it.
        if (!screen) return nullptr;
        // The spinner stops once the date values are in, or loading has ended without them. Server
        // answers therefore have to be set up before openDates is called. Running until idle then
        // lets the remaining UI work settle before anything is checked.
        EXPECT_TRUE(filterstest::waitOnMain([&] { return !screen->activityIndicatorStartDatesFetch->isAnimating(); }));
        UITestDriver::runUntilIdle();
        return screen;
    }

    // The screen refers to its pickers weakly, so lock() gives null once a picker is gone. The
    // caller has to keep the screen alive while it works with the result.
    static std::shared_ptr<VLFilterCustomDatePickerController> startOf(
        const std::shared_ptr<VLFilterDateIntervalViewController>& s) {
        return s->datePickerForStartDate.lock();
    }
    static std::shared_ptr<VLFilterCustomDatePickerController> endOf(
        const std::shared_ptr<VLFilterDateIntervalViewController>& s) {
        return s->datePickerForEndDate.lock();
    }
    /// "year month" as the picker's wheels show them.
    static std::string wheels(const std::shared_ptr<VLFilterCustomDatePickerController>& p) {
        // Component 0 is the year wheel and component 1 the month wheel. A row without a title
        // shows up as "?", so a mismatch appears as readable text in the failure message.
        auto v = p->pickerView;
        return v->titleForRow(v->selectedRowInComponent(0), 0).value_or("?") + " " +
               v->titleForRow(v->selectedRowInComponent(1), 1).value_or("?");
    }

    std::unique_ptr<filterstest::UIScope> ui;
    // Owns the root controller that the module is presented on. A test that opens a second module
    // resets this first to let go of the earlier one.
    std::shared_ptr<pf::ViewController> presenter;
    std::shared_ptr<pf::NavigationController> nav;
};

}  // namespace

TEST_F(FiltersDateIntervalTest, YearGroupsFollowTheValuesOrderAndLeaveOutWhatIsNoMonth) {
    auto groups = VLFilterCustomDatePickerController::dataSourceForDualComponentPicker(
        {"2014-11", "2014-12", "Unknown", "2015-01", "2015-00", "2014-10", "2015-02-03"});
    // "Unknown" and the full date "2015-02-03" are dropped, since neither has the year-month form.
    // "2014-10" comes after a 2015 value yet joins the existing 2014 group, which is why Oct
    // follows Dec instead of being sorted or opening a third group.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].year, "2014");
    EXPECT_EQ(groups[0].months, (Strings{"Nov", "Dec", "Oct"}));
    EXPECT_EQ(groups[1].year, "2015");
    EXPECT_EQ(groups[1].months, (Strings{"Jan", "00"})) << "a month that reads as nothing stays as it is";
    // The same function converts both ways, from digits to a month name and back, and gives
    // nullopt for text it knows as neither.
    EXPECT_EQ(VLFilterCustomDatePickerController::monthSwitcherDigitOrString("03"), "Mar");
    EXPECT_EQ(VLFilterCustomDatePickerController::monthSwitcherDigitOrString("Mar"), "03");
    EXPECT_EQ(VLFilterCustomDatePickerController::monthSwitcherDigitOrString("00"), std::nullopt);
}

TEST_F(FiltersDateIntervalTest, TheWheelsShowTheYearsAndEachSidesMonthsInTheAppLanguage) {
    setVLLanguage(1);  // fr
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer({"2014-11", "2014-12", "2015-01"}, 3));
    auto screen = openDates(category("Date", {}, {}, true));
    ASSERT_TRUE(screen);
    auto start = startOf(screen);
    auto end = endOf(screen);
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->pickerView->numberOfRowsInComponent(0), 2);
    EXPECT_EQ(start->pickerView->titleForRow(0, 0), "2014");
    EXPECT_EQ(start->pickerView->titleForRow(1, 0), "2015");
    EXPECT_EQ(wheels(start), "2014 nov.") << "nothing selected: the whole range";
    // 2015 has a single month in this answer, so the end wheel's last row is January.
    EXPECT_EQ(wheels(end), "2015 janv.");
    EXPECT_EQ(start->selectedStartIndex, 0) << "the French month name read back to its number";
    EXPECT_EQ(end->selectedEndIndex, 2);
    // The wheels cover the whole range, but with nothing selected the interval does not count as
    // applied, so the check mark stays hidden.
    EXPECT_TRUE(screen->applyFiltersCheckboxImage->isHidden());
    EXPECT_TRUE(screen->startDateButton->isEnabled());
}

TEST_F(FiltersDateIntervalTest, AStoredIntervalOpensTheWheelsOnItsFirstAndLastMonth) {
    const struct {
        const char* name;
        std::set<std::size_t> selected;
        const char* start;
        const char* end;
        long startIndex, endIndex;
    } cases[] = {
        {"second to third of four", {1, 2}, "2014 Dec", "2015 Jan", 1, 2},
        {"from the first value on: its end is kept", {0, 1}, "2014 Nov", "2014 Dec", 0, 1},
        {"the last one alone", {3}, "2015 Feb", "2015 Feb", 3, 3},
    };
    for (const auto& c : cases) {
        device.answerRaw("getFilterCategoryItems.psp", valuesAnswer(kFourMonths, 4));
        auto screen = openDates(category("Date", kFourMonths, c.selected, true));
        ASSERT_TRUE(screen) << c.name;
        EXPECT_EQ(wheels(startOf(screen)), c.start) << c.name;
        EXPECT_EQ(wheels(endOf(screen)), c.end) << c.name;
        EXPECT_EQ(startOf(screen)->selectedStartIndex, c.startIndex) << c.name;
        EXPECT_EQ(endOf(screen)->selectedEndIndex, c.endIndex) << c.name;
        EXPECT_FALSE(screen->applyFiltersCheckboxImage->isHidden()) << c.name;
        // Opening a picker applies what it shows: the stored interval stays as it was.
        ASSERT_TRUE(UITestDriver::tap(screen->startDateButton)) << c.name;
        Strings selected;
        // Turns the case's positions into names in list order, the order in which selectedNames is
        // expected to report them.
        for (std::size_t i = 0; i < kFourMonths.size(); ++i)
            if (c.selected.count(i)) selected.push_back(kFourMonths[i]);
        EXPECT_EQ(filterstest::selectedNames(screen->filterCategory), selected) << c.name;
        EXPECT_EQ(screen->expandPickerOneConstraint->constant(), pf::PickerView::kDefaultHeight) << c.name;
        // A height of 1 is the closed state of a picker area.
        EXPECT_EQ(screen->expandPickerTwoConstraint->constant(), 1) << c.name;
        // Drops this case's module and lets pending work finish before the next case stores its
        // own filters and shows a new root.
        presenter.reset();
        UITestDriver::runUntilIdle();
    }
}

TEST_F(FiltersDateIntervalTest, TheButtonsTellTheIntervalAndItsPickersWorkLikeAnAccordion) {
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer(kFourMonths, 4));
    auto screen = openDates(category("Date", kFourMonths, {1, 2}, true));
    ASSERT_TRUE(screen);
    // The button titles put the month before the year, while the wheels read year first.
    EXPECT_EQ(screen->startDateButton->currentTitle(), "Start Date - Dec 2014");
    EXPECT_EQ(screen->endDateButton->currentTitle(), "End Date - Jan 2015");
    ASSERT_TRUE(UITestDriver::tap(screen->endDateButton));
    EXPECT_EQ(screen->expandPickerTwoConstraint->constant(), pf::PickerView::kDefaultHeight);
    EXPECT_EQ(screen->expandPickerOneConstraint->constant(), 1);
    ASSERT_TRUE(UITestDriver::tap(screen->startDateButton));
    EXPECT_EQ(screen->expandPickerOneConstraint->constant(), pf::PickerView::kDefaultHeight);
    EXPECT_EQ(screen->expandPickerTwoConstraint->constant(), 1);
    ASSERT_TRUE(UITestDriver::tap(screen->startDateButton));
    EXPECT_EQ(screen->expandPickerOneConstraint->constant(), 1) << "a second press closes it";
    // The constraint changes at once, but the frame follows with the layout, so time has to pass
    // before the height is read.
    UITestDriver::advance(0.3);
    EXPECT_EQ(screen->startPickerArea->frame().size.height, 1);
}

// Both pickers start on Dec 2014, position 1. Moving the end to 2015 lands on position 3 and
// selects 1 to 3; moving the start to 2015 lands on position 2 and selects 2 to 3.
TEST_F(FiltersDateIntervalTest, APickerChangeSelectsExactlyTheRunFromStartToEnd) {
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer(kFourMonths, 4));
    auto screen = openDates(category("Date", kFourMonths, {1}, true));
    ASSERT_TRUE(screen);
    auto start = startOf(screen);
    auto end = endOf(screen);
    // The end picker to 2015: its month wheel moves to that year's last month.
    ASSERT_TRUE(end->pickerView->userSelectRow(1, 0));
    EXPECT_EQ(wheels(end), "2015 Feb");
    EXPECT_EQ(filterstest::selectedNames(screen->filterCategory), (Strings{"2014-12", "2015-01", "2015-02"}));
    EXPECT_EQ(screen->endDateButton->currentTitle(), "End Date - Feb 2015");
    // The start picker to 2015: its month wheel to that year's first month.
    ASSERT_TRUE(start->pickerView->userSelectRow(1, 0));
    EXPECT_EQ(wheels(start), "2015 Jan");
    EXPECT_EQ(filterstest::selectedNames(screen->filterCategory), (Strings{"2015-01", "2015-02"}));
    // The end before the start: nothing is selected while the interval is applied.
    ASSERT_TRUE(end->pickerView->userSelectRow(0, 0));
    ASSERT_TRUE(start->pickerView->userSelectRow(1, 1));
    EXPECT_EQ(wheels(start), "2015 Feb");
    EXPECT_EQ(wheels(end), "2014 Dec");
    EXPECT_TRUE(filterstest::selectedNames(screen->filterCategory).empty());
    EXPECT_FALSE(screen->applyFiltersCheckboxImage->isHidden());
}

TEST_F(FiltersDateIntervalTest, TurningTheIntervalOffDeselectsEverythingAndClosesThePickers) {
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer(kFourMonths, 4));
    auto screen = openDates(category("Date", kFourMonths, {0, 1, 2}, true));
    ASSERT_TRUE(screen);
    // One picker is opened first, so that the closed heights checked below result from turning the
    // interval off.
    ASSERT_TRUE(UITestDriver::tap(screen->endDateButton));
    ASSERT_TRUE(UITestDriver::tap(screen->applyDateIntervalButton));
    EXPECT_TRUE(screen->applyFiltersCheckboxImage->isHidden());
    EXPECT_TRUE(filterstest::selectedNames(screen->filterCategory).empty());
    EXPECT_EQ(screen->expandPickerOneConstraint->constant(), 1);
    EXPECT_EQ(screen->expandPickerTwoConstraint->constant(), 1);
    EXPECT_EQ(screen->startDateButton->currentTitle(), "Start Date");
    EXPECT_EQ(screen->endDateButton->currentTitle(), "End Date");
    // A fresh proxy reads what is stored, which still has the old selection: the screen has
    // changed just its own category so far.
    EXPECT_FALSE(VLFiltersProxy::create(3)->areFiltersClear()) << "nothing is stored before Done";
    // Turning the interval off leaves the wheels where they were, so turning it on again selects
    // positions 0 to 2 from them.
    ASSERT_TRUE(UITestDriver::tap(screen->applyDateIntervalButton));
    EXPECT_EQ(filterstest::selectedNames(screen->filterCategory), (Strings{"2014-11", "2014-12", "2015-01"}))
        << "on again, the pickers' interval";
    screen->doneAction();
    auto stored = VLFiltersProxy::create(3);
    EXPECT_EQ(filterstest::selectedNames((*stored->allFilters)[1]), (Strings{"2014-11", "2014-12", "2015-01"}));
}

TEST_F(FiltersDateIntervalTest, EveryValueIsLoadedInPagesOf180UntilTheCountOrAnEmptyPage) {
    // Makes distinct consecutive months from a running number: 0 is "1800-01", 12 is "1801-01" and
    // 199 is "1816-08". The zero padding keeps them in the year-month form the pickers accept.
    auto month = [](int i) {
        const int m = i % 12 + 1;
        return std::to_string(1800 + i / 12) + (m < 10 ? "-0" : "-") + std::to_string(m);
    };
    Strings first, second;
    for (int i = 0; i < 180; ++i) first.push_back(month(i));
    for (int i = 180; i < 200; ++i) second.push_back(month(i));
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer(first, 200));
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer(second, 200));
    auto screen = openDates(category("Date", {}, {}, true));
    ASSERT_TRUE(screen);
    auto sent = requestsTo("getFilterCategoryItems.psp");
    // The pages hold 180 and 20 values, which reaches the promised 200, so no third request is
    // sent.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].param("offset")->value, "0");
    EXPECT_EQ(sent[1].param("offset")->value, "180");
    EXPECT_EQ(sent[1].param("count")->value, "180");
    EXPECT_EQ(filterstest::names(screen->filterCategory).size(), 200u);
    EXPECT_EQ(startOf(screen)->allDateCategoryItems.size(), 200u);

    // A page without values while the count promises more ends the loading.
    presenter.reset();
    // Forgets the requests of the first half, so that the count below covers the second opening
    // alone.
    device.clearRequests();
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer(first, 500));
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer({}, 500));
    auto stopped = openDates(category("Date", {}, {}, true));
    ASSERT_TRUE(stopped);
    // After the first page 180 of 500 values are there, so a second page is asked for. It brings
    // nothing, and loading has to stop there, as the count would never be reached.
    EXPECT_EQ(requestsTo("getFilterCategoryItems.psp").size(), 2u);
    EXPECT_EQ(filterstest::names(stopped->filterCategory).size(), 180u);
    EXPECT_TRUE(stopped->startDateButton->isEnabled());
}

TEST_F(FiltersDateIntervalTest, AFailedPageKeepsTheEarlierValuesAndNoneAtAllShowsNoDates) {
    // The request fails outright, so the screen works with the values and the selection already
    // stored in the category.
    device.closeConnection("getFilterCategoryItems.psp");
    auto kept = openDates(category("Date", {"2014-11", "2014-12"}, {1}, true));
    ASSERT_TRUE(kept);
    EXPECT_EQ(filterstest::names(kept->filterCategory), (Strings{"2014-11", "2014-12"}));
    EXPECT_EQ(filterstest::selectedNames(kept->filterCategory), (Strings{"2014-12"}));
    EXPECT_EQ(wheels(startOf(kept)), "2014 Dec");

    presenter.reset();
    // This request succeeds but brings no values, and the category has none stored either, so
    // there is nothing to pick from and the controls are disabled.
    device.answerRaw("getFilterCategoryItems.psp", valuesAnswer({}, 0));
    auto none = openDates(category("Date", {}, {}, true));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->startDateButton->isEnabled());
    EXPECT_FALSE(none->endDateButton->isEnabled());
    EXPECT_FALSE(none->applyDateIntervalButton->isEnabled());
    EXPECT_EQ(none->startDateButton->currentTitle(), "Start Date - No dates");
    EXPECT_EQ(none->endDateButton->currentTitle(), "End Date - No dates");
    EXPECT_TRUE(none->applyDateIntervalLabel->textColor()->isEqual(*pf::Color::lightGrayColor()));
}
