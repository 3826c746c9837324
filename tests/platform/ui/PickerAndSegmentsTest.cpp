#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

using namespace pf;
using Lines = std::vector<std::string>;

namespace {

class Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<std::vector<std::string>> rows{{"00", "01", "02", "03"}, {"AM", "PM"}};
    pftest::Log log;

    long numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) override {
        return static_cast<long>(rows.size());
    }
    long numberOfRowsInComponent(const std::shared_ptr<PickerView>&, long c) override {
        return static_cast<long>(rows[static_cast<std::size_t>(c)].size());
    }
    std::optional<std::string> titleForRow(const std::shared_ptr<PickerView>&, long row, long c) override {
        return rows[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)];
    }
    void didSelectRow(const std::shared_ptr<PickerView>&, long row, long c) override {
        log("select " + std::to_string(row) + " in " + std::to_string(c));
    }
};

class PickerAndSegmentsTest : public pftest::UITest {
protected:
    void SetUp() override {
        pftest::UITest::SetUp();
        screen = ViewController::create();
        UITestDriver::showRoot(screen);
    }
    std::shared_ptr<ViewController> screen;
};

}  // namespace

TEST_F(PickerAndSegmentsTest, APickerKeepsItsSelectionsWithinTheRowsAcrossReloads) {
    auto wheels = std::make_shared<Wheels>();
    auto picker = PickerView::create();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    screen->view()->addSubview(picker);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 4);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    picker->selectRow(3, 0, false);  // from code: untold
    EXPECT_TRUE(picker->userSelectRow(1, 1));
    EXPECT_FALSE(picker->userSelectRow(2, 1));  // no such row
    EXPECT_EQ(wheels->log.lines, (Lines{"select 1 in 1"}));
    EXPECT_EQ(UITestDriver::screenText(), "window (key)\n  ViewController\n    picker \"03\" | \"PM\"\n");
    // Fewer rows: the selection moves back to the last; none left: no selection.
    wheels->rows[0] = {"00", "01"};
    wheels->rows[1].clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_EQ(picker->screenText(), "picker \"01\" | -");
    EXPECT_EQ(picker->rowSizeForComponent(0), (Size{160, PickerView::kDefaultRowHeight}));
}

TEST_F(PickerAndSegmentsTest, ATapOnASegmentSelectsItAndSendsValueChangedOnce) {
    auto control = SegmentedControl::create({"Grid", "List", "Map"});
    control->setFrame(Rect(10, 100, 300, SegmentedControl::kHeight));
    screen->view()->addSubview(control);
    Lines events;
    control->addTarget([&] { events.push_back("changed to " + std::to_string(control->selectedSegmentIndex())); },
                       kControlEventValueChanged);
    auto tap = [&](long i) {
        return UITestDriver::tapAt(control->convertPointToView(control->rectForSegmentAtIndex(i).center(), nullptr));
    };
    EXPECT_EQ(control->rectForSegmentAtIndex(1), Rect(100, 0, 100, SegmentedControl::kHeight));
    EXPECT_TRUE(tap(1));
    EXPECT_TRUE(tap(1));  // already selected: nothing new
    control->setEnabledForSegmentAtIndex(false, 2);
    EXPECT_TRUE(tap(2));
    EXPECT_EQ(events, (Lines{"changed to 1"}));
    EXPECT_EQ(control->screenText(), "segments \"Grid\" [\"List\"] \"Map\" (disabled)");
    control->setSelectedSegmentIndex(0);  // from code: no event
    EXPECT_EQ(events.size(), 1u);
    // Fixed widths take their share first; a momentary control lets go again.
    control->setWidthForSegmentAtIndex(50, 0);
    EXPECT_EQ(control->rectForSegmentAtIndex(1), Rect(50, 0, 125, SegmentedControl::kHeight));
    control->setMomentary(true);
    EXPECT_TRUE(tap(1));
    EXPECT_EQ(events.back(), "changed to 1");
    EXPECT_EQ(control->selectedSegmentIndex(), kSegmentedControlNoSegment);
    control->insertSegmentWithTitle("First", 0);
    control->removeSegmentAtIndex(3);
    EXPECT_EQ(control->numberOfSegments(), 3);
    EXPECT_EQ(control->titleForSegmentAtIndex(0), "First");
}
