// The application program against the simulated device: it launches with the
// navigation container and the browse screen, raises the service flag once
// the device answers, lists the device's partitions, makes the device it was
// given the current one, and leaves with 0 on SIGTERM; a second run finds the
// first-run flag, version and preferred device the first stored and does no
// first-run work.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PropertyList.h"
#include "support/Fixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

class Program : public runtest::Program {
public:
    Program(const std::string& home, const std::vector<std::string>& args,
            const std::string& binary = PELLORAN_APP_BINARY)
        : runtest::Program(home, args, binary) {}
};

/// The settings the program stored in the home, read from their file (not
/// through a settings object of this process, which would share its lock).
pf::Dictionary storedSettings(const std::string& home) {
    pf::Value values =
        pf::PropertyList::propertyListWithContentsOfFile(home + "/Library/Preferences/com.halvorn.pelloran.plist");
    return values.dictionary() ? *values.dictionary() : pf::Dictionary();
}

/// Whether the device's record shows a listing of its partitions (on a
/// device that sorts documents, its data root's listing, with no folder
/// named), waiting for further requests until the bound passes.
bool partitionsListed(pftest::SimDevice& device, int boundMs = 60000) {
    const auto isPartitionListing = [](const pftest::SimDeviceRequest& r) {
        if (r.endpoint == "folderbrowse.psp") return true;
        if (r.endpoint != "folderViewAllFiles.psp") return false;
        bool root = false;
        for (const auto& p : r.params) {
            if (p.name == kVLWSDirID) return false;
            if (p.name == kVLWSUrl && p.value == kVLWSDataRootFolder) root = true;
        }
        return root;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (std::size_t seen = 0;;) {
        const std::vector<pftest::SimDeviceRequest> record = device.waitForRequests(seen + 1, 1000);
        if (std::any_of(record.begin(), record.end(), isPartitionListing)) return true;
        seen = record.size();
        if (std::chrono::steady_clock::now() > end) return false;
    }
}

class PelloranRunTest : public pftest::HomeTest {};

TEST_F(PelloranRunTest, TheProgramConnectsToTheDeviceAndLeavesCleanlyTwice) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string home = pf::Home::root();
    {
        Program first(home, {"--screen-text", "--device", device.address()});
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(first.readUntil("pelloran: screen after launch")) << first.output;
        ASSERT_TRUE(first.readUntil("pelloran: end of screen")) << first.output;
        EXPECT_NE(first.output.find("window (key)"), std::string::npos) << first.output;
        EXPECT_NE(first.output.find("Browse"), std::string::npos) << first.output;
        ASSERT_TRUE(first.readUntil("pelloran: serviceOK 1")) << first.output;
        ASSERT_TRUE(first.readUntil("pelloran: end of screen")) << first.output;
        // With the service up the application lists the device's partitions.
        EXPECT_TRUE(partitionsListed(device)) << first.output;
        // The device given by address was announced on the phone's network
        // and became the current one; the address stands for its serial.
        if (first.output.find("pelloran: current device " + device.address() + "\n") == std::string::npos) {
            ASSERT_TRUE(first.readUntil("pelloran: current device " + device.address())) << first.output;
        }
        EXPECT_EQ(first.stop(SIGTERM), 0) << first.output;
        EXPECT_NE(first.output.find("pelloran: stopped by signal 15"), std::string::npos) << first.output;
    }
    const pf::Dictionary stored = storedSettings(home);
    EXPECT_TRUE(stored[kVLApplicationFirstRunDoneKey].boolValue());
    EXPECT_EQ(stored[kVLApplicationVersionKey].stringValue(), "2.15");
    EXPECT_EQ(stored[kUserDefaultsPrefferedZRVDevice].stringValue(), device.address());
    // A file that a first run would clear from Documents.
    { std::ofstream(home + "/Documents/kept.txt") << "x"; }

    // The second run: no first-run work, the same device.
    {
        Program second(home, {"--screen-text", "--device", device.address()});
        ASSERT_TRUE(second.started());
        ASSERT_TRUE(second.readUntil("pelloran: serviceOK 1")) << second.output;
        EXPECT_EQ(second.stop(SIGINT), 0) << second.output;
    }
    const pf::Dictionary again = storedSettings(home);
    EXPECT_TRUE(again[kVLApplicationFirstRunDoneKey].boolValue());
    EXPECT_EQ(again[kVLApplicationVersionKey].stringValue(), "2.15");
    EXPECT_EQ(again[kUserDefaultsPrefferedZRVDevice].stringValue(), device.address());
    EXPECT_TRUE(std::ifstream(home + "/Documents/kept.txt").good());
}

// A first start on a disk with no room: the store cannot be made, and the
// user is told; once room is made the store is made, with nothing set aside.
TEST_F(PelloranRunTest, AFullDiskAtTheFirstStartIsToldAndTheStoreIsMadeOnceThereIsRoom) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mount namespaces here";
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string home = pf::Home::root();
    // The home is a small tmpfs of its own, filled before the program starts; the settings the test
    // wrote into the home (the getting-started pages seen) are carried into it.
    const std::string script =
        "seed=$(mktemp -d) && cp -a \"$0/.\" \"$seed\" && "
        "mount -t tmpfs -o size=4m none \"$0\" && cp -a \"$seed/.\" \"$0\" && rm -rf \"$seed\" && "
        "mkdir -p \"$0/Documents\" \"$0/Library\" \"$0/tmp\" && "
        "(dd if=/dev/zero of=\"$0/filler\" bs=16k >/dev/null 2>&1; true) && exec \"$@\"";
    runtest::Program app(
        home, {"-rm", "sh", "-c", script, home, PELLORAN_APP_BINARY, "--screen-text", "--device", device.address()},
        "/usr/bin/unshare", true);
    ASSERT_TRUE(app.started());
    ASSERT_FALSE(runtest::screenWith(app, {"Device is full", "cannot keep its data"}, 120000).empty()) << app.output;

    // Room again (seen through the program's own view of its mounts): the next use makes the store.
    const std::string inside = "/proc/" + std::to_string(app.pid()) + "/root" + home;
    ASSERT_TRUE(std::filesystem::remove(inside + "/filler")) << "the filler under " << inside;
    ASSERT_FALSE(runtest::screenAfter(app, "alert OK", {"Browse"}, 120000, {"Device is full"}).empty()) << app.output;
    ASSERT_FALSE(runtest::screenAfter(app, "tap Videos", {"Alpine Crossing"}, 120000).empty()) << app.output;
    const std::string store = inside + "/Documents/Model.sqlite";
    EXPECT_TRUE(std::filesystem::exists(store)) << app.output;
    bool asideKept = false;
    for (const auto& entry : std::filesystem::directory_iterator(inside + "/Documents"))
        asideKept |= entry.path().filename().string().find("unopenable") != std::string::npos;
    EXPECT_FALSE(asideKept) << "a full disk sets no store aside";
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

/// A copy of the tree whose install and build steps are empty and whose build
/// holds this application, for the run script as a user starts it.
bool makeRunScriptTree(const std::string& root) {
    for (const char* relative : {"scripts", "build/plain/app", "tests"})
        if (std::system(("mkdir -p '" + root + "/" + relative + "'").c_str()) != 0) return false;
    if (std::system(("cp '" + pftest::sourceDir() + "/scripts/run' '" + root + "/scripts/run'").c_str()) != 0)
        return false;
    for (const char* step : {"install-deps", "build"}) std::ofstream(root + "/scripts/" + step) << "exit 0\n";
    return ::symlink((pftest::sourceDir() + "/tests/fixtures").c_str(), (root + "/tests/fixtures").c_str()) == 0 &&
           ::symlink(PELLORAN_APP_BINARY, (root + "/build/plain/app/pelloran").c_str()) == 0;
}

// The run script: a SIGTERM to the script itself ends the application, the
// script stops the simulated device and leaves with the application's 0.
TEST_F(PelloranRunTest, TheRunScriptLeavesWithTheApplicationsZeroOnSigterm) {
    pftest::TempDir tree;
    ASSERT_TRUE(makeRunScriptTree(tree.path()));

    Program run(pf::Home::root(), {tree.path() + "/scripts/run", "--screen-text"}, "/bin/bash");
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.readUntil("pelloran: serviceOK 1")) << run.output;
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output;
    EXPECT_NE(run.output.find("pelloran: stopped by signal 15"), std::string::npos) << run.output;
}

// At the error level the run script's output is the screen's address alone,
// told once the page answers.
TEST_F(PelloranRunTest, TheRunScriptAtTheErrorLevelTellsOnlyTheAddressOnceThePageAnswers) {
    pftest::TempDir tree;
    ASSERT_TRUE(makeRunScriptTree(tree.path()));
    const char* kept = std::getenv("PELLORAN_LOG");
    const std::string before = kept ? kept : "";
    ::setenv("PELLORAN_LOG", "error", 1);
    Program run(pf::Home::root(), {tree.path() + "/scripts/run"}, "/bin/bash");
    if (kept) {
        ::setenv("PELLORAN_LOG", before.c_str(), 1);
    } else {
        ::unsetenv("PELLORAN_LOG");
    }
    ASSERT_TRUE(run.started());
    const std::string told = "scripts/run: the screen is at ";
    std::string line;
    ASSERT_TRUE(run.readUntilLine([&](const std::string& got) {
        if (got.rfind(told, 0) != 0) return false;
        line = got;
        return true;
    })) << run.output;
    const std::string url = line.substr(told.size(), line.find(' ', told.size()) - told.size());
    EXPECT_EQ(std::system(("curl -sf -o /dev/null '" + url + "'").c_str()), 0) << url;
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output;
    EXPECT_EQ(run.output, line + "\n");
}

// With --tablet the script starts the application as a tablet, its screen
// served as for the phone: the tablet's root with its shared action bar.
TEST_F(PelloranRunTest, TheRunScriptStartsTheTabletWithItsScreenServed) {
    pftest::TempDir tree;
    ASSERT_TRUE(makeRunScriptTree(tree.path()));
    Program run(pf::Home::root(), {tree.path() + "/scripts/run", "--tablet", "--screen-text"}, "/bin/bash");
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.readUntilLine([](const std::string& line) {
        return line.rfind("pelloran: screen at http://127.0.0.1:", 0) == 0;
    })) << run.output;
    const std::string root = runtest::screenWith(
        run, {"VLMainViewController", "button image:icon-menu", "button \"On Test Tablet\"", "button image:icon-notif"},
        120000);
    ASSERT_FALSE(root.empty()) << run.output;
    EXPECT_EQ(root.find("VLBrowseViewControlleriPhone"), std::string::npos) << "a phone screen: " << root;
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output;
}

}  // namespace
