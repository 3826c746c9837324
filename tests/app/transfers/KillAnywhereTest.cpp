// A download and an upload killed (SIGKILL) at ten random points each and
// started again every time: in the end one whole copy with the source's
// checksum, nothing partial left on either side, no record left over, and
// each resumed download asked for the rest from where its file ended. The
// points are hundredths of the transfer drawn from a seed that the test
// prints (PELLORAN_KILL_SEED names one to run again); each kill is checked
// to have landed inside its run (bytes came, the file not yet whole).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/transfers/TransferDriverProcess.h"
#include "app/transfers/VLAssetItem.h"
#include "app/transfers/TransfersTestSupport.h"

namespace {

using namespace transferstest;

constexpr int kKills = 10;

std::uint32_t killSeed() {
    if (const char* named = std::getenv("PELLORAN_KILL_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(named, nullptr, 10));
    return std::random_device{}();
}

/// Ten kill points in hundredths, one drawn in each tenth of 2..96 and so
/// rising: a resumed download meets each past where the last one left it.
std::vector<int> risingKillPoints(std::mt19937& draw) {
    std::vector<int> points;
    for (int slot = 0; slot < kKills; ++slot) {
        const int from = 2 + slot * 9 + 3, to = 2 + slot * 9 + 9;
        points.push_back(std::uniform_int_distribution<int>(from, to)(draw));
    }
    return points;
}

/// Reads the driver's progress until it reaches `hundredth` and has moved
/// past `start` (the fraction it began at), then kills it; false when it
/// ended first.
bool killAtProgress(Driver& driver, int hundredth, double start = 0) {
    for (;;) {
        const auto reported = driver.until("progress ");
        if (!reported) return false;
        const double progress = std::stod(*reported);
        // The progress comes as printed text: 0.29 * 100 is 28.999..., so the point is met within a
        // millionth (the device holds the answer one byte past it).
        if (progress * 100 + 1e-6 >= hundredth && progress > start) {
            driver.kill();
            return true;
        }
    }
}

std::vector<std::string> regularFilesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file()) out.push_back(entry.path().filename().string());
    return out;
}

class KillAnywhereTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        seed = killSeed();
        std::printf("kill seed %u\n", seed);
        RecordProperty("seed", std::to_string(seed));
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{files.folder.path()});
        ASSERT_TRUE(device->running());
    }
    std::string rows(const std::string& entity) {
        return Driver(driverHome.path(), {device->address(), "records", entity}).until("rows ").value_or("?");
    }
    std::uint32_t seed = 0;
    DeviceFiles files;
    pftest::TempDir driverHome;
    pftest::TempDir sources;
    std::unique_ptr<pftest::SimDevice> device;
};

TEST_F(KillAnywhereTest, ADownloadKilledTenTimesEndsWholeWithEachResumeFromItsFilesEnd) {
    std::mt19937 draw(seed);
    const std::vector<int> points = risingKillPoints(draw);
    const std::string bytes = pftest::patternBytes(48 * 1024 * 1024 + 17);
    files.add("any.mp4", bytes);
    const std::string url = DeviceFiles::url("any.mp4");
    std::string temporary, destination;
    const auto partialSize = [&] {
        return temporary.empty() || !std::filesystem::exists(temporary) ? std::uintmax_t(0)
                                                                        : std::filesystem::file_size(temporary);
    };
    /// The one request a run made for the file: a Range from where the partial ended, none from nothing.
    const auto expectOneRequestFrom = [&](std::uintmax_t from) {
        std::vector<pftest::SimDeviceRequest> asked;
        for (auto& r : device->requests())
            if (r.path == url) asked.push_back(r);
        ASSERT_EQ(asked.size(), 1u) << "one request a run";
        if (from > 0)
            EXPECT_EQ(asked[0].header("Range").value_or(""), "bytes=" + std::to_string(from) + "-");
        else
            EXPECT_FALSE(asked[0].header("Range"));
    };
    for (int kill = 0; kill < kKills; ++kill) {
        const int at = points[static_cast<std::size_t>(kill)];
        SCOPED_TRACE("kill " + std::to_string(kill) + " at " + std::to_string(at) + "/100, seed " +
                     std::to_string(seed));
        const std::uintmax_t before = partialSize();
        device->clearRequests();
        // The answer is held once it reaches the kill's point: the kill lands inside it however slow
        // the phone's process reads and tells its progress.
        const auto target = static_cast<std::uintmax_t>(static_cast<double>(bytes.size()) * at / 100.0) + 1;
        device->impairFile("any.mp4", pftest::SimDevice::FileImpairment::stalling(static_cast<long>(target - before)));
        Driver run(driverHome.path(), kill == 0 ? std::vector<std::string>{device->address(), "download", url,
                                                                           std::to_string(bytes.size())}
                                                : std::vector<std::string>{device->address(), "restore"});
        const auto t = run.until("temporary ");
        ASSERT_TRUE(t) << "the unfinished download was queued again";
        temporary = *t;
        destination = run.until("destination ").value_or("");
        ASSERT_TRUE(killAtProgress(run, at, static_cast<double>(before) / static_cast<double>(bytes.size())))
            << "it finished before the point came";
        device->releaseStalled();
        expectOneRequestFrom(before);
        const std::uintmax_t after = partialSize();
        EXPECT_GT(after, before) << "the kill came once this run's bytes were on the phone";
        EXPECT_LT(after, bytes.size()) << "and before the file was whole";
        EXPECT_FALSE(std::filesystem::exists(destination)) << "nothing in place yet";
        EXPECT_EQ(rows(kVLDownloadItemEntity), "1") << "one record while it is unfinished";
    }
    const std::uintmax_t before = partialSize();
    device->clearRequests();
    Driver last(driverHome.path(), {device->address(), "restore"});
    EXPECT_EQ(last.outcome(), "finished");
    EXPECT_EQ(last.wait(), 0);
    expectOneRequestFrom(before);
    ASSERT_FALSE(destination.empty());
    EXPECT_EQ(sha256Hex(fileBytes(destination)), sha256Hex(bytes));
    EXPECT_EQ(regularFilesIn(std::filesystem::path(destination).parent_path().string()),
              std::vector<std::string>{"any.mp4"})
        << "one copy, no orphan";
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "no partial left";
    EXPECT_EQ(rows(kVLDownloadItemEntity), "0");
}

TEST_F(KillAnywhereTest, AnUploadKilledTenTimesEndsAsOneWholeCopyOnTheDevice) {
    std::mt19937 draw(seed ^ 0x5eedu);
    // Every restart sends the file from its first byte (the device takes no
    // resumed upload), so a point needs no order. The sockets hold some
    // megabytes the device has not read yet: past three quarters the phone
    // may have written its last byte before the point is told.
    std::uniform_int_distribution<int> point(1, 75);
    const std::string folderPath =
        Driver(driverHome.path(), {device->address(), "uploadfolder"}).until("uploads ").value_or("");
    ASSERT_EQ(folderPath.rfind("/static/Data/", 0), 0u) << folderPath;
    const std::string folder = files.folder.path() + "/Data" + folderPath.substr(std::string("/static/Data").size());
    std::filesystem::create_directories(folder);
    const std::string bytes = pftest::patternBytes(48 * 1024 * 1024 + 5);
    // About three seconds a whole body: the kills land inside it.
    device->familyControl("uploads", {{"throttle", 16e6}});
    const std::string path = sources.file("any.mov");
    pftest::writeFile(path, bytes);
    for (int kill = 0; kill < kKills; ++kill) {
        const int at = point(draw);
        SCOPED_TRACE("kill " + std::to_string(kill) + " at " + std::to_string(at) + "/100, seed " +
                     std::to_string(seed));
        Driver run(driverHome.path(), kill == 0 ? std::vector<std::string>{device->address(), "upload", path}
                                                : std::vector<std::string>{device->address(), "restartupload"});
        ASSERT_TRUE(run.until("queued ")) << "the record was there to restart";
        ASSERT_TRUE(killAtProgress(run, at)) << "it finished before the point came";
        EXPECT_FALSE(std::filesystem::exists(folder + "/any.mov")) << "killed before the device had it";
        EXPECT_EQ(rows(kVLAssetItemEntity), "1") << "one record while it is unfinished";
    }
    Driver last(driverHome.path(), {device->address(), "restartupload"});
    EXPECT_EQ(last.outcome(), "finished");
    EXPECT_EQ(last.wait(), 0);
    EXPECT_EQ(regularFilesIn(folder), std::vector<std::string>{"any.mov"}) << "one copy, no partial";
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/any.mov")), sha256Hex(bytes));
    EXPECT_EQ(rows(kVLAssetItemEntity), "0");
    device->clearRequests();
    Driver again(driverHome.path(), {device->address(), "restartupload"});
    EXPECT_TRUE(again.until("nothing to upload"));
}

}  // namespace
