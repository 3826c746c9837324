/*
 * Puts a search bar on a test window, acts on it as a user or as app code would, and compares what
 * its delegate hears with exact lines. The fixture shows a screen holding one bar with a recording
 * delegate attached; the tests then type, tap or call setters and read the log. Entries pile up in
 * that single log, so a step that judges just its own events clears it first or looks at the last
 * line.
 */
#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

using namespace pf;
using Lines = std::vector<std::string>;

namespace {

class SearchLog : public SearchBarDelegate {
public:
    pftest::Log log;
    bool allowEditing = true;
    bool allowDigits = true;

    // Answers without logging, so a refused start leaves the log empty.
    bool searchBarShouldBeginEditing(const std::shared_ptr<SearchBar>&) override { return allowEditing; }
    void searchBarTextDidBeginEditing(const std::shared_ptr<SearchBar>&) override { log("begin"); }
    void searchBarTextDidEndEditing(const std::shared_ptr<SearchBar>&) override { log("end"); }
    void textDidChange(const std::shared_ptr<SearchBar>&, const std::string& text) override { log("text " + text); }
    bool shouldChangeTextInRange(const std::shared_ptr<SearchBar>&, Range, const std::string& text) override {
        // With digits refused, one digit anywhere in the new text is enough to reject it: "1"
        // fails, while "ab" or an empty replacement passes.
        return allowDigits || text.find_first_of("0123456789") == std::string::npos;
    }
    void searchBarSearchButtonClicked(const std::shared_ptr<SearchBar>& bar) override { log("search " + bar->text()); }
    void searchBarCancelButtonClicked(const std::shared_ptr<SearchBar>&) override { log("cancel"); }
    void selectedScopeButtonIndexDidChange(const std::shared_ptr<SearchBar>&, long scope) override {
        log("scope " + std::to_string(scope));
    }
};

class SearchBarTest : public pftest::UITest {
protected:
    void SetUp() override {
        pftest::UITest::SetUp();
        screen = ViewController::create();
        UITestDriver::showRoot(screen);
        bar = SearchBar::create();
        bar->setDelegate(delegate);
        bar->setPlaceholder("Search files");
        screen->view()->addSubview(bar);
        UITestDriver::runUntilIdle();
    }
    std::shared_ptr<ViewController> screen;
    std::shared_ptr<SearchBar> bar;
    // Made anew with the fixture, so a test starts with an empty log and both permissions granted.
    std::shared_ptr<SearchLog> delegate = std::make_shared<SearchLog>();
};

}  // namespace

TEST_F(SearchBarTest, TypingSearchingAndCancellingReachTheDelegate) {
    EXPECT_EQ(UITestDriver::screenText(), "window (key)\n  ViewController\n    field placeholder \"Search files\"\n");
    ASSERT_TRUE(UITestDriver::typeText(bar->searchTextField(), "ab"));
    EXPECT_TRUE(bar->searchTextField()->pressReturn());
    // A change is reported per character with the whole text so far, hence "text a" and then "text
    // ab".
    EXPECT_EQ(delegate->log.lines, (Lines{"begin", "text a", "text ab", "search ab"}));
    // The delegate may refuse a change; code setting the text is not reported.
    delegate->log.clear();
    delegate->allowDigits = false;
    EXPECT_FALSE(UITestDriver::typeText(bar->searchTextField(), "1"));
    bar->setText("photos");
    EXPECT_TRUE(delegate->log.lines.empty());
    EXPECT_EQ(bar->text(), "photos");
    bar->setShowsCancelButton(true, true);
    UITestDriver::runUntilIdle();
    EXPECT_TRUE(UITestDriver::tapButton(SearchBar::kCancelTitle));
    EXPECT_EQ(delegate->log.lines, (Lines{"cancel"}));
    // Cancel was logged alone, so the field is still editing at this point; giving up first
    // responder is what brings "end".
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_EQ(delegate->log.lines.back(), "end");
}

TEST_F(SearchBarTest, TheDelegateCanKeepTheFieldFromEditingAndScopesReportTheirIndex) {
    delegate->allowEditing = false;
    EXPECT_FALSE(bar->becomeFirstResponder());
    EXPECT_FALSE(UITestDriver::typeText(bar->searchTextField(), "x"));
    EXPECT_TRUE(delegate->log.lines.empty());
    bar->setScopeButtonTitles({"All", "Videos", "Music"});
    bar->setShowsScopeBar(true);
    bar->sizeToFit();
    UITestDriver::runUntilIdle();
    EXPECT_EQ(bar->bounds().height(), SearchBar::kHeight + SearchBar::kScopeBarHeight);
    auto scope = std::dynamic_pointer_cast<SegmentedControl>(bar->subviews().back());
    ASSERT_NE(scope, nullptr);
    Rect second = scope->rectForSegmentAtIndex(1);
    // The segment's rectangle is in the control's own coordinates, so its centre is converted
    // before the driver taps there.
    ASSERT_TRUE(UITestDriver::tapAt(scope->convertPointToView(second.center(), nullptr)));
    EXPECT_EQ(bar->selectedScopeButtonIndex(), 1);
    EXPECT_EQ(delegate->log.lines, (Lines{"scope 1"}));
    bar->setSelectedScopeButtonIndex(2);  // from code: untold
    EXPECT_EQ(delegate->log.lines.size(), 1u);
}
