// Automatic upload killed with the process (SIGKILL) in the middle of a walk
// of 200 photos: the transfer service ends what the process left, the app
// started again for those events hears each once, calls the stored
// completion handler once and keeps no body file, and its next walk sends
// only what the device lacks, so the device ends with every photo once and
// whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/transfers/TransferDriverProcess.h"
#include "app/transfers/TransfersTestSupport.h"
#include "support/ImageFixtures.h"

namespace {

using namespace transferstest;

// Under the sanitizers every photo costs many times more: the roll is smaller there.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kRollPhotos = 60;
constexpr int kKillAfter = 15;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr int kRollPhotos = 60;
constexpr int kKillAfter = 15;
#else
constexpr int kRollPhotos = 200;
constexpr int kKillAfter = 40;
#endif
#else
constexpr int kRollPhotos = 200;
constexpr int kKillAfter = 40;
#endif

class AutoUploadRelaunchTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{files.folder.path()});
        ASSERT_TRUE(device->running());
    }
    /// The device folder of the driver's camera roll, made on the device.
    std::string rollFolderOnTheDevice() {
        const std::string camera =
            Driver(driverHome.path(), {device->address(), "uploadfolder"}).until("uploads ").value_or("");
        EXPECT_EQ(camera.rfind("/static/Data/", 0), 0u) << camera;
        std::string path = camera;
        while (!path.empty() && path.back() == '/') path.pop_back();
        path = path.substr(0, path.rfind('/')) + "/Camera Roll";
        const std::string local = files.folder.path() + "/Data" + path.substr(std::string("/static/Data").size());
        std::filesystem::create_directories(local);
        return local;
    }
    /// The uploads a driver's output booked, and how often its completion handler ran, until it ended.
    static void readUntilEnd(Driver& driver, std::map<std::string, int>& booked, int& handlers) {
        for (std::string l = driver.line(); !l.empty(); l = driver.line()) {
            if (l.rfind("activity 6 ", 0) == 0) ++booked[l.substr(11)];
            if (l == "handler") ++handlers;
            if (l == "idle") return;
        }
    }
    std::size_t bodyFilesOnThePhone() const {
        std::size_t n = 0;
        const std::filesystem::path tmp = std::filesystem::path(driverHome.path()) / "tmp" / "Autoupload";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(tmp, ec)) n += entry.is_regular_file();
        return n;
    }
    std::size_t partialsOnTheDevice() const {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files.folder.path() + "/Data"))
            n += entry.path().filename().string().rfind(".upload-", 0) == 0;
        return n;
    }

    DeviceFiles files;
    pftest::TempDir driverHome;
    pftest::TempDir roll;
    std::unique_ptr<pftest::SimDevice> device;
};

TEST_F(AutoUploadRelaunchTest, AWalkKilledMidwayEndsWithEveryPhotoOnTheDeviceOnceAndWhole) {
    const std::string folder = rollFolderOnTheDevice();
    // Real JPEGs of distinct sizes, a minute apart, the oldest first by name.
    const char* colours[] = {"red", "green", "blue", "orange"};
    pftest::TempDir baseFolder;
    std::vector<std::string> bases;
    for (const char* colour : colours) {
        bases.push_back(baseFolder.file(std::string("base-") + colour + ".jpg"));
        pftest::makeSolidImage("80x60", colour, bases.back());
    }
    std::map<std::string, std::string> digests;
    for (int i = 0; i < kRollPhotos; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        const std::string path = roll.file(name);
        std::filesystem::copy_file(bases[static_cast<std::size_t>(i) % bases.size()], path);
        pftest::padJPEGToSize(path, 20000 + static_cast<std::uintmax_t>(i) * 37);
        using namespace std::chrono;
        std::filesystem::last_write_time(
            path, file_clock::from_sys(system_clock::time_point(seconds(1577836800LL + 60LL * i))));
        digests[name] = sha256Hex(fileBytes(path));
    }

    std::map<std::string, int> booked;
    int handlers = 0;
    {
        Driver first(driverHome.path(), {device->address(), "autowalk", roll.path()});
        ASSERT_TRUE(first.started());
        int seen = 0;
        for (std::string l = first.line(); !l.empty() && seen < kKillAfter; l = first.line())
            if (l.rfind("activity 6 ", 0) == 0) {
                ++booked[l.substr(11)];
                ++seen;
            }
        ASSERT_EQ(seen, kKillAfter) << "the walk was under way";
        // An upload is on its way when the process dies: the device holds the next body halfway.
        device->familyControl("uploads", {{"stallAfter", 1000}});
        ASSERT_EQ(device->waitStalled(1, 30000), 1);
        first.kill();
        device->familyControl("uploads", {{"stallAfter", false}});
        device->releaseStalled();
        // What it printed before it died.
        readUntilEnd(first, booked, handlers);
    }
    ASSERT_LT(booked.size(), static_cast<std::size_t>(kRollPhotos)) << "killed before the walk's end";
    EXPECT_GT(bodyFilesOnThePhone(), 0u) << "the killed process left body files to send";

    Driver second(driverHome.path(), {device->address(), "autorelaunch", roll.path()});
    ASSERT_TRUE(second.started());
    readUntilEnd(second, booked, handlers);
    EXPECT_EQ(second.wait(), 0);

    EXPECT_EQ(handlers, 1) << "the stored completion handler, once";
    for (const auto& [name, count] : booked) EXPECT_EQ(count, 1) << name << " was booked more than once";
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        held.push_back(entry.path().filename().string());
    std::sort(held.begin(), held.end());
    std::vector<std::string> expected;
    for (const auto& [name, digest] : digests) expected.push_back(name);
    EXPECT_EQ(held, expected) << "every photo once, nothing else";
    for (const auto& [name, digest] : digests) EXPECT_EQ(sha256Hex(fileBytes(folder + "/" + name)), digest) << name;
    EXPECT_EQ(partialsOnTheDevice(), 0u);
    EXPECT_EQ(bodyFilesOnThePhone(), 0u);

    // Everything is there: another walk checks and sends nothing.
    device->clearRequests();
    Driver third(driverHome.path(), {device->address(), "autowalk", roll.path()});
    EXPECT_TRUE(third.until("idle"));
    EXPECT_EQ(third.wait(), 0);
    long posts = 0;
    for (const auto& r : device->requests()) posts += r.method == "POST" && r.endpoint == "upload.psp";
    EXPECT_EQ(posts, 0);
}

}  // namespace
