// What the running program asks of the simulated device beyond browsing, as
// main composes it: the firmware check when it becomes active, a rename
// chosen on a file, a song added to a playlist through the playlist picker,
// and the automatic upload turned on in the settings, whose walk checks each
// picture of the camera roll on the device and uploads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/connection/VLFirmwareUpgradeManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang.
constexpr int kWorkStepBoundMs = 120000;

/// The device's record once a request for which `wanted` holds is in it; empty after the bound.
std::vector<pftest::SimDeviceRequest> recordHolding(pftest::SimDevice& device,
                                                    const std::function<bool(const pftest::SimDeviceRequest&)>& wanted,
                                                    int boundMs = kWorkStepBoundMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (std::size_t seen = 0;;) {
        std::vector<pftest::SimDeviceRequest> record = device.waitForRequests(seen + 1, 1000);
        if (std::any_of(record.begin(), record.end(), wanted)) return record;
        seen = record.size();
        if (std::chrono::steady_clock::now() > end) return {};
    }
}

std::string after(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                  const std::vector<std::string>& absent = {}) {
    return runtest::screenAfter(program, command, parts, kWorkStepBoundMs, absent);
}

/// A screen that has just appeared ignores touches for half a second: the tap is repeated until its screen comes.
std::string tapUntil(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                     const std::vector<std::string>& absent = {}) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::string shown = runtest::screenAfter(program, command, parts, 3000, absent);
        if (!shown.empty()) return shown;
    }
    return {};
}

/// Lets the screen settle, as a person's hand waits for a list that has just moved.
void settle(runtest::Program& program, int ms = 700) {
    (void)program.readUntilLine([](const std::string&) { return false; }, ms);
}

class DeviceWorkRunTest : public pftest::HomeTest {};

// The firmware feeds are read from the support site at each become-active; here
// the site is the simulated device, so its record shows the check arrived.
TEST_F(DeviceWorkRunTest, TheFirmwareCheckAtLaunchAsksForTheFeeds) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string home = pf::Home::root();
    std::filesystem::create_directories(home + "/Library/Preferences");
    pf::Dictionary settings;
    settings.set(kVLFirmwareSupportSiteURLKey, device.baseURL());
    ASSERT_TRUE(pf::PropertyList::writePropertyList(pf::Value(settings),
                                                    home + "/Library/Preferences/com.halvorn.pelloran.plist",
                                                    pf::PropertyList::Format::XML, true));

    runtest::Program app(home, {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kWorkStepBoundMs)) << app.output;
    const auto isFeed = [](const pftest::SimDeviceRequest& r) {
        return r.method == "GET" && r.path.rfind("/support/software/", 0) == 0 && r.path.size() > 22 &&
               r.path.compare(r.path.size() - 4, 4, ".xml") == 0;
    };
    const std::vector<pftest::SimDeviceRequest> record = recordHolding(device, isFeed);
    ASSERT_FALSE(record.empty()) << "no feed request reached the device:\n" << app.output;
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

// A file renamed from its selection's actions: the device is asked at its own
// address to rename that file to the name typed.
TEST_F(DeviceWorkRunTest, ARenameChosenOnAFileReachesTheDevice) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kWorkStepBoundMs)) << app.output;
    // The connection opens the stored category by itself; back to the menu, then the device's folders.
    ASSERT_FALSE(
        runtest::screenWith(app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}, kWorkStepBoundMs).empty())
        << app.output;
    settle(app);
    ASSERT_FALSE(tapUntil(app, "back", {"\"Media Libraries\"", "\"On SimDrive\""}).empty()) << app.output;
    settle(app);
    ASSERT_FALSE(tapUntil(app, "tap On SimDrive", {"VLItemFolderBrowseViewControlleriPhone", "Documents"}).empty())
        << app.output;
    ASSERT_FALSE(after(app, "row Documents", {"Budget 2021.txt", "Guest List.txt"}).empty()) << app.output;
    settle(app);
    ASSERT_FALSE(after(app, "long Budget 2021.txt", {"\"Select Items - 1 selected\"", "\"Actions\""}).empty())
        << app.output;
    ASSERT_FALSE(after(app, "tap Actions", {"row 0.1 \"Rename\""}).empty()) << app.output;
    ASSERT_FALSE(after(app, "tap Rename", {"alert \"Rename\" \"Budget 2021.txt\" field \"Budget 2021\""}).empty())
        << app.output;
    ASSERT_FALSE(after(app, "tap field", {"field \"Budget 2021\" (editing)"}).empty()) << app.output;
    // The field's text is selected as editing begins: what is typed replaces it.
    ASSERT_FALSE(after(app, "type Budget Q1", {"field \"Budget Q1\" (editing)", "[Confirm]"}).empty()) << app.output;
    device.clearRequests();
    app.send("alert Confirm");

    const auto isRename = [](const pftest::SimDeviceRequest& r) { return r.endpoint == "renameFileOrFolder.psp"; };
    const std::vector<pftest::SimDeviceRequest> record = recordHolding(device, isRename);
    ASSERT_FALSE(record.empty()) << "no rename reached the device:\n" << app.output;
    const auto rename = std::find_if(record.begin(), record.end(), isRename);
    const pftest::SimDeviceParam* url = rename->param("url");
    const pftest::SimDeviceParam* newName = rename->param("newName");
    ASSERT_TRUE(url && newName) << rename->target;
    EXPECT_EQ(url->value, "/static/Data/Documents/Budget 2021.txt");
    EXPECT_EQ(newName->value, "Budget Q1");
    EXPECT_EQ(rename->header("Host").value_or(""), device.address());
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

// A song's "Add to playlist", then "Add to existing Playlist": the picker lists
// the device's playlists and the one chosen is sent to the device with its
// songs and the new one after them.
TEST_F(DeviceWorkRunTest, ASongAddedThroughThePlaylistPickerReachesTheDevice) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    // Its owner shares the playlist, so the phone may change it.
    device.familyControl("playlists", pf::Dictionary{{"shared", pf::Array{pf::Value("Road Trip")}}});
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kWorkStepBoundMs)) << app.output;
    ASSERT_FALSE(
        runtest::screenWith(app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}, kWorkStepBoundMs).empty())
        << app.output;
    settle(app);
    ASSERT_FALSE(tapUntil(app, "back", {"\"Media Libraries\"", "\"Music\""}).empty()) << app.output;
    settle(app);
    ASSERT_FALSE(tapUntil(app, "tap Music", {"VLItemMusicBaseViewControlleriPhone", "\"Across the Bay\""}).empty())
        << app.output;
    settle(app);
    ASSERT_FALSE(runtest::longPressUntil(app, "Across the Bay", {"\"Select Items - 1 selected\"", "\"Actions\""},
                                         kWorkStepBoundMs)
                     .empty())
        << app.output;
    ASSERT_FALSE(after(app, "tap Actions", {"\"Add to playlist\""}).empty()) << app.output;
    ASSERT_FALSE(after(app, "tap Add to playlist", {"alert \"Music playlist\"", "[Add to existing Playlist]"}).empty())
        << app.output;
    const std::string picker =
        after(app, "alert Add to existing Playlist", {"\"Music Playlists\"", "\"Road Trip\\n(3 Songs)\""});
    ASSERT_FALSE(picker.empty()) << app.output;
    EXPECT_NE(picker.find("\"Evening\\n(2 Songs)\""), std::string::npos) << picker;
    device.clearRequests();
    // The picker closes once the playlist is saved.
    ASSERT_FALSE(tapUntil(app, "tap Road Trip", {"VLItemMusicBaseViewControlleriPhone", "\"Across the Bay\""},
                          {"\"Music Playlists\""})
                     .empty())
        << app.output;

    const auto isEdit = [](const pftest::SimDeviceRequest& r) { return r.endpoint == "editPlaylist.psp"; };
    const std::vector<pftest::SimDeviceRequest> record = recordHolding(device, isEdit);
    ASSERT_FALSE(record.empty()) << "no playlist edit reached the device:\n" << app.output;
    const auto edit = std::find_if(record.begin(), record.end(), isEdit);
    EXPECT_EQ(edit->method, "POST");
    EXPECT_EQ(edit->header("Host").value_or(""), device.address());
    const pftest::SimDeviceParam* url = edit->param("url");
    const pftest::SimDeviceParam* songs = edit->param("songs");
    const pftest::SimDeviceParam* version = edit->param("versionNo");
    ASSERT_TRUE(url && songs && version) << edit->body;
    EXPECT_EQ(url->value, "/static/Data/Music/Road Trip.m3u");
    EXPECT_EQ(version->value, "1");
    const pf::Value sent = pf::JSON::JSONObjectWithString(songs->value);
    std::vector<std::string> sentSongs;
    if (const pf::Array* list = sent["data"]["songs"].array())
        for (const auto& song : *list) sentSongs.push_back(song.stringValue());
    EXPECT_EQ(sentSongs, (std::vector<std::string>{
                             "/static/Data/Music/Dust%20and%20Gold.wav", "/static/Data/Music/Coastline.wav",
                             "/static/Data/Music/Far%20Signal.wav", "/static/Data/Music/Across%20the%20Bay.wav"}))
        << songs->value;
    EXPECT_EQ(sent["data"]["count"].integerValue(), 4);

    // The device took the change: the playlist holds four songs in its next version.
    const pf::Value listed = device.get("/getPlaylist.psp?name=Road%20Trip").json();
    const pf::Array* playlists = listed["data"]["items"].array();
    ASSERT_TRUE(playlists && playlists->size() == 1u) << listed["data"].description();
    EXPECT_EQ((*playlists)[0]["noOfSongs"].integerValue(), 4);
    EXPECT_EQ((*playlists)[0]["versionNumber"].integerValue(), 2);
    // And the person sees it: the playlist opened from Music ends with the song.
    settle(app);
    ASSERT_FALSE(tapUntil(app, "tap Playlists", {"Road Trip"}).empty()) << app.output;
    settle(app);
    const std::string opened =
        tapUntil(app, "tap Road Trip", {"\"Far Signal\"", "\"Across the Bay\""}, {"Blue Lanterns", "Evening"});
    ASSERT_FALSE(opened.empty()) << app.output;
    EXPECT_LT(opened.find("\"Far Signal\""), opened.find("\"Across the Bay\"")) << opened;
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

// Automatic Upload switched on in the settings: the walk asks the device
// whether each picture of the camera roll is there, then uploads each one.
TEST_F(DeviceWorkRunTest, AutomaticUploadTurnedOnInTheSettingsUploadsTheCameraRoll) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    pftest::TempDir roll;
    const std::vector<std::string> pictures = {"IMG_0001.JPG", "IMG_0002.JPG"};
    pftest::makeSolidImage("80x60", "red", roll.file(pictures[0]));
    pftest::makeSolidImage("80x60", "blue", roll.file(pictures[1]));

    runtest::Program app(pf::Home::root(),
                         {"--screen-text", "--device", device.address(), "--tablet", "--camera-roll", roll.path()},
                         PELLORAN_APP_BINARY, true, pftest::GettingStarted::FirstRun);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: camera roll " + roll.path() + ", 2 items", kWorkStepBoundMs)) << app.output;
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kWorkStepBoundMs)) << app.output;
    // The first run's cards, walked to their end and closed; the bell's lesson closed.
    std::string card =
        runtest::screenWith(app, {"VLGettingStartedViewController", "button \"Next\""}, kWorkStepBoundMs);
    ASSERT_FALSE(card.empty()) << app.output;
    for (int taps = 0; taps < 8 && card.find("[Done]") == std::string::npos; ++taps) {
        card = after(app, "tap Next", {"VLGettingStartedViewController"});
        ASSERT_FALSE(card.empty()) << app.output;
    }
    const std::string videos = after(app, "tap Done", {"VLMoviesCategoryViewController", "Alpine Crossing"},
                                     {"VLGettingStartedViewController"});
    ASSERT_FALSE(videos.empty()) << app.output;
    if (videos.find("VLOpenNotificationsLessonViewController") != std::string::npos) {
        ASSERT_FALSE(
            tapUntil(app, "tap button", {"VLMoviesCategoryViewController"}, {"VLOpenNotificationsLessonViewController"})
                .empty())
            << app.output;
    }
    ASSERT_FALSE(tapUntil(app, "tap icon-more", {"\"Settings\""}).empty()) << app.output;
    ASSERT_FALSE(
        tapUntil(app, "tap Settings", {"VLSettingsMenuTableViewControllerViewController", "\"Auto Upload\""}).empty())
        << app.output;
    ASSERT_FALSE(tapUntil(app, "tap Auto Upload", {"\"Enable Auto Upload\"", "switch off"}).empty()) << app.output;
    device.clearRequests();
    ASSERT_FALSE(tapUntil(app, "tap switch off", {"\"Enable Auto Upload\"", "switch on"}).empty()) << app.output;

    // Every picture checked, then every picture uploaded, each check before its upload.
    const auto names = [&pictures](const pftest::SimDeviceRequest& r) {
        std::vector<std::string> named;
        for (const auto& p : pictures) {
            bool found = r.target.find(p) != std::string::npos || r.body.find(p) != std::string::npos;
            for (const auto& param : r.params) found = found || param.value.find(p) != std::string::npos;
            if (found) named.push_back(p);
        }
        return named;
    };
    const auto isUpload = [](const pftest::SimDeviceRequest& r) {
        return r.method == "POST" && r.endpoint == "upload.psp";
    };
    std::vector<pftest::SimDeviceRequest> record;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkStepBoundMs);
    for (;;) {
        record = device.waitForRequests(record.size() + 1, 1000);
        const bool all = std::all_of(pictures.begin(), pictures.end(), [&](const std::string& picture) {
            return std::any_of(record.begin(), record.end(), [&](const pftest::SimDeviceRequest& r) {
                const auto n = names(r);
                return isUpload(r) && std::find(n.begin(), n.end(), picture) != n.end();
            });
        });
        if (all) break;
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the uploads did not all come:\n" << app.output;
    }
    for (const auto& picture : pictures) {
        const auto checked = std::find_if(record.begin(), record.end(), [&](const pftest::SimDeviceRequest& r) {
            const auto n = names(r);
            return r.method == "HEAD" && std::find(n.begin(), n.end(), picture) != n.end();
        });
        ASSERT_NE(checked, record.end()) << picture << " was not checked";
        const auto uploaded = std::find_if(record.begin(), record.end(), [&](const pftest::SimDeviceRequest& r) {
            const auto n = names(r);
            return isUpload(r) && std::find(n.begin(), n.end(), picture) != n.end();
        });
        ASSERT_NE(uploaded, record.end()) << picture << " was not uploaded";
        EXPECT_LT(checked->seq, uploaded->seq) << picture;
    }
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
