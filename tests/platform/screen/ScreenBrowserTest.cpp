// The screen's page in a real browser: headless Chromium, driven over its
// debugging pipe by tests/platform/screen/browser_driver.py (Python's
// standard library alone), against a program of the platform alone and
// against the application with the simulated device.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "support/AppHome.h"
#include "support/Fixtures.h"
#include "support/ImageFixtures.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kPython = "/usr/bin/python3";

// The browse-menu step: the menu's rows drawn, a click on "Videos" showing the videos list.
constexpr bool kBrowseMenuLanded = true;

std::string browserArtefacts() {
    const char* dir = std::getenv("PELLORAN_ARTEFACT_DIR");
    return dir && *dir ? dir : "artefacts";
}

/// Runs the driver at `url`: its exit status, its output in `output`.
int driveBrowser(const std::string& url, const std::string& scenario, bool browseMenu, std::string& output) {
    std::vector<std::string> args{pftest::sourceDir() + "/tests/platform/screen/browser_driver.py",
                                  "--url",
                                  url,
                                  "--scenario",
                                  scenario,
                                  "--chromium",
                                  kChromium,
                                  "--artefacts",
                                  browserArtefacts()};
    if (browseMenu) args.emplace_back("--browse-menu");
#ifdef PELLORAN_DRAWN_IMAGES_DIR
    if (scenario == "application" || scenario == "menus") {
        args.emplace_back("--images");
        args.emplace_back(PELLORAN_DRAWN_IMAGES_DIR);
    }
#endif
    screentest::ChildProgram driver(kPython, args);
    if (!driver.started()) return -1;
    const int status = driver.finish();
    output = driver.output;
    return status;
}

class ScreenBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Missing tools are a failure, not a skip: scripts/install-deps installs them.
        ASSERT_EQ(::access(kChromium, X_OK), 0) << kChromium << " is missing: scripts/install-deps installs chromium";
        ASSERT_EQ(::access(kPython, X_OK), 0) << kPython << " is missing";
    }

#ifdef PELLORAN_APP_BINARY
    /// The application on `device`, served to the browser, which runs `scenario` and says each of `steps`.
    /// The driver's output in `output`, when given; `arguments` are the program's beyond the device and screen.
    void driveApplication(pftest::SimDevice& device, const std::string& scenario, bool browseMenu,
                          const std::vector<std::string>& steps, const std::vector<std::string>& arguments = {},
                          std::string* output = nullptr) {
        pftest::TempHome home;
        pftest::rememberFirmwarePromptShownToday(home.path());
        std::vector<std::string> all{"--screen-text", "--device", device.address(), "--screen", "0"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // The extensions the program starts reach loopback only, and keep multicast DNS off.
        screentest::ChildProgram program(
            PELLORAN_APP_BINARY, all, {{"PELLORAN_HOME", home.path()}, {"PELLORAN_EXTENSION_CONNECTIONS", "loopback"}});
        ASSERT_TRUE(program.started());
        const auto url = program.lineStartingWith("pelloran: screen at ");
        ASSERT_TRUE(url) << program.output;
        std::string said;
        // The program's output is read while the browser drives it: a full pipe would stop its main thread
        // (every screen it shows is printed), and with it the page.
        auto driven = std::async(std::launch::async, [&] { return driveBrowser(*url, scenario, browseMenu, said); });
        while (driven.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            (void)program.lineStartingWith("\x01", 500);
        EXPECT_EQ(driven.get(), 0) << said;
        for (const auto& step : steps) EXPECT_NE(said.find(step), std::string::npos) << step << "\n" << said;
        EXPECT_EQ(program.stop(SIGTERM), 0) << program.output;
        if (output) *output = said;
    }
#endif
};

TEST_F(ScreenBrowserTest, TheRowsProgramIsDrawnAndTakesAClick) {
    // A home of its own: nothing a run of the application left in the default one reaches it.
    pftest::TempHome home;
    screentest::ChildProgram program(PELLORAN_SCREEN_FIXTURE, {"--screen", "0"}, {{"PELLORAN_HOME", home.path()}});
    ASSERT_TRUE(program.started());
    const auto url = program.lineStartingWith("screen at ");
    ASSERT_TRUE(url) << program.output;
    std::string output;
    EXPECT_EQ(driveBrowser(*url, "rows", false, output), 0) << output;
    EXPECT_NE(output.find("driver: the detail screen shows its label"), std::string::npos) << output;
    EXPECT_EQ(program.stop(SIGTERM), 0) << program.output;
}

#ifdef PELLORAN_APP_BINARY

/// The sample library as scripts/run's device offers it (songs that play for
/// tens of seconds), written into `folder` for the device to serve.
bool makePersonsLibrary(const std::string& folder) {
    const std::string code =
        "import sys; sys.path.insert(0, sys.argv[1]); from simdev.library import Library; "
        "Library.open(sys.argv[2], None, False, True)";
    screentest::ChildProgram maker(kPython, {"-c", code, pftest::sourceDir() + "/tests/fixtures/simdevice", folder});
    return maker.started() && maker.finish() == 0;
}

TEST_F(ScreenBrowserTest, TheApplicationIsDrawnAsRunStartsIt) {
    pftest::TempDir library;
    ASSERT_TRUE(makePersonsLibrary(library.file("library")));
    pftest::SimDevice device(pftest::SimDevice::Options{library.file("library")});
    ASSERT_TRUE(device.running());
    driveApplication(device, "application", kBrowseMenuLanded,
                     {"driver: the views list the Videos title", "driver: the videos list shows thumbnails",
                      "driver: the menu button shows its glyph", "driver: Now Playing shows previous, pause and next",
                      "driver: Now Playing shows the song's cover",
                      "driver: a click on pause shows play and the position stands still",
                      "driver: a click on Videos in the browse menu showed the videos list"});
}

TEST_F(ScreenBrowserTest, AMovieMovesAndSoundsOnThePageAndASongSounds) {
    pftest::TempDir library;
    pftest::SimDevice device(pftest::SimDevice::Options{library.path(), true});
    ASSERT_TRUE(device.running());
    // The first song long enough to be paused and played again.
    pftest::makeWavSong(library.path() + "/Data/Music/Across the Bay.wav", 12);
    driveApplication(device, "media", false,
                     {"driver: the movie moves on the canvas", "driver: the page plays the movie's sound",
                      "driver: the sound and the picture keep together", "driver: a tap shows the movie's controls",
                      "driver: the pause stopped the sound", "driver: Done returned to the videos list",
                      "driver: the pause stopped the song's sound", "driver: play sounded the song again",
                      "driver: the songs sounded"});
}

TEST_F(ScreenBrowserTest, APersonsTypingDragAndTurnOnThePageReachTheApplication) {
    // The test's sample library: its photos are small pictures of one colour each.
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    driveApplication(device, "input", false,
                     {"driver: Create Folder's field shows the typed name",
                      "driver: the photo viewer shows the next photo after a drag",
                      "driver: the turned device shows the landscape layout"});
    bool made = false;
    for (const auto& request : device.requests())
        if (request.endpoint == "createFolder.psp")
            for (const auto& p : request.params)
                made = made ||
                       (p.name == "folders" && p.value.find("/static/Data/Documents/Trips 2025") != std::string::npos);
    EXPECT_TRUE(made) << "the device was asked for the folder typed on the page";
}

/// A copy of the tree for scripts/run as a person starts it: its install and
/// build steps empty, its build this application.
bool makeBrowserRunTree(const std::string& root) {
    for (const char* relative : {"scripts", "build/plain/app", "tests"})
        if (std::system(("mkdir -p '" + root + "/" + relative + "'").c_str()) != 0) return false;
    if (std::system(("cp '" + pftest::sourceDir() + "/scripts/run' '" + root + "/scripts/run'").c_str()) != 0)
        return false;
    for (const char* step : {"install-deps", "build"}) std::ofstream(root + "/scripts/" + step) << "exit 0\n";
    return ::symlink((pftest::sourceDir() + "/tests/fixtures").c_str(), (root + "/tests/fixtures").c_str()) == 0 &&
           ::symlink(PELLORAN_APP_BINARY, (root + "/build/plain/app/pelloran").c_str()) == 0;
}

// The tablet as `scripts/run --tablet` starts it on a fresh home, in landscape
// on a page narrower than the tablet: the first run's cards, More > Filter
// narrowing the videos, the bell's panel with the rows its badge counts, each
// reached by clicks on what the page draws.
TEST_F(ScreenBrowserTest, TheTabletFromTheRunScriptFiltersItsVideosAndListsItsNotifications) {
    pftest::TempDir tree;
    ASSERT_TRUE(makeBrowserRunTree(tree.path()));
    pftest::TempHome home;
    pftest::rememberFirmwarePromptShownToday(home.path(), pftest::GettingStarted::FirstRun);
    screentest::ChildProgram run("/bin/bash", {tree.path() + "/scripts/run", "--tablet"},
                                 {{"PELLORAN_HOME", home.path()}, {"PELLORAN_LOG", "warning"}});
    ASSERT_TRUE(run.started());
    auto told = run.lineStartingWith("scripts/run: the screen is at ");
    ASSERT_TRUE(told) << run.output;
    const std::string url = told->substr(0, told->find(' '));
    std::string output;
    EXPECT_EQ(driveBrowser(url, "tablet", false, output), 0) << output;
    for (const char* step : {"driver: the first run's cards came and went", "driver: the filter narrowed the videos",
                             "driver: the bell's panel lists the rows its badge counts"})
        EXPECT_NE(output.find(step), std::string::npos) << step << "\n" << output;
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output;
}

TEST_F(ScreenBrowserTest, APhotoSharedFromThePhonesPhotosThroughTheShareExtensionOnThePage) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    pftest::TempDir roll;
    const std::string photo = roll.file("Sunset.png");
    pftest::makeSolidImage("120x80", "orange", photo);
    const std::string data = device.library()["folder"].stringValue() + "/Data";
    std::string said;
    driveApplication(device, "extensions", false,
                     {"driver: the share sheet shows the share extension's drawn screen",
                      "driver: the photo was saved through the share extension's sheet"},
                     {"--camera-roll", roll.path()}, &said);
    // The device holds the photo's bytes in the folder chosen on the page.
    std::vector<std::string> landed;
    for (const auto& entry : std::filesystem::directory_iterator(data + "/Photos"))
        if (entry.path().filename().string().find("Sunset") != std::string::npos) landed.push_back(entry.path());
    ASSERT_EQ(landed.size(), 1u) << said;
    EXPECT_EQ(pftest::readFile(landed[0]), pftest::readFile(photo));
}

#endif

}  // namespace
