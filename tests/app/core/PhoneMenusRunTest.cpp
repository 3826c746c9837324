// The phone's menus and buttons in the running program, against the simulated
// device (a drive that reports its battery and power modes): each path of
// taps, from the browse menu or from a content list, ends on the screen or
// alert it opens, named by its controller or title, and the next path starts
// where this one left the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang.
constexpr int kMenusStepBoundMs = 60000;

/// A command and what the screen then holds (and does not).
struct Step {
    std::string command;
    std::vector<std::string> shown;
    std::vector<std::string> absent = {};
};

struct Path {
    std::string name;
    std::vector<Step> steps;
};

const std::string kMenu = "\"Media Libraries\"";
const std::string kMenuBack = "button image:arrow-back";
const std::string kSettingsMenu = "VLSettingsMenuTableViewControllerViewController \"Settings\"";

/// A content screen opened from the menu (holding `content` once loaded, when named), and back to the menu.
Path menuRow(const std::string& row, const std::string& screen, const std::string& content = {}) {
    std::vector<std::string> shown{screen};
    if (!content.empty()) shown.push_back(content);
    return {"menu row " + row, {{"tap " + row, shown}, {"back", {kMenu, kMenuBack}}}};
}

/// A settings row from the settings menu, and back once the pushed screen has gone.
std::vector<Step> settingsRow(const std::string& row, const std::string& screen, const std::string& holding) {
    return {{"row " + row, {screen, holding}, {kSettingsMenu}}, {"back", {kSettingsMenu}, {screen}}};
}

std::vector<Path> phonePaths() {
    const Step moreFromMenu{"tap icon-more", {"row 0.0 \"Open File\"", "row 0.1 \"Settings\"", "\"80% Battery\""}};
    const Step moreFromList{"tap icon-more", {"\"Edit\"", "\"Search\"", "\"Sort by\"", "\"Filter\"", "\"Settings\""}};
    return {
        {"the menu", {{"back", {kMenu, kMenuBack}}}},
        {"menu row Moments",
         {{"tap Moments", {"VLMomentsNavigationController", "VLMomentsViewController"}},
          {"tap Back", {kMenu, kMenuBack}, {"VLMomentsViewController"}}}},
        menuRow("Videos", "VLItemVideosViewControlleriPhone"),
        menuRow("Photos", "VLItemPhotosViewControlleriPhone"),
        menuRow("Music", "VLItemMusicBaseViewControlleriPhone"),
        menuRow("Documents", "VLItemDocumentsViewControlleriPhone"),
        menuRow("Recent", "VLRecentlyViewedViewControlleriPhone"),
        // The back comes once the device's folders are listed, as a person's would.
        menuRow("On SimDrive", "VLItemFolderBrowseViewControlleriPhone", "label \"Documents\""),
        {"menu More > Settings, each settings row",
         [&] {
             std::vector<Step> steps{moreFromMenu,
                                     {"tap Settings", {kSettingsMenu, "\"Application Settings\"", "[Close]"}}};
             for (const auto& row :
                  {settingsRow("Application Settings", "VLSettingsTableViewControlleriPhone", "\"App Version\""),
                   settingsRow("Pelloran Wi-Fi Settings", "VLSettingsTableViewControlleriPhone", "\"Change Name\""),
                   settingsRow("Auto Upload", "VLSettingsTableViewControlleriPhone", "\"Enable Auto Upload\""),
                   settingsRow("Remote Access", "VLRemoteAccessTableViewController", "\"Sign in\""),
                   settingsRow("Power Settings", "VLSettingsTableViewControlleriPhone", "\"Energy Conservation\"")})
                 steps.insert(steps.end(), row.begin(), row.end());
             steps.push_back({"tap Close", {kMenu}, {kSettingsMenu}});
             return steps;
         }()},
        {"menu More > battery",
         {moreFromMenu,
          {"tap Battery", {"VLSettingsTableViewControlleriPhone", "\"Energy Conservation\"", "[Close]"}},
          {"tap Close", {kMenu}, {"Energy Conservation"}}}},
        {"the bell",
         {{"tap icon-notif", {"VLNotificationsViewController \"Notifications\""}},
          {"tap icon-notif", {kMenu}, {"VLNotificationsViewController"}}}},
        {"list More > Sort by",
         {{"tap Videos", {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}},
          moreFromList,
          {"tap Sort by", {"action sheet \"Sort by\"", "[Cancel]"}},
          {"alert Cancel", {"VLItemVideosViewControlleriPhone"}, {"action sheet"}}}},
        {"list More > Filter",
         {moreFromList,
          {"tap Filter", {"VLFiltersViewController", "button \"Done\""}},
          {"tap Done", {"VLItemVideosViewControlleriPhone"}, {"VLFiltersViewController"}}}},
        {"list More > Search",
         {moreFromList,
          {"tap Search", {"VLSearchViewController \"Search\"", "field placeholder \"Search videos...\""}},
          {"tap icon-menu", {"VLItemVideosViewControlleriPhone"}, {"VLSearchViewController"}}}},
        {"list More > Edit",
         {moreFromList,
          {"tap Edit", {"Select Items"}},
          {"tap Cancel", {"VLItemVideosViewControlleriPhone"}, {"Select Items"}}}},
        {"list More > Settings",
         {moreFromList,
          {"tap Settings", {kSettingsMenu}},
          {"tap Close", {"VLItemVideosViewControlleriPhone"}, {kSettingsMenu}}}},
        {"list More > battery",
         {moreFromList,
          {"tap Battery", {"\"Energy Conservation\""}},
          {"tap Close", {"VLItemVideosViewControlleriPhone"}, {"Energy Conservation"}}}},
        {"list bell",
         {{"tap icon-notif", {"VLNotificationsViewController \"Notifications\""}},
          {"tap icon-notif", {"VLItemVideosViewControlleriPhone"}, {"VLNotificationsViewController"}}}},
    };
}

/// Walks the paths in order, each step once the screen has settled after the one before.
void walk(runtest::Program& app, const std::vector<Path>& paths) {
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        for (const Step& step : path.steps) {
            // A person's hand: the screen has settled before the next touch.
            (void)app.readUntilLine([](const std::string&) { return false; }, 300);
            const std::string shown =
                runtest::screenAfter(app, step.command, step.shown, kMenusStepBoundMs, step.absent);
            ASSERT_FALSE(shown.empty()) << path.name << ": after \"" << step.command << "\"\n"
                                        << app.output.substr(app.output.size() > 6000 ? app.output.size() - 6000 : 0);
        }
    }
}

class PhoneMenusRunTest : public pftest::HomeTest {};

TEST_F(PhoneMenusRunTest, EveryMenuEntryAndButtonOpensItsScreen) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    // A drive whose API list names its battery and power modes.
    device.familyControl("apiversions", pf::Dictionary{{"revision", "4.0.0"}});
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kMenusStepBoundMs)) << app.output;
    // The stored category (Videos for a new device) opens by itself first.
    ASSERT_FALSE(
        runtest::screenWith(app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}, kMenusStepBoundMs).empty())
        << app.output;
    walk(app, phonePaths());
    if (HasFatalFailure()) return;
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST_F(PhoneMenusRunTest, NowPlayingOpensAgainFromTheListAfterDoneWhileASongPlays) {
    // One song long enough to be still playing while the menus are used.
    pftest::TempDir library;
    pftest::writeSongLibrary(library.path(), {{"Across the Bay", "bay.mp3", "Mira Vale", "Tides", "Folk", 1, 120}});
    pftest::makeMP3Song(pftest::musicFile(library.path(), "bay.mp3"), 120);
    pftest::SimDevice device(pftest::SimDevice::Options{library.path()});
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kMenusStepBoundMs)) << app.output;
    ASSERT_FALSE(runtest::screenWith(app, {"VLItemVideosViewControlleriPhone"}, kMenusStepBoundMs).empty())
        << app.output;
    const Path nowPlaying{
        "now playing, and again after Done from the list's More",
        {{"back", {kMenu, kMenuBack}},
         {"tap Music", {"VLItemMusicBaseViewControlleriPhone", "Across the Bay"}},
         {"tap Across the Bay", {"VLNowPlayingViewControlleriPhone \"Now Playing\"", "[Done]"}},
         // The list fetches its page again as it reappears; the menu opens on the settled list.
         {"tap Done", {"VLItemMusicBaseViewControlleriPhone", "Across the Bay"}, {"VLNowPlayingViewControlleriPhone"}},
         {"tap icon-more", {"row 0.1 \"Now Playing\"", "\"Sort by\""}, {"VLNowPlayingViewControlleriPhone"}},
         {"tap Now Playing", {"VLNowPlayingViewControlleriPhone \"Now Playing\""}},
         {"tap Done", {"VLItemMusicBaseViewControlleriPhone"}, {"VLNowPlayingViewControlleriPhone"}}}};
    walk(app, {nowPlaying});
    if (HasFatalFailure()) return;
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

}  // namespace
