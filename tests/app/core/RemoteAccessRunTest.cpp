// Away from home in the running program: the phone on its data plan, no
// Wi-Fi, the simulated device behind the remote-access world's relay. The
// person signs in on Remote Access with the world's account; the device is
// then found through the account, its folders are browsed and a file is
// downloaded through the relay, which counts the streams it carried.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "support/Fixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif
#ifndef PELLORAN_REMOTE_WORLD
#error "PELLORAN_REMOTE_WORLD names the remote-access world program"
#endif

namespace {

/// Bound for each step, only against a hang.
constexpr int kAwayStepBoundMs = 120000;

/// The value of the first "key: value" line the program printed.
std::string awayValue(const std::string& output, const std::string& key) {
    const std::string start = key + ": ";
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = output.find('\n', at);
        const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(start, 0) == 0) return line.substr(start.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

/// A screen that has just appeared ignores touches for half a second: the command is repeated until its screen comes.
std::string awayUntil(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                      const std::vector<std::string>& absent = {}) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::string shown = runtest::screenAfter(program, command, parts, 3000, absent);
        if (!shown.empty()) return shown;
    }
    return {};
}

void awaySettle(runtest::Program& program, int ms = 700) {
    (void)program.readUntilLine([](const std::string&) { return false; }, ms);
}

class RemoteAccessRunTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        world_ = std::make_unique<runtest::Program>(
            worldDir_.path(), std::vector<std::string>{"--backend", std::to_string(device_.port())},
            PELLORAN_REMOTE_WORLD, true);
        ASSERT_TRUE(world_->started());
        ASSERT_TRUE(world_->readUntil("ready", 60000)) << world_->output;
        account_ = awayValue(world_->output, "account");
        password_ = awayValue(world_->output, "password");
        site_ = awayValue(world_->output, "support site");
        ASSERT_FALSE(account_.empty() || password_.empty() || site_.empty()) << world_->output;
        // The application's remote-access settings are the world's (its servers, its keys).
        ::setenv("KESP_OEM_CONFIGURATION", awayValue(world_->output, "settings").c_str(), 1);
        // The firmware prompt was shown today, so it does not cover the screens.
        const std::string home = pf::Home::root();
        std::filesystem::create_directories(home + "/Library/Preferences");
        pf::Dictionary shown;
        shown.set("SIM-0001", pf::Date::now());
        pf::Dictionary settings;
        settings.set("com.halvorn.netmanager.kVLNetManProtcolInfoLastAlertKey", shown);
        // And the getting-started pages were seen: the phone goes straight to its screens.
        settings.set(pftest::gettingStartedShownKey(), true);
        ASSERT_TRUE(pf::PropertyList::writePropertyList(pf::Value(settings),
                                                        home + "/Library/Preferences/com.halvorn.pelloran.plist",
                                                        pf::PropertyList::Format::XML, true));
    }
    void TearDown() override {
        ::unsetenv("KESP_OEM_CONFIGURATION");
        if (world_) {
            EXPECT_EQ(world_->stop(SIGTERM), 0) << world_->output;
        }
    }

    /// The phone away from home, on the sign-in screen of the relay account with `password` typed.
    std::unique_ptr<runtest::Program> signInScreen(const std::string& password) {
        std::vector<std::string> args{"--screen-text", "--away", "--support-site", site_};
        args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
        auto app = std::make_unique<runtest::Program>(pf::Home::root(), args, PELLORAN_APP_BINARY, true);
        EXPECT_TRUE(app->started());
        // On the data plan the application asks first whether it may use it.
        EXPECT_FALSE(
            runtest::screenWith(*app, {"cellular network. Data charges may apply.", "[Ok]"}, kAwayStepBoundMs).empty())
            << app->output;
        EXPECT_FALSE(awayUntil(*app, "alert Ok", {"button \"CONNECT\""}, {"Data charges"}).empty()) << app->output;
        EXPECT_FALSE(awayUntil(*app, "tap CONNECT", {"VLZRVConnectionsTableViewController", "Remote Accounts"}).empty())
            << app->output;
        EXPECT_FALSE(awayUntil(*app, "tap Remote Accounts", {"VLRemoteAccessTableViewController"}).empty())
            << app->output;
        EXPECT_FALSE(
            awayUntil(*app, "row 0.1", {"VLRemoteAccessLoginViewController", "field placeholder \"User name\""})
                .empty())
            << app->output;
        EXPECT_FALSE(awayUntil(*app, "tap User name", {"(editing)"}).empty()) << app->output;
        EXPECT_FALSE(awayUntil(*app, "type " + account_, {"field \"" + account_ + "\""}).empty()) << app->output;
        EXPECT_FALSE(awayUntil(*app, "tap Password", {"field placeholder \"Password\" (editing)"}).empty())
            << app->output;
        app->send("type " + password);
        EXPECT_FALSE(
            runtest::screenWith(*app, {"button \"Sign in\""}, kAwayStepBoundMs, {"\"Sign in\" (disabled)"}).empty())
            << app->output;
        return app;
    }
    std::string counters() {
        world_->send("counters");
        if (!world_->readUntilLine([](const std::string& l) { return l.rfind("counters: ", 0) == 0; }, 30000))
            return {};
        const std::size_t at = world_->output.rfind("counters: ");
        return world_->output.substr(at, world_->output.find('\n', at) - at);
    }
    /// The streams the relay carried so far.
    long relayStreams() {
        const std::string line = counters();
        const std::size_t at = line.find("streams ");
        return at == std::string::npos ? -1 : std::strtol(line.c_str() + at + 8, nullptr, 10);
    }

    /// Real movies: their thumbnails, many at once, and a movie come through the relay.
    pftest::SimDevice device_{pftest::SimDevice::Options{"", true}};
    pftest::TempDir worldDir_;
    std::unique_ptr<runtest::Program> world_;
    std::string account_, password_, site_;
    std::vector<std::string> extraArgs_;
};

}  // namespace

TEST_F(RemoteAccessRunTest, SigningInFindsTheDeviceWhoseFoldersAreBrowsedAndFilesDownloadedThroughTheRelay) {
    auto app = signInScreen(password_);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(relayStreams(), 0);
    app->send("tap Sign in");
    // The only device of the account is connected through the relay by itself.
    ASSERT_TRUE(app->readUntil("pelloran: serviceOK 1", kAwayStepBoundMs)) << app->output;
    ASSERT_FALSE(
        runtest::menuAfterLaunch(*app, {"\"Media Libraries\"", "\"On Pelloran Drive\""}, kAwayStepBoundMs).empty())
        << app->output;
    awaySettle(*app);
    const long beforeBrowsing = relayStreams();
    device_.clearRequests();
    ASSERT_FALSE(
        awayUntil(*app, "tap On Pelloran Drive", {"VLItemFolderBrowseViewControlleriPhone", "Documents"}).empty())
        << app->output;
    awaySettle(*app);
    ASSERT_FALSE(
        runtest::screenAfter(*app, "row Documents", {"Budget 2021.txt", "Guest List.txt"}, kAwayStepBoundMs).empty())
        << app->output;
    // The listing came to the device through the relay: its streams grew, and
    // the device was asked at the tunnel's local end, not at its own address.
    EXPECT_GT(relayStreams(), beforeBrowsing);
    const auto record = device_.requests();
    const auto listing = std::find_if(record.begin(), record.end(), [](const pftest::SimDeviceRequest& r) {
        return r.endpoint == "folderViewAllFiles.psp" && r.param("url") &&
               r.param("url")->value.find("/Documents") != std::string::npos;
    });
    std::string asked;
    for (const auto& r : record) asked += r.target + "\n";
    ASSERT_NE(listing, record.end()) << asked;
    const std::string host = listing->header("Host").value_or("");
    EXPECT_EQ(host.rfind("127.0.0.1:", 0), 0u) << host;
    EXPECT_NE(host, device_.address());

    // A file downloaded from there comes through the relay whole, and is listed among the phone's own.
    awaySettle(*app);
    ASSERT_FALSE(awayUntil(*app, "long Budget 2021.txt", {"\"Select Items - 1 selected\"", "\"Actions\""}).empty())
        << app->output;
    ASSERT_FALSE(awayUntil(*app, "tap Actions", {"row 0.0 \"Download\""}).empty()) << app->output;
    const long beforeDownload = relayStreams();
    device_.clearRequests();
    app->send("tap Download");
    bool fetched = false;
    for (std::size_t seen = 0; !fetched && seen < 200;) {
        const auto got = device_.waitForRequests(seen + 1, kAwayStepBoundMs);
        if (got.size() <= seen) break;
        seen = got.size();
        fetched = std::any_of(got.begin(), got.end(), [](const pftest::SimDeviceRequest& r) {
            return r.method == "GET" && r.path.size() >= 15 && r.path.substr(r.path.size() - 15) == "Budget 2021.txt";
        });
    }
    ASSERT_TRUE(fetched) << app->output;
    EXPECT_GT(relayStreams(), beforeDownload);
    awaySettle(*app);
    ASSERT_FALSE(awayUntil(*app, "back", {"\"Media Libraries\"", "\"On Test Phone\""}).empty()) << app->output;
    awaySettle(*app);
    ASSERT_FALSE(awayUntil(*app, "tap On Test Phone", {"VLItemFolderBrowseViewControlleriPhone", "Documents"}).empty())
        << app->output;
    awaySettle(*app);
    ASSERT_FALSE(
        awayUntil(*app, "tap Documents", {"VLItemFolderBrowseViewControlleriPhone", "Budget 2021.txt"}).empty())
        << app->output;
    const std::string kept =
        pftest::readFile(pf::Home::root() + "/Library/Caches/Local Content/Documents/Budget 2021.txt");
    const pftest::SimDeviceReply original = device_.get("/static/Data/Documents/Budget%202021.txt");
    ASSERT_EQ(original.status, 200);
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(kept, original.body);
    EXPECT_EQ(app->stop(SIGTERM), 0) << app->output;
}

// A movie tapped in Videos plays from the device through the relay: its sound
// comes out to the end, and the relay carried it.
TEST_F(RemoteAccessRunTest, AMovieTappedInVideosPlaysThroughTheRelay) {
    pftest::TempDir out;
    extraArgs_ = {"--audio-out", out.path() + "/played.wav"};
    auto app = signInScreen(password_);
    ASSERT_FALSE(HasFailure());
    app->send("tap Sign in");
    ASSERT_TRUE(app->readUntil("pelloran: serviceOK 1", kAwayStepBoundMs)) << app->output;
    ASSERT_FALSE(
        runtest::screenWith(*app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}, kAwayStepBoundMs).empty())
        << app->output;
    awaySettle(*app);
    const long before = relayStreams();
    device_.clearRequests();
    app->send("tap Alpine Crossing");
    ASSERT_TRUE(app->readUntilLine(
        [](const std::string& line) { return line.rfind("pelloran: audio out ended a stream", 0) == 0; },
        kAwayStepBoundMs))
        << app->output;
    EXPECT_GT(relayStreams(), before);
    bool movieAsked = false;
    for (const auto& r : device_.requests())
        movieAsked |= r.method == "GET" && r.path.find("/Videos/") != std::string::npos &&
                      r.header("Host").value_or("") != device_.address();
    EXPECT_TRUE(movieAsked) << "the movie was not fetched through the tunnel";
    EXPECT_EQ(app->stop(SIGTERM), 0) << app->output;
}

TEST_F(RemoteAccessRunTest, AWrongPasswordIsRefusedAndReachesNoDevice) {
    auto app = signInScreen(password_ + "-not");
    ASSERT_FALSE(HasFailure());
    app->send("tap Sign in");
    const std::string shown = runtest::screenWith(
        *app, {"VLRemoteAccessLoginViewController", "label \"Incorrect user name or", "button \"Sign in\""},
        kAwayStepBoundMs);
    ASSERT_FALSE(shown.empty()) << app->output;
    // The password field is emptied, the name kept.
    EXPECT_NE(shown.find("field \"" + account_ + "\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("field placeholder \"Password\""), std::string::npos) << shown;
    EXPECT_EQ(relayStreams(), 0);
    EXPECT_EQ(app->output.find("serviceOK 1"), std::string::npos);
    EXPECT_EQ(app->stop(SIGTERM), 0) << app->output;
}

namespace {

/// The processes whose parent is `parent`.
std::vector<pid_t> awayChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:", 0) != 0) continue;
            if (std::strtol(line.c_str() + 5, nullptr, 10) == parent) children.push_back(std::stoi(name));
            break;
        }
    }
    return children;
}

bool awayAlive(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
    return false;
}

class RemoteRunScriptTest : public pftest::HomeTest {};

}  // namespace

// scripts/run --remote as a person starts it: it prints the account to sign
// in with, the phone starts away from home, and a SIGTERM to the script ends
// the application, the remote-access world and the simulated device.
TEST_F(RemoteRunScriptTest, TheRunScriptWithRemoteTellsTheAccountAndLeavesNoProcessOnSigterm) {
    pftest::TempDir tree;
    for (const char* relative : {"scripts", "build/plain/app", "build/plain/bin", "tests"})
        std::filesystem::create_directories(tree.path() + "/" + relative);
    std::filesystem::copy_file(pftest::sourceDir() + "/scripts/run", tree.path() + "/scripts/run");
    for (const char* step : {"install-deps", "build"}) std::ofstream(tree.path() + "/scripts/" + step) << "exit 0\n";
    std::filesystem::create_directory_symlink(pftest::sourceDir() + "/tests/fixtures", tree.path() + "/tests/fixtures");
    std::filesystem::create_symlink(PELLORAN_APP_BINARY, tree.path() + "/build/plain/app/pelloran");
    std::filesystem::create_symlink(PELLORAN_REMOTE_WORLD, tree.path() + "/build/plain/bin/pelloran_remote_world");

    runtest::Program run(pf::Home::root(), {tree.path() + "/scripts/run", "--remote", "--no-screen", "--screen-text"},
                         "/bin/bash");
    ASSERT_TRUE(run.started());
    std::string told;
    ASSERT_TRUE(run.readUntilLine([&](const std::string& line) {
        if (line.rfind("scripts/run: away from home: sign in on Settings > Remote Access as ", 0) != 0) return false;
        told = line;
        return true;
    })) << run.output;
    EXPECT_NE(told.find("traveller@example.test"), std::string::npos) << told;
    EXPECT_NE(told.find("\"away-from-home\""), std::string::npos) << told;
    // Away from home: no device answers until the person signs in.
    ASSERT_FALSE(runtest::screenWith(run, {"cellular network. Data charges may apply."}, kAwayStepBoundMs).empty())
        << run.output;
    const std::vector<pid_t> children = awayChildrenOf(run.pid());
    EXPECT_GE(children.size(), 3u) << "the device, the world and the application";
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output;
    EXPECT_EQ(run.output.find("serviceOK 1"), std::string::npos) << run.output;
    for (pid_t child : children) EXPECT_FALSE(awayAlive(child)) << "process " << child << " left";
}
