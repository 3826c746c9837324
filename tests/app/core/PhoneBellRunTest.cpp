// The bell on the phone in the running program against the simulated device:
// its panel lists the rows its badge counts (the finished-activities group,
// which the badge leaves out, aside).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/foundation/Home.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

constexpr int kBellStepBoundMs = 120000;
const std::string kBellPanel = "VLNotificationsViewController \"Notifications\"";

/// The badge's count and the panel's rows counted as the badge counts them, read from one screen.
struct BellReading {
    long badge = -1;
    long rows = 0;
};

BellReading readBell(const std::string& screen) {
    BellReading reading;
    const std::string badge = "icon-notif badge \"";
    if (const std::size_t at = screen.find(badge); at != std::string::npos)
        reading.badge = std::atol(screen.c_str() + at + badge.size());
    const std::size_t panel = screen.find(kBellPanel);
    if (panel == std::string::npos) return reading;
    std::istringstream lines(screen.substr(panel));
    long last = -1;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t row = line.find("row 0.");
        if (row == std::string::npos || line.find("\"Complete Activities\"") != std::string::npos) continue;
        last = std::max(last, std::atol(line.c_str() + row + 6));
    }
    reading.rows = last + 1;
    return reading;
}

class PhoneBellRunTest : public pftest::HomeTest {};

TEST_F(PhoneBellRunTest, ThePanelListsTheRowsTheBadgeCounts) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kBellStepBoundMs)) << app.output;
    ASSERT_FALSE(
        runtest::screenWith(app, {"VLItemVideosViewControlleriPhone", "icon-notif badge"}, kBellStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    ASSERT_FALSE(runtest::screenAfter(app, "tap icon-notif", {kBellPanel}, kBellStepBoundMs).empty()) << app.output;
    // The last rows are below the panel's fold; counts that are still coming in are read again.
    BellReading reading;
    std::string shown;
    for (int attempt = 0; attempt < 20; ++attempt) {
        shown = runtest::screenAfter(app, "scroll bottom", {kBellPanel, "icon-notif badge"}, 5000);
        reading = readBell(shown);
        if (reading.badge > 0 && reading.rows == reading.badge) break;
        (void)app.readUntilLine([](const std::string&) { return false; }, 500);
    }
    EXPECT_GT(reading.badge, 0) << shown;
    EXPECT_EQ(reading.rows, reading.badge) << shown;
    EXPECT_EQ(shown.find("All Notifications Read!"), std::string::npos) << shown;
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
