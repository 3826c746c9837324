// The running program on a tablet (`--tablet`), as the console takes it: the
// whole launch of main.cpp with the tablet's root screen, its action bar and
// category container, the first run's getting-started cards walked through,
// the Videos category the connection opens by itself, then Photos chosen in
// the browse menu of the bar and its first page asked of the simulated device.

#include <gtest/gtest.h>

#include <map>
#include <regex>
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
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--tablet"},
                         PELLORAN_APP_BINARY, true, pftest::GettingStarted::FirstRun);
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

/// One step of a path: the command, what the screen then holds and lacks.
struct TabletStep {
    std::string command;
    std::vector<std::string> shown;
    std::vector<std::string> absent = {};
};

/// A path of taps from the videos screen and where it ends; `back` returns to the videos screen.
struct TabletPath {
    std::string name;
    std::vector<TabletStep> steps;
    std::vector<TabletStep> back;
};

/// The launched tablet walked through its first-run cards to the videos screen, the bell's lesson closed.
std::string tabletAtVideos(runtest::Program& app) {
    std::string card =
        runtest::screenWith(app, {"VLGettingStartedViewController", "button \"Next\""}, kTabletStepBoundMs);
    if (card.empty()) return {};
    for (int taps = 0; taps < 8 && card.find("[Done]") == std::string::npos; ++taps) {
        card = runtest::screenAfter(app, "tap Next", {"VLGettingStartedViewController"}, kTabletStepBoundMs);
        if (card.empty()) return {};
    }
    std::string videos = runtest::screenAfter(app, "tap Done", {"VLMoviesCategoryViewController", "Alpine Crossing"},
                                              kTabletStepBoundMs, {"VLGettingStartedViewController"});
    if (videos.find("VLOpenNotificationsLessonViewController") != std::string::npos)
        videos = tabletTapUntil(app, "tap button", {"VLMoviesCategoryViewController"},
                                {"VLOpenNotificationsLessonViewController"});
    return videos;
}

/// The number the bell's badge shows, or -1.
long badgeOf(const std::string& screen) {
    std::smatch found;
    if (!std::regex_search(screen, found, std::regex("icon-notif badge \"([0-9]+)\""))) return -1;
    return std::stol(found[1]);
}

/// The rows of the notifications panel's list.
long panelRows(const std::string& screen) {
    const auto at = screen.find("VLNotificationsViewController");
    if (at == std::string::npos) return -1;
    long rows = 0;
    const std::regex row("\n +row 0\\.[0-9]+ ");
    for (auto it = std::sregex_iterator(screen.begin() + static_cast<long>(at), screen.end(), row);
         it != std::sregex_iterator(); ++it)
        ++rows;
    return rows;
}

// The tablet as a person uses it, over the real program and the simulated
// device: each path of taps from the videos screen ends on its screen,
// pop-over or alert (every browse-menu row, every More-menu item, the bell's
// panel filled from the stored notifications, the settings rows, a chosen
// filter with its header and the narrowed list), and Change Name's Done
// reaches the device with the new name.
TEST_F(TabletBrowsingRunTest, EveryMenuItemAndPanelOfTheTabletReachesItsScreen) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--tablet"},
                         PELLORAN_APP_BINARY, true, pftest::GettingStarted::FirstRun);
    ASSERT_TRUE(app.started());
    ASSERT_FALSE(tabletAtVideos(app).empty()) << app.output;

    const TabletStep toMenu{"tap icon-menu", {"VLBrowseTableViewControlleriPhone", "\"On SimDrive\""}};
    const TabletStep toMore{"tap icon-more", {"row 2.0 \"Settings\""}};
    const std::vector<TabletStep> backToVideos{
        toMenu,
        {"tap Videos", {"VLMoviesCategoryViewController", "Alpine Crossing"}, {"VLBrowseTableViewControlleriPhone"}}};
    const std::vector<TabletPath> paths = {
        {"browse: Photos",
         {toMenu,
          {"tap Photos", {"VLPhotosCategoryViewController", "Beach.png"}, {"VLBrowseTableViewControlleriPhone"}}},
         backToVideos},
        {"browse: Music",
         {toMenu, {"tap Music", {"VLMusicCategoryViewController"}, {"VLBrowseTableViewControlleriPhone"}}},
         backToVideos},
        {"browse: Documents",
         {toMenu, {"tap Documents", {"VLDocumentsCategoryViewController"}, {"VLBrowseTableViewControlleriPhone"}}},
         backToVideos},
        {"browse: Recent",
         {toMenu, {"tap Recent", {"VLRecentlyViewedCategoryViewController"}, {"VLBrowseTableViewControlleriPhone"}}},
         backToVideos},
        {"browse: the device's folders",
         {toMenu, {"tap On SimDrive", {"VLFolderCategoryViewController"}, {"VLBrowseTableViewControlleriPhone"}}},
         backToVideos},
        {"browse: the tablet's own files",
         {toMenu, {"tap On Test Tablet", {"VLFolderCategoryViewController"}, {"VLBrowseTableViewControlleriPhone"}}},
         backToVideos},
        {"more: Settings",
         {toMore, {"tap Settings", {"VLSettingsMenuTableViewControllerViewController", "Pelloran Wi-Fi Settings"}}},
         {{"tap Close", {"VLMoviesCategoryViewController"}, {"VLSettingsMenuTableViewControllerViewController"}}}},
        {"more: Sort by",
         {toMore, {"tap Sort by", {"alert \"Sort by\" [Title", "[Cancel]"}}},
         {{"alert Cancel", {"VLMoviesCategoryViewController"}, {"alert \"Sort by\""}}}},
        {"more: Open File",
         {toMore, {"tap Open File", {"DocumentMenuViewController", "button \"Documents\""}}},
         {{"tap Cancel", {"VLMoviesCategoryViewController"}, {"DocumentMenuViewController"}}}},
        {"bar: Search",
         {{"tap icon-search", {"VLSearchViewController \"Search\""}}},
         {{"tap icon-search", {"VLMoviesCategoryViewController"}, {"VLSearchViewController"}}}},
        {"bar: Edit",
         {{"tap icon-select", {"button \"Select Items - 0 selected\"", "button \"Actions\""}}},
         {{"tap Cancel", {"button image:icon-more"}, {"Select Items"}}}},
        {"settings rows",
         {toMore,
          {"tap Settings", {"VLSettingsMenuTableViewControllerViewController"}},
          {"tap Application Settings", {"VLSettingsTableViewControlleriPhone"}},
          {"back", {"VLSettingsMenuTableViewControllerViewController"}},
          {"tap About", {"VLSettingsTableViewControlleriPhone"}},
          {"back", {"VLSettingsMenuTableViewControllerViewController"}},
          {"tap Pelloran Wi-Fi Settings", {"row 0.0 \"Change Name\"", "row 6.0 \"Advanced\""}},
          {"tap Advanced", {"VLSettingsAdvancedScreenTableViewControlleriPhone \"Advanced\""}},
          {"back", {"row 0.0 \"Change Name\""}}},
         {{"tap Close", {"VLMoviesCategoryViewController"}, {"VLSettingsTableViewControlleriPhone"}}}},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        for (const auto* steps : {&path.steps, &path.back}) {
            for (const auto& step : *steps) {
                ASSERT_FALSE(tabletTapUntil(app, step.command, step.shown, step.absent).empty())
                    << step.command << "\n"
                    << app.output.substr(app.output.size() > 6000 ? app.output.size() - 6000 : 0);
            }
        }
    }

    // The bell: the panel's rows are the notifications its badge counts.
    const std::string panel = tabletTapUntil(app, "tap icon-notif", {"VLNotificationsViewController", "row 0.0 "}, {});
    ASSERT_FALSE(panel.empty()) << app.output;
    EXPECT_GT(badgeOf(panel), 0) << panel;
    EXPECT_EQ(panelRows(panel), badgeOf(panel)) << panel;
    ASSERT_FALSE(
        tabletTapUntil(app, "tap icon-notif", {"VLMoviesCategoryViewController"}, {"VLNotificationsViewController"})
            .empty());

    // More > Filter: a chosen genre shows the filters header and narrows the list the device sends.
    for (const TabletStep& step : std::vector<TabletStep>{
             toMore,
             {"tap Filter", {"VLFiltersViewController", "label \"Genre\""}},
             {"tap Genre", {"VLFilterContentViewController", "label \"Nature\""}},
             {"tap Nature", {"(checkmark) (selected)"}},
             {"tap Done",
              {"VLFiltersHintBarViewController", "label \"Nature\"", "Evening Storm", "Glacier Walk"},
              {"VLFiltersViewController", "VLFilterContentViewController", "Alpine Crossing"}},
             {"tap x", {"Alpine Crossing", "Evening Storm"}, {"VLFiltersHintBarViewController"}}}) {
        ASSERT_FALSE(tabletTapUntil(app, step.command, step.shown, step.absent).empty()) << step.command << "\n"
                                                                                         << app.output;
    }
    bool filtered = false;
    for (const auto& request : device.requests()) {
        const auto* filters = request.param("filters");
        filtered = filtered || (request.endpoint == "getFilteredItems.psp" && filters &&
                                filters->value == "{\"Genre\":[\"Nature\"]}");
    }
    EXPECT_TRUE(filtered) << "no filtered listing asked of the device";

    // Settings > Wi-Fi Settings > Change Name: a refused name is shown, not sent; a good one reaches the device.
    for (const TabletStep& step : std::vector<TabletStep>{
             toMore,
             {"tap Settings", {"VLSettingsMenuTableViewControllerViewController"}},
             {"tap Pelloran Wi-Fi Settings", {"row 0.0 \"Change Name\""}},
             {"tap Change Name", {"VLSettingsDialogTableViewControlleriPhone \"Change Name\"", "(editing)"}},
             {"tap Done", {"alert \"Invalid Characters\""}},
             {"alert Ok", {"field \"\" (editing)"}, {"alert \"Invalid Characters\""}},
             {"type Den Drive", {"field \"Den Drive\""}},
             {"tap Done", {"alert \"Disconnecting\""}}}) {
        ASSERT_FALSE(tabletTapUntil(app, step.command, step.shown, step.absent).empty()) << step.command << "\n"
                                                                                         << app.output;
    }
    long renames = 0;
    std::string sent;
    for (const auto& request : device.requests()) {
        if (request.endpoint != "changeSSID.psp") continue;
        ++renames;
        if (const auto* ssid = request.param("ssid")) sent = ssid->value;
    }
    EXPECT_EQ(renames, 1) << "the refused name was not sent, the good one once";
    EXPECT_EQ(sent, "Den Drive");

    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

/// How many requests of `endpoint` the device has had, and the value of `param` in the last.
long requestsTo(pftest::SimDevice& device, const std::string& endpoint, const std::string& param = {},
                std::string* last = nullptr) {
    long count = 0;
    for (const auto& request : device.requests()) {
        if (request.endpoint != endpoint) continue;
        ++count;
        if (const auto* p = param.empty() ? nullptr : request.param(param); p && last) *last = p->value;
    }
    return count;
}

// The device's settings on the tablet, each row as a person uses it over the
// real program and the simulated device: the Wi-Fi password's change (Next
// only once it is long enough, the re-entry) and turning it off (a wrong
// password told, the right one sent); Auto Upload and Remote Access open their screens;
// Shut Down and Restart ask first, send nothing when cancelled and reach the
// device as their requests once confirmed.
TEST_F(TabletBrowsingRunTest, TheTabletsDeviceSettingsConfirmAndReachTheDevice) {
    const std::vector<TabletStep> toMenu{{"tap icon-more", {"row 2.0 \"Settings\""}},
                                         {"tap Settings", {"VLSettingsMenuTableViewControllerViewController"}}};
    std::vector<TabletStep> toDevice = toMenu;
    toDevice.push_back({"tap Pelloran Wi-Fi Settings", {"row 1.0 \"Shut Down\"", "row 2.0 \"Restart\""}});
    // Closed once the presented settings are gone whole: a menu opened while they still leave presents nothing.
    const TabletStep close{"tap Close",
                           {"VLMoviesCategoryViewController"},
                           {"VLSettingsMenuTableViewControllerViewController", "VLNavigationViewControlleriPhone"}};
    struct SettingsPath {
        std::string name;
        std::vector<TabletStep> steps;
        std::string endpoint;  // what the device then gets, once; empty: nothing new
        std::string param = {};
        std::string value = {};  // in the last of them
        long times = 1;
    };
    auto via = [](std::vector<TabletStep> first, const std::vector<TabletStep>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    const std::vector<SettingsPath> paths = {
        {"Auto Upload and Remote Access",
         via(toMenu, {{"tap Auto Upload",
                       {"VLSettingsTableViewControlleriPhone", "label \"Enable Auto Upload\"", "switch off"}},
                      {"back", {"row 0.3 \"Remote Access\""}, {"label \"Enable Auto Upload\""}},
                      {"tap Remote Access", {"VLRemoteAccessTableViewController \"Remote Access\"", "\"Sign in\""}},
                      close}),
         ""},
        {"Shut Down cancelled",
         via(toDevice, {{"tap Shut Down", {"action sheet \"This will shut down your"}},
                        {"alert Cancel", {"row 1.0 \"Shut Down\""}, {"action sheet"}},
                        close}),
         ""},
        {"Change Wi-Fi password",
         via(toDevice, {{"tap Change Wi-Fi password", {"\"Change Password\"", "(editing)"}},
                        // Next stays off until the password is long enough.
                        {"type short", {"[Next (disabled)]"}},
                        {"type 9999", {"[Next]"}, {"[Next (disabled)]"}},
                        {"tap Next", {"Re-enter your new password", "(editing)"}},
                        {"type short9999", {"[Done]"}, {"[Done (disabled)]"}},
                        {"tap Done", {"alert \"Disconnecting\""}},
                        {"alert Ok", {"VLMainViewController"}, {"alert ", "Change Password"}}}),
         "changepwd.psp", "password", "short9999"},
        {"Turn the Wi-Fi password off",
         via(toDevice, {{"tap Turn Wi-Fi password", {"\"Turn Off Password\"", "(editing)"}},
                        {"type Wrong999", {"(editing)"}},
                        {"tap Done", {"cell \"Incorrect Password\"", "field \"\""}},
                        {"tap field", {"(editing)"}},
                        {"type drive-secret", {"[Done]"}, {"[Done (disabled)]"}},
                        {"tap Done", {"alert \"Disconnecting\""}},
                        {"alert Ok", {"VLMainViewController"}, {"alert ", "Turn Off Password"}}}),
         "disablePelloranEncryption.psp", "oldPassword", "drive-secret", 2},
        {"Restart",
         via(toDevice,
             {{"tap Restart", {"action sheet \"This will restart your"}},
              {"alert Restart", {"VLMainViewController"}, {"action sheet", "VLSettingsTableViewControlleriPhone"}}}),
         "reboot.psp"},
        {"Shut Down",
         via(toDevice,
             {{"tap Shut Down", {"action sheet \"This will shut down your"}},
              {"alert Shut Down", {"VLMainViewController"}, {"action sheet", "VLSettingsTableViewControlleriPhone"}}}),
         "shutdown.psp"},
    };
    const std::vector<std::string> watched = {"changepwd.psp", "disablePelloranEncryption.psp", "reboot.psp",
                                              "shutdown.psp", "restoreFactory.psp"};
    // Each path on a tablet and device of its own: a device action ends the service until the tablet
    // finds its device again, which the stand-in's Wi-Fi does not model.
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        pftest::SimDevice device;
        ASSERT_TRUE(device.running());
        pftest::TempHome home;
        runtest::Program app(home.path(), {"--screen-text", "--device", device.address(), "--tablet"},
                             PELLORAN_APP_BINARY, true, pftest::GettingStarted::FirstRun);
        ASSERT_TRUE(app.started());
        ASSERT_FALSE(tabletAtVideos(app).empty()) << app.output;
        for (const auto& step : path.steps)
            ASSERT_FALSE(tabletTapUntil(app, step.command, step.shown, step.absent).empty())
                << step.command << "\n"
                << app.output.substr(app.output.size() > 6000 ? app.output.size() - 6000 : 0);
        for (const auto& endpoint : watched) {
            std::string value;
            const long now = requestsTo(device, endpoint, endpoint == path.endpoint ? path.param : "", &value);
            EXPECT_EQ(now, endpoint == path.endpoint ? path.times : 0) << endpoint;
            if (endpoint == path.endpoint && !path.param.empty()) {
                EXPECT_EQ(value, path.value) << endpoint;
            }
        }
        EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
    }
}

}  // namespace
