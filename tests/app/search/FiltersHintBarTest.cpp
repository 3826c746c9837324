// The filters hint bar: the text it builds from the stored selection, its
// close button's move, its two actions and a change of the in-app language.

#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFiltersHintBarViewController.h"
#include "app/search/VLFiltersUtilities.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/UITestDriver.h"

namespace {

using filterstest::category;
using filterstest::store;
using pf::UITestDriver;

// Records the delegate calls in the order they arrive, so a test can compare the whole sequence
// and notice a missing, doubled or swapped call.
struct HintBarHolder : VLFiltersHintBarDelegate {
    std::vector<std::string> calls;
    void didPressClearFilters() override { calls.push_back("clear"); }
    void didPressOpenFilters() override { calls.push_back("open"); }
};

class FiltersHintBarTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ui = std::make_unique<filterstest::UIScope>();
        delegate = std::make_shared<VLPelloranAppDelegate>();
        delegate->configureAnalytics();
        // Hits recorded up to here are dropped, so that actions() can be compared as a whole list
        // with what the test itself caused.
        delegate->googleDataFormatTracker()->clearSentHits();
        VLAppDelegateProvider::setCurrent(delegate);
    }
    void TearDown() override {
        VLAppDelegateProvider::setCurrent(nullptr);
        // The language is app-wide and would leak into the next test, so it goes back to 0, the
        // language the English texts here expect.
        setVLLanguage(0);
        ui.reset();
    }

    // Puts the bar on screen under a fresh holder, making the parent and appearance calls by hand.
    // The filter type has to be set before beginAppearanceTransition, because appearing is when
    // the bar reads the stored selection. ASSERT macros need a void function, so a missing bar is
    // returned as null and callers assert on it.
    std::shared_ptr<VLFiltersHintBarViewController> shownBar(long filterType) {
        auto bar = VLFiltersUtilities::filtersHintBarViewControllerWithSize(pf::Size{320, 40});
        EXPECT_TRUE(bar);
        if (!bar) return nullptr;
        bar->currentFilterType = filterType;
        auto holder = pf::ViewController::create();
        UITestDriver::showRoot(holder);
        holder->addChildViewController(bar);
        bar->beginAppearanceTransition(true, false);
        holder->view()->addSubview(bar->view());
        bar->endAppearanceTransition();
        bar->didMoveToParentViewController(holder);
        holders.push_back(holder);
        return bar;
    }

    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        for (const auto& hit : delegate->googleDataFormatTracker()->sentHits())
            if (hit.label == "MetadataFilters") out.push_back(hit.category + "|" + hit.action);
        return out;
    }

    std::unique_ptr<filterstest::UIScope> ui;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::vector<std::shared_ptr<pf::ViewController>> holders;
};

}  // namespace

// The first selected value comes from the first category that has one, in list order, and the
// count covers the remaining selected values across all categories. With two selected in Genre and
// three in Album, "Rock" is shown and 5 - 1 = 4 remain. With nothing selected the count stays 0
// rather than dropping to -1.
TEST_F(FiltersHintBarTest, TheTextIsTheFirstSelectedValueAndHowManyMore) {
    const struct {
        const char* name;
        VLFiltersCategories stored;
        const char* text;
        long more;
    } cases[] = {
        {"nothing stored", {}, "", 0},
        {"nothing selected", {category("Genre", {"Rock", "Folk"})}, "", 0},
        {"one value alone", {category("Genre", {"Rock", "Folk"}, {1})}, "Folk", 0},
        {"three in one category", {category("Genre", {"Rock", "Folk", "Jazz"}, {0, 1, 2})}, "Rock, 2 more", 2},
        {"two in the first, three in the third",
         {category("Genre", {"Rock", "Folk"}, {0, 1}), category("Year", {"2019"}),
          category("Album", {"A", "B", "C"}, {0, 1, 2})},
         "Rock, 4 more",
         4},
        {"the first selection further down",
         {category("Genre", {"Rock"}), category("Year", {"2019", "2020"}, {1})},
         "2020",
         0},
        {"a date as its full month name",
         {category("Date", {"2015-03", "2015-04"}, {0, 1}, true)},
         "March 2015, 1 more",
         1},
    };
    auto bar = shownBar(2);
    ASSERT_TRUE(bar);
    for (const auto& c : cases) {
        // Each case starts from an empty key; "nothing stored" relies on it, as it skips store()
        // below.
        VLFiltersUtilities::clearAllFiltersForType(2);
        if (!c.stored.empty()) store(2, c.stored);
        // This call also sets noOfFilters and labelText, so it has to run before those two are
        // checked.
        EXPECT_EQ(bar->selectedFiltersForHintbarOfType(2), c.text) << c.name;
        EXPECT_EQ(bar->noOfFilters, c.more) << c.name;
        // The label text is made for zero too: "Folk" alone is shown without a count while
        // labelText is "0 more".
        EXPECT_EQ(bar->labelText, std::to_string(c.more) + " more") << c.name;
    }
    // The last case's dates are still stored under type 2, the bar's own type, so the label takes
    // up their text.
    bar->updateFilterTitle();
    EXPECT_EQ(bar->filterContentLabel->text(), "March 2015, 1 more");
}

TEST_F(FiltersHintBarTest, ItReadsTheStoredSelectionEachTimeItIsAboutToShow) {
    store(4, {category("Album", {"Finance"}, {0})});
    auto bar = shownBar(4);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->view()->frame(), pf::Rect(0, 0, 320, 40));
    EXPECT_EQ(bar->filtersHeadingLabel->text(), "Filters");
    EXPECT_EQ(bar->filterContentLabel->text(), "Finance");
    store(4, {category("Album", {"Finance", "Party"}, {1})});
    EXPECT_EQ(bar->filterContentLabel->text(), "Finance") << "until it shows again or is told";
    // Hiding and showing again runs the appearance step that reads the store; storing alone left
    // the label unchanged.
    bar->beginAppearanceTransition(false, false);
    bar->endAppearanceTransition();
    bar->beginAppearanceTransition(true, false);
    bar->endAppearanceTransition();
    EXPECT_EQ(bar->filterContentLabel->text(), "Party");
}

TEST_F(FiltersHintBarTest, TheCloseButtonMovesToItsNewPlaceOverOneSecond) {
    auto bar = shownBar(1);
    ASSERT_TRUE(bar);
    UITestDriver::runUntilIdle();
    const double before = bar->closeButton->frame().origin.x;
    EXPECT_EQ(before, 280);
    // The offset counts leftwards from the bar's trailing edge: 280 - 30 = 250.
    bar->moveCloseButtonToOffset(30);
    EXPECT_EQ(bar->closeButtonTrailingConstraint->constant(), 30);
    EXPECT_EQ(bar->closeButton->frame().origin.x, 250) << "the new place at once";
    // The frame already holds the final position, so the layer's animation keys are what reveals
    // that the move is still under way.
    EXPECT_FALSE(bar->closeButton->layer()->animationKeys().empty()) << "the way there animated";
    UITestDriver::advance(0.9);
    EXPECT_FALSE(bar->closeButton->layer()->animationKeys().empty());
    // Together with the 0.9 above this makes 1.1 s, just past the end of the one-second animation.
    UITestDriver::advance(0.2);
    EXPECT_TRUE(bar->closeButton->layer()->animationKeys().empty()) << "after 1 s it is there";
    bar->moveCloseButtonToOffset(0);
    UITestDriver::advance(1.1);
    EXPECT_EQ(bar->closeButton->frame().origin.x, 280);
}

TEST_F(FiltersHintBarTest, BothActionsAreCountedAndLeftToTheHolder) {
    auto bar = shownBar(1);
    ASSERT_TRUE(bar);
    UITestDriver::runUntilIdle();
    // No delegate is set yet, so counting must not depend on one; this is also why the holder
    // below sees a single "clear".
    ASSERT_TRUE(UITestDriver::tap(bar->closeButton));
    EXPECT_EQ(actions(), (std::vector<std::string>{"Activity|Operation Type: Clear filters from hint bar"}))
        << "counted also without a holder";
    auto holder = std::make_shared<HintBarHolder>();
    bar->delegate = holder;
    ASSERT_TRUE(UITestDriver::tap(bar->closeButton));
    ASSERT_TRUE(UITestDriver::tap(bar->openButton)) << "the bar's tap area, under its texts";
    EXPECT_EQ(holder->calls, (std::vector<std::string>{"clear", "open"}));
    EXPECT_EQ(actions().back(), "Activity|Operation Type: Open filters by tapping the hint bar");
    for (const auto& hit : delegate->googleDataFormatTracker()->sentHits())
        if (hit.label == "MetadataFilters") {
            EXPECT_FALSE(hit.value);
        }
}

TEST_F(FiltersHintBarTest, ALanguageChangeTranslatesTheHeadingAndTheCountButNotTheShownText) {
    apptest::TestBundle bundle(home_.path());
    // The count's format string is the lookup key, so the table has to hold it with its
    // placeholder; 2 then gives "2 de plus".
    bundle.addTable("fr", {{"Filters", "Filtres"}, {"%lu more", "%lu de plus"}});
    store(1, {category("Genre", {"Rock", "Folk", "Jazz"}, {0, 1, 2})});
    auto bar = shownBar(1);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->filterContentLabel->text(), "Rock, 2 more");
    setVLLanguage(1);
    EXPECT_EQ(bar->filtersHeadingLabel->text(), "Filtres");
    EXPECT_EQ(bar->labelText, "2 de plus");
    EXPECT_EQ(bar->filterContentLabel->text(), "Rock, 2 more");
    bar->updateFilterTitle();
    EXPECT_EQ(bar->filterContentLabel->text(), "Rock, 2 de plus");
}
