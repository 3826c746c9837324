// The phone's menus and buttons in the running program, against the simulated
// device (a drive that reports its battery and power modes): each path of
// taps, from the browse menu or from a content list, ends on the screen or
// alert it opens, named by its controller or title, and the next path starts
// where this one left the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "support/MediaFixtures.h"
#include "support/NetworkNamespaces.h"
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

/// A row of a settings screen (titled `title`) and what it opens, left by `leave` back to that screen.
std::vector<Step> screenRow(const std::string& title, const std::string& row, const std::vector<std::string>& opens,
                            const std::string& leave) {
    const std::string screen = "navigation bar: <\"Settings\" \"" + title + "\"";
    std::vector<std::string> shown = opens;
    return {{"row " + row, shown}, {leave, {screen}, {opens.front()}}};
}

/// A settings screen opened from the settings menu, each of its rows tapped and left, back to the menu.
std::vector<Step> settingsScreen(const std::string& menuRow, const std::string& title,
                                 const std::vector<std::vector<Step>>& rows) {
    const std::string screen = "navigation bar: <\"Settings\" \"" + title + "\"";
    std::vector<Step> steps{{"row " + menuRow, {"VLSettingsTableViewControlleriPhone", screen}, {kSettingsMenu}}};
    for (const auto& row : rows) steps.insert(steps.end(), row.begin(), row.end());
    // Back once the screen's view has gone: a tap on the menu meanwhile would land on the leaving screen.
    steps.push_back({"back", {kSettingsMenu}, {"VLSettingsTableViewControlleriPhone"}});
    return steps;
}

std::vector<Path> phonePaths() {
    const Step moreFromMenu{"tap icon-more", {"row 0.0 \"Open File\"", "row 0.1 \"Settings\"", "\"80% Battery\""}};
    const Step moreFromList{"tap icon-more", {"\"Edit\"", "\"Search\"", "\"Sort by\"", "\"Filter\"", "\"Settings\""}};
    const Step settingsFromMenu{"tap Settings", {kSettingsMenu, "\"Application Settings\"", "[Close]"}};
    const std::string wifiSettings = "Pelloran Wi-Fi Settings";
    return {
        {"the menu", {{"back", {kMenu, kMenuBack}}}},
        // The diagram of how the phone reaches the device: here through a router
        // (the device's address is on the machine's own network), so device selection.
        {"the connectivity diagram",
         {{"tap Connected to Pelloran Wi-Fi netw\xE2\x80\xA6",
           {"VLZRVConnectionsTableViewController \"Connect to a device\"", "\"SELECT A DEVICE TO CONNECT TO...\"",
            "row 2.0 \"Pelloran Wi-Fi\" image:_checkbox_checkOnly"}},
          {"tap Done", {kMenu}, {"VLZRVConnectionsTableViewController"}}}},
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
             std::vector<Step> steps{moreFromMenu, settingsFromMenu};
             for (const auto& row :
                  {settingsRow("Application Settings", "VLSettingsTableViewControlleriPhone", "\"App Version\""),
                   settingsRow("Pelloran Wi-Fi Settings", "VLSettingsTableViewControlleriPhone", "\"Change Name\""),
                   settingsRow("Auto Upload", "VLSettingsTableViewControlleriPhone", "\"Enable Auto Upload\""),
                   settingsRow("Remote Access", "VLRemoteAccessTableViewController", "\"Sign in\""),
                   settingsRow("Power Settings", "VLSettingsTableViewControlleriPhone", "\"Energy Conservation\"")})
                 steps.insert(steps.end(), row.begin(), row.end());
             steps.push_back({"row Help", {"VLLocalHelpTableViewControlleriPhone \"Help\"", "\"Casting To A TV\""}});
             steps.push_back({"tap Close", {kSettingsMenu}, {"VLLocalHelpTableViewControlleriPhone"}});
             steps.push_back({"tap Close", {kMenu}, {kSettingsMenu}});
             return steps;
         }()},
        {"each row of the settings screens",
         [&] {
             std::vector<Step> steps{moreFromMenu, settingsFromMenu};
             const auto add = [&](const std::vector<Step>& more) {
                 steps.insert(steps.end(), more.begin(), more.end());
             };
             add(settingsScreen(
                 "Application Settings", "Application Settings",
                 {screenRow("Application Settings", "Language",
                            {"VLSelectorTableViewControlleriPhone \"Language\"", "\"English\"", "\"Deutsch\""}, "back"),
                  screenRow("Application Settings", "Clear Cache",
                            {"alert \"Clear Cache\" \"Would you like to clear the cache?\" [Cancel] [Ok]"},
                            "alert Cancel")}));
             add(settingsScreen(
                 wifiSettings, wifiSettings,
                 {screenRow(wifiSettings, "Change Name",
                            {"VLSettingsDialogTableViewControlleriPhone \"Change Name\"", "field \"Pelloran Wi-Fi\""},
                            "back"),
                  screenRow(wifiSettings, "Shut Down", {"action sheet \"This will shut down", "[Shut Down] [Cancel]"},
                            "alert Cancel"),
                  screenRow(wifiSettings, "Restart", {"action sheet \"This will restart", "[Restart] [Cancel]"},
                            "alert Cancel"),
                  screenRow(wifiSettings, "Reset to Factory Defaults",
                            {"action sheet \"This will reboot", "[Restore All Settings] [Cancel]"}, "alert Cancel"),
                  screenRow(wifiSettings, "Turn Wi-Fi password",
                            {"VLSettingsDialogTableViewControlleriPhone \"Turn Off Password\""}, "back"),
                  screenRow(wifiSettings, "Change Wi-Fi password",
                            {"VLSettingsDialogTableViewControlleriPhone \"Change Password\""}, "back"),
                  screenRow(wifiSettings, "Advanced",
                            {"VLSettingsAdvancedScreenTableViewControlleriPhone \"Advanced\"", "\"Server Security\""},
                            "back")}));
             // The attributions row lies below the device's partitions.
             add(settingsScreen(
                 "About", "About",
                 {{{"scroll bottom", {"row 5.0 \"Open Source Attributions\""}}},
                  screenRow("About", "Open Source Attributions",
                            {"VLSettingsAcknowledgementsViewController \"Open Source Attributions\"", "SQLite"},
                            "back")}));
             // The problem report closes the settings for the mail it writes; its Cancel leaves the menu.
             steps.push_back({"row Report a Problem", {"MailComposeViewController", "[Cancel]"}, {kSettingsMenu}});
             steps.push_back({"tap Cancel", {kMenu}, {"MailComposeViewController"}});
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

// A fresh home meets the getting-started pages once: a person turns them with
// Next, closes the last with Done and the bell's lesson with its close button,
// and reaches the menu; the next launch of the same home goes straight on.
TEST_F(PhoneMenusRunTest, AFreshHomeMeetsTheGettingStartedPagesOnceAndAPersonGetsPastThem) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string home = pf::Home::root();
    {
        runtest::Program app(home, {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true,
                             pftest::GettingStarted::FirstRun);
        ASSERT_TRUE(app.started());
        // The person waits until the phone has found the device (the pages move on by themselves before).
        ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kMenusStepBoundMs)) << app.output;
        std::string page = runtest::screenWith(
            app, {"VLGettingStartedViewController", "VLGSWelcomeViewController", "button \"Next\""}, kMenusStepBoundMs);
        ASSERT_FALSE(page.empty()) << app.output;
        std::vector<std::string> pages;
        for (int taps = 0; taps < 8 && page.find("[Done]") == std::string::npos; ++taps) {
            page = runtest::screenAfter(app, "tap Next", {"VLGettingStartedViewController"}, kMenusStepBoundMs);
            ASSERT_FALSE(page.empty()) << app.output;
            for (const char* name : {"VLStreamingServiceController", "VLAutoUploadController",
                                     "VLGettingStartedDRMContentCard", "VLConnectToInternetLessonsViewController"})
                if (page.find(name) != std::string::npos && std::find(pages.begin(), pages.end(), name) == pages.end())
                    pages.emplace_back(name);
        }
        EXPECT_EQ(pages, (std::vector<std::string>{"VLStreamingServiceController", "VLAutoUploadController",
                                                   "VLGettingStartedDRMContentCard",
                                                   "VLConnectToInternetLessonsViewController"}));
        ASSERT_NE(page.find("[Done]"), std::string::npos) << page;
        // The last page is the Wi-Fi networks screen; Done ends the pages, and the bell's lesson lies over the list.
        const std::string lesson = runtest::screenAfter(
            app, "tap Done", {"VLItemVideosViewControlleriPhone", "VLOpenNotificationsLessonViewController"},
            kMenusStepBoundMs, {"VLGettingStartedViewController"});
        ASSERT_FALSE(lesson.empty()) << app.output;
        ASSERT_FALSE(runtest::screenAfter(app, "tap button-close-ol", {"VLItemVideosViewControlleriPhone"},
                                          kMenusStepBoundMs, {"VLOpenNotificationsLessonViewController"})
                         .empty())
            << app.output;
        ASSERT_FALSE(runtest::screenAfter(app, "back", {kMenu, kMenuBack}, kMenusStepBoundMs).empty()) << app.output;
        EXPECT_EQ(app.stop(SIGTERM), 0);
    }
    runtest::Program again(home, {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(again.started());
    const std::string videos =
        runtest::screenWith(again, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}, kMenusStepBoundMs);
    ASSERT_FALSE(videos.empty()) << again.output;
    EXPECT_EQ(again.output.find("VLGettingStartedViewController"), std::string::npos) << again.output;
    EXPECT_EQ(again.stop(SIGTERM), 0);
}

// The bell's panel after the phone joined the device's Wi-Fi: a drive whose own
// network is open adds the "Secure Your Device" warning; a secured one does not.
TEST_F(PhoneMenusRunTest, TheBellWarnsOfTheDrivesOpenWiFiOnlyWhenItIsOpen) {
    struct Case {
        std::string encryption;
        bool warned;
    };
    for (const Case& c : {Case{"NONE", true}, Case{"WPA", false}}) {
        SCOPED_TRACE(c.encryption);
        pftest::TempDir home;
        pftest::SimDevice device;
        ASSERT_TRUE(device.running());
        device.familyControl("status", pf::Dictionary{{"encryption", c.encryption}});
        runtest::Program app(home.path(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kMenusStepBoundMs)) << app.output;
        ASSERT_FALSE(runtest::menuAfterLaunch(app, {kMenu, kMenuBack}, kMenusStepBoundMs).empty()) << app.output;
        const std::string panel = runtest::screenAfter(
            app, "tap icon-notif", {"VLNotificationsViewController \"Notifications\"", "row 0.0"}, kMenusStepBoundMs);
        ASSERT_FALSE(panel.empty()) << app.output;
        EXPECT_EQ(panel.find("label \"Secure Your Device\"") != std::string::npos, c.warned) << panel;
        EXPECT_EQ(app.stop(SIGTERM), 0);
    }
}

// The cast button of a list, with a real renderer (gmediarender, with
// GStreamer's fake sinks) on the phone's Wi-Fi: the program runs in the phone
// namespace of a pair, casting told that namespace's interface; the device and
// the renderer are in the other. The button opens the list of cast devices,
// which names the renderer.
TEST_F(PhoneMenusRunTest, TheCastButtonOpensTheCastDevicesWithARendererOnTheWiFi) {
    std::string why;
    auto pair = pftest::NamespacePair::make(&why);
    if (!pair) GTEST_SKIP() << "the renderer needs a namespace pair: " << why;
    pftest::AnnouncingSimDevice device(*pair, "Menus Sim", {"--host", pftest::NamespacePair::kDeviceAddress});
    ASSERT_TRUE(device.running());
    pftest::TempDir scratch;
    pftest::ChildProcess renderer(
        pair->inDevice({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", "gmediarender", "-f", "Menus Renderer", "-I",
                        pair->deviceInterface(), "-u", "7b2d0c51-4f0e-4a8e-b1f3-5c9e2a7d6e13", "--gstout-audiopipe",
                        "fakesink", "--gstout-videosink", "fakesink", "--logfile", scratch.file("renderer.log")}),
        true);
    std::string line, said;
    for (int i = 0; i < 1000 && line != "Ready for rendering."; ++i) {
        line = renderer.readLine();
        said += line + "\n";
        if (line.empty() && !renderer.running()) break;
    }
    ASSERT_EQ(line, "Ready for rendering.") << "the renderer did not start: " << said;

    const std::string address =
        std::string(pftest::NamespacePair::kDeviceAddress) + ":" + std::to_string(device.port());
    // A drive whose API list names its network information: one that can cast.
    ASSERT_EQ(pftest::runCommand({"ip", "netns", "exec", pair->phoneNamespace(), "/usr/bin/python3", "-c",
                                  "import sys, urllib.request; urllib.request.urlopen(urllib.request.Request("
                                  "sys.argv[1], data=b'{\"revision\": \"4.0.0\"}', method='POST'))",
                                  "http://" + address + "/__control/family/apiversions"}),
              0);
    ::setenv("PELLORAN_CAST_INTERFACE", pair->phoneInterface().c_str(), 1);
    runtest::Program app(
        pf::Home::root(),
        {"netns", "exec", pair->phoneNamespace(), PELLORAN_APP_BINARY, "--screen-text", "--device", address},
        "/usr/sbin/ip", true);
    ::unsetenv("PELLORAN_CAST_INTERFACE");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kMenusStepBoundMs)) << app.output;
    // The menu's bar shows the cast button once the renderer is found.
    ASSERT_FALSE(runtest::menuAfterLaunch(app, {kMenu, "button image:cast_off"}, kMenusStepBoundMs).empty())
        << app.output;
    walk(app,
         {{"the cast button",
           {{"tap cast_off",
             {"VLStreamingDeviceListTableViewController \"Streaming\"", "row 0.1 \"Menus Renderer\" \"gmediarender\""}},
            {"tap Done", {kMenu}, {"VLStreamingDeviceListTableViewController"}},
            // A drive that can cast shows the button on its lists too.
            {"tap Videos", {"VLItemVideosViewControlleriPhone", "Alpine Crossing", "button image:cast_off"}}}}});
    if (HasFatalFailure()) return;
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

}  // namespace
