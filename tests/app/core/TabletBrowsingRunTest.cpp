// The running program on a tablet (`--tablet`), as the console takes it: the
// whole launch of main.cpp with the tablet's root screen, its action bar and
// category container, the first run's getting-started cards walked through,
// the Videos category the connection opens by itself, then Photos chosen in
// the browse menu of the bar and its first page asked of the simulated device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang (a loaded machine under a sanitizer is slow).
constexpr int kTabletStepBoundMs = 120000;

/// A screen that has just appeared ignores touches for half a second, as a
/// person's first tap may be: the tap is repeated until its screen comes.
std::string tabletTapUntil(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                           const std::vector<std::string>& absent) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::string shown = runtest::screenAfter(program, command, parts, 3000, absent);
        if (!shown.empty()) return shown;
    }
    return {};
}

class TabletBrowsingRunTest : public pftest::HomeTest {};

TEST_F(TabletBrowsingRunTest, ATabletLaunchShowsTheRootAndOpensACategoryFromTheBrowseMenu) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--tablet"}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    // 1. The root's shell: the shared action bar over the category container, on the tablet.
    const std::string shell =
        runtest::screenWith(app,
                            {"VLMainViewController", "NavigationController", "button image:icon-menu",
                             "button \"On Test Tablet\"", "button image:icon-notif"},
                            kTabletStepBoundMs);
    ASSERT_FALSE(shell.empty()) << app.output;
    EXPECT_EQ(shell.find("VLBrowseViewControlleriPhone"), std::string::npos) << "a phone screen: " << shell;
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kTabletStepBoundMs)) << app.output;

    // 2. The first run's cards over it, walked to their last (the Wi-Fi card) and closed.
    std::string card =
        runtest::screenWith(app, {"VLGettingStartedViewController", "button \"Next\""}, kTabletStepBoundMs);
    ASSERT_FALSE(card.empty()) << app.output;
    for (int taps = 0; taps < 8 && card.find("[Done]") == std::string::npos; ++taps) {
        card = runtest::screenAfter(app, "tap Next", {"VLGettingStartedViewController"}, kTabletStepBoundMs);
        ASSERT_FALSE(card.empty()) << app.output;
    }
    ASSERT_NE(card.find("[Done]"), std::string::npos) << card;
    // 3. The new device's stored category, Videos, opened by the connection in the container.
    const std::string videos =
        runtest::screenAfter(app, "tap Done", {"VLMoviesCategoryViewController", "Alpine Crossing", "\"Videos\""},
                             kTabletStepBoundMs, {"VLGettingStartedViewController"});
    ASSERT_FALSE(videos.empty()) << app.output;
    // The bell's lesson lies over the screen until its close button is tapped (the only plain button).
    if (videos.find("VLOpenNotificationsLessonViewController") != std::string::npos) {
        ASSERT_FALSE(tabletTapUntil(app, "tap button", {"VLMoviesCategoryViewController"},
                                    {"VLOpenNotificationsLessonViewController"})
                         .empty())
            << app.output;
    }

    // 4. Browse in the shared bar opens the menu with the device's categories.
    const std::string menu = runtest::screenAfter(
        app, "tap icon-menu", {"VLBrowseTableViewControlleriPhone", "row 0.1 \"Photos\" \"6\"", "\"On SimDrive\""},
        kTabletStepBoundMs);
    ASSERT_FALSE(menu.empty()) << app.output;

    // 5. Photos: its screen in the container with the device's first page, the menu closed.
    const long since = device.requests().empty() ? 0 : device.requests().back().seq;
    const std::string photos = runtest::screenAfter(
        app, "tap Photos",
        {"VLPhotosCategoryViewController", "\"Photos\" (disabled)", "Albums", "Beach.png", "Garden.png", "Lake.png"},
        kTabletStepBoundMs, {"VLBrowseTableViewControlleriPhone", "VLMoviesCategoryViewController"});
    ASSERT_FALSE(photos.empty()) << app.output;
    bool firstPage = false;
    for (const auto& request : device.requests(since)) {
        if (request.endpoint != "getPhoto.psp") continue;
        const auto* start = request.param("start");
        const auto* count = request.param("count");
        firstPage = firstPage || (start && start->value == "0" && count && count->value == "28");
    }
    EXPECT_TRUE(firstPage) << "no first page of 28 photos asked of the device";

    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
