// A download killed with the process (SIGKILL) goes on from its temporary
// file when the next process restores it: the device sees a Range from the
// temporary file's size and the local file equals the device's byte for
// byte. Killed before any byte, it starts from 0.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/transfers/TransferDriverProcess.h"
#include "app/transfers/TransfersTestSupport.h"

namespace {

// Under ThreadSanitizer every byte the driver handles costs many times more,
// and a stalled half that takes longer to reach than the request's time-out
// fails the download before it can be killed: the file is smaller there.
#if defined(__SANITIZE_THREAD__)
constexpr long kResumeSize = 16L * 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr long kResumeSize = 16L * 1024 * 1024;
#else
constexpr long kResumeSize = 200L * 1024 * 1024;
#endif
#else
constexpr long kResumeSize = 200L * 1024 * 1024;
#endif

using namespace transferstest;
using transferstest::Driver;

/// Runs its arguments with a tmpfs of `bytes` over `folder`, in a mount namespace of their own.
std::vector<std::string> onSmallDisk(const std::string& folder, long bytes) {
    return {"unshare", "-rm", "sh", "-c",
            "mkdir -p \"$0\" && mount -t tmpfs -o size=" + std::to_string(bytes) + " none \"$0\" && exec \"$@\"",
            folder};
}

/// Whether this machine lets a process mount a tmpfs in a namespace of its own.
bool canMountSmallDisks() {
    pftest::TempDir probe;
    return std::system(("unshare -rm sh -c 'mount -t tmpfs -o size=65536 none \"" + probe.path() +
                        "\"' >/dev/null 2>&1").c_str()) == 0;
}

class DownloadResumeTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{files.folder.path()});
        ASSERT_TRUE(device->running());
    }
    std::vector<pftest::SimDeviceRequest> requestsOf(const std::string& name) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device->requests())
            if (r.path == DeviceFiles::url(name)) out.push_back(r);
        return out;
    }
    DeviceFiles files;
    pftest::TempDir driverHome;
    std::unique_ptr<pftest::SimDevice> device;
};

TEST_F(DownloadResumeTest, KilledAtHalfItGoesOnFromTheTemporaryFileAndTheFileIsWhole) {
    constexpr long kSize = kResumeSize, kHalf = kResumeSize / 2;
    const std::string bytes = pftest::patternBytes(kSize);
    files.add("big.mp4", bytes);
    const std::string source = sha256Hex(bytes);
    device->impairFile("big.mp4", pftest::SimDevice::FileImpairment::stalling(kHalf));

    std::string temporary;
    {
        Driver first(driverHome.path(), {device->address(), "download", DeviceFiles::url("big.mp4"), std::to_string(kSize)});
        ASSERT_TRUE(first.started());
        temporary = first.until("temporary ").value_or("");
        ASSERT_FALSE(temporary.empty());
        ASSERT_EQ(device->waitStalled(1, 60000), 1);
        // It reports the half the device stopped at (the bytes are in the file by then).
        for (;;) {
            const auto reported = first.until("progress ");
            ASSERT_TRUE(reported);
            if (*reported == "0.500000") break;
        }
        first.kill();
    }
    ASSERT_TRUE(std::filesystem::exists(temporary));
    const auto partial = std::filesystem::file_size(temporary);
    EXPECT_EQ(partial, static_cast<std::uintmax_t>(kHalf));
    device->reset();

    Driver second(driverHome.path(), {device->address(), "restore"});
    const std::string destination = second.until("destination ").value_or("");
    ASSERT_FALSE(destination.empty());
    ASSERT_TRUE(second.until("finished"));
    EXPECT_EQ(second.wait(), 0);
    const auto asked = requestsOf("big.mp4");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("Range").value_or(""), "bytes=" + std::to_string(partial) + "-");
    EXPECT_EQ(std::filesystem::file_size(destination), static_cast<std::uintmax_t>(kSize));
    EXPECT_EQ(sha256Hex(fileBytes(destination)), source);
}

TEST_F(DownloadResumeTest, KilledBeforeAnyByteItStartsFromZero) {
    const std::string bytes = pftest::patternBytes(3 * 1024 * 1024 + 1);
    files.add("early.mp4", bytes);
    // The device takes the request and answers nothing.
    device->holdUnanswered("early.mp4");
    {
        Driver first(driverHome.path(), {device->address(), "download", DeviceFiles::url("early.mp4"),
                                         std::to_string(bytes.size())});
        ASSERT_TRUE(first.until("destination "));
        ASSERT_EQ(device->waitForRequests(1, 60000).size(), 1u);
        first.kill();
    }
    device->clearRequests();
    device->reset();
    Driver second(driverHome.path(), {device->address(), "restore"});
    const std::string destination = second.until("destination ").value_or("");
    ASSERT_TRUE(second.until("finished"));
    EXPECT_EQ(second.wait(), 0);
    const auto asked = requestsOf("early.mp4");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].header("Range")) << "nothing on the phone: from the first byte";
    EXPECT_EQ(sha256Hex(fileBytes(destination)), sha256Hex(bytes));
}

TEST_F(DownloadResumeTest, ADiskThatFillsFailsTheDownloadAndKeepsItsRecord) {
    if (!canMountSmallDisks()) GTEST_SKIP() << "this machine lets no test mount a small disk";
    const std::string movies = Driver(driverHome.path(), {device->address(), "where"}).until("movies ").value_or("");
    ASSERT_FALSE(movies.empty());
    const std::string bytes = pftest::patternBytes(8 * 1024 * 1024);
    files.add("full.mp4", bytes);
    {
        Driver first(driverHome.path(), {device->address(), "download", DeviceFiles::url("full.mp4"),
                                         std::to_string(bytes.size())},
                     onSmallDisk(movies, 2 * 1024 * 1024));
        ASSERT_TRUE(first.started());
        EXPECT_EQ(first.outcome(), "failed") << "a file larger than the disk is not a finished download";
        EXPECT_EQ(first.wait(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(movies) / "full.mp4"));
    device->clearRequests();

    // With room again, the kept record finishes the download.
    Driver second(driverHome.path(), {device->address(), "restore"});
    const std::string destination = second.until("destination ").value_or("");
    ASSERT_FALSE(destination.empty()) << "the record was kept";
    EXPECT_EQ(second.outcome(), "finished");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(requestsOf("full.mp4").size(), 1u);
    EXPECT_EQ(sha256Hex(fileBytes(destination)), sha256Hex(bytes));
}

}  // namespace
