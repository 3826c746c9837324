/*
 * Exercises the process-wide analytics state through its trackers, reading back recorded hits
 * instead of any network traffic, and checks that the machine name can be overridden.
 */
#include "platform/system/Analytics.h"

#include <gtest/gtest.h>

#include "platform/system/HardwareModel.h"

namespace {

using pf::Analytics;
using pf::AnalyticsHit;

// Trackers and the opt-out setting are static, so they are reset on both sides of each test.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { Analytics::reset(); }
    void TearDown() override { Analytics::reset(); }
};

TEST_F(AnalyticsTest, HitsCarryTheFieldsSetWhenTheyWereSent) {
    auto tracker = Analytics::trackerWithTrackingID("UA-1");
    EXPECT_EQ(Analytics::defaultTracker(), tracker);
    tracker->set(pf::analyticsCustomDimensionField(1), "Device Name: x");
    tracker->set(pf::kAnalyticsScreenName, "Video");
    tracker->sendScreenView();
    // Setting nullopt removes the field for later hits. The screen view already sent must keep
    // "Video", so a hit holds its own copy of the fields.
    tracker->set(pf::kAnalyticsScreenName, std::nullopt);
    tracker->sendEvent("Activity", "Operation Type: Upload", "label", std::nullopt);

    auto hits = tracker->sentHits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].type, AnalyticsHit::Type::ScreenView);
    EXPECT_EQ(hits[0].field("&cd"), "Video");
    EXPECT_EQ(hits[0].field("&cd1"), "Device Name: x");
    EXPECT_EQ(hits[1].type, AnalyticsHit::Type::Event);
    EXPECT_EQ(hits[1].field("&cd"), std::nullopt);
    EXPECT_EQ(hits[1].category, "Activity");
    EXPECT_EQ(hits[1].action, "Operation Type: Upload");
    EXPECT_FALSE(hits[1].value);
}

TEST_F(AnalyticsTest, NothingIsSentWhileOptedOut) {
    auto tracker = Analytics::defaultTracker();
    Analytics::setOptOut(true);
    tracker->sendScreenView();
    tracker->sendEvent("c", "a", "l", 3);
    EXPECT_TRUE(tracker->sentHits().empty());
    // Refused hits are counted but not kept for later: after opting in again, only the new event
    // is there.
    EXPECT_EQ(tracker->hitsRefusedByOptOut(), 2u);
    Analytics::setOptOut(false);
    tracker->sendEvent("c", "a", "l", 3);
    ASSERT_EQ(tracker->sentHits().size(), 1u);
    EXPECT_EQ(tracker->sentHits()[0].value, 3);
}

TEST(HardwareModelTest, SettableWithTheMachineNameAsDefault) {
    std::string machine = pf::HardwareModel::machine();
    EXPECT_FALSE(machine.empty());
    pf::HardwareModel::setMachine("iPad2,5");
    EXPECT_EQ(pf::HardwareModel::machine(), "iPad2,5");
    // Clearing the override brings back the name read at the start and leaves nothing changed for
    // other tests.
    pf::HardwareModel::setMachine(std::nullopt);
    EXPECT_EQ(pf::HardwareModel::machine(), machine);
}

}  // namespace
