// A download killed with the process (SIGKILL) goes on from its temporary
// file when the next process restores it: the device sees a Range from the
// temporary file's size and the local file equals the device's byte for
// byte. Killed before any byte, it starts from 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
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
    return {"unshare",
            "-rm",
            "sh",
            "-c",
            "mkdir -p \"$0\" && mount -t tmpfs -o size=" + std::to_string(bytes) + " none \"$0\" && exec \"$@\"",
            folder};
}

/// Whether this machine lets a process mount a tmpfs in a namespace of its own.
bool canMountSmallDisks() {
    pftest::TempDir probe;
    return std::system(
               ("unshare -rm sh -c 'mount -t tmpfs -o size=65536 none \"" + probe.path() + "\"' >/dev/null 2>&1")
                   .c_str()) == 0;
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
        Driver first(driverHome.path(),
                     {device->address(), "download", DeviceFiles::url("big.mp4"), std::to_string(kSize)});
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
        Driver first(driverHome.path(),
                     {device->address(), "download", DeviceFiles::url("early.mp4"), std::to_string(bytes.size())});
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
        Driver first(driverHome.path(),
                     {device->address(), "download", DeviceFiles::url("full.mp4"), std::to_string(bytes.size())},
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

namespace {

/// The files of a folder (none when it is missing).
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file()) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(DownloadResumeTest, AResumeOfAFileReplacedMeanwhileStartsAgainAndEndsWithTheNewFile) {
    // nginx is the server: it keeps If-Range as the standard says, and logs what it was asked.
    pftest::TempDir logs;
    const std::string log = logs.path() + "/ranges.log";
    pftest::Nginx nginx("location /static/ { access_log " + log + " ranges; limit_rate $slow; }\n",
                        "log_format ranges '$uri|$http_range|$http_if_range|$status';\n"
                        "map $http_range $slow { default 0; '' 4m; }\n");
    const std::string url = DeviceFiles::url("swap.mp4");
    const std::string path = nginx.root() + url;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    constexpr long kSize = 24L * 1024 * 1024;
    pftest::writeFile(path, pftest::patternBytes(kSize));
    const std::string address = "127.0.0.1:" + std::to_string(nginx.port());

    std::string temporary;
    {
        Driver first(driverHome.path(), {address, "download", url, std::to_string(kSize)});
        temporary = first.until("temporary ").value_or("");
        ASSERT_FALSE(temporary.empty());
        for (;;) {
            const auto reported = first.until("progress ");
            ASSERT_TRUE(reported) << "the first run ended before a fifth came";
            if (std::stod(*reported) >= 0.2) break;
        }
        first.kill();
    }
    const auto partial = std::filesystem::file_size(temporary);
    ASSERT_GT(partial, 0u);
    ASSERT_LT(partial, static_cast<std::uintmax_t>(kSize));

    // Another file of the same size takes its place, younger than the first.
    const std::string replacement = pftest::patternBytes(kSize, 77);
    pftest::writeFile(path, replacement);
    const auto later = std::filesystem::last_write_time(path) + std::chrono::seconds(120);
    std::filesystem::last_write_time(path, later);

    Driver second(driverHome.path(), {address, "restore"});
    const std::string destination = second.until("destination ").value_or("");
    ASSERT_FALSE(destination.empty());
    EXPECT_EQ(second.outcome(), "finished");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(sha256Hex(fileBytes(destination)), sha256Hex(replacement)) << "the new file whole, not the old head";

    // The restore's one request: a Range from the file's end under the first file's validator, answered whole.
    const std::size_t logged = pftest::loggedCount([&] { return pftest::readFile(log); }, url, 2);
    std::vector<std::string> asked;
    std::istringstream in(pftest::readFile(log));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(url + "|", 0) == 0) asked.push_back(line.substr(url.size() + 1));
    ASSERT_EQ(asked.size(), 2u) << logged;
    // nginx logs an absent header as "-" and a quote as \x22.
    EXPECT_EQ(asked[0].substr(0, 4), "-|-|") << "the first run: from byte 0";
    EXPECT_EQ(asked[1].substr(0, asked[1].find('|')), "bytes=" + std::to_string(partial) + "-");
    EXPECT_NE(asked[1].find("|\\x22"), std::string::npos) << "with the entity tag the first answer gave: " << asked[1];
    EXPECT_EQ(asked[1].substr(asked[1].rfind('|') + 1), "200");
}

TEST_F(DownloadResumeTest, AKillBetweenTheFilesMoveAndItsRecordsRemovalFinishesWithNoSecondDownload) {
    const std::string bytes = pftest::patternBytes(2 * 1024 * 1024 + 5);
    files.add("done.mp4", bytes);
    std::string destination;
    {
        Driver first(driverHome.path(),
                     {device->address(), "download", DeviceFiles::url("done.mp4"), std::to_string(bytes.size())},
                     {"env", "PELLORAN_DRIVER_KILL_AT=complete"});
        destination = first.until("destination ").value_or("");
        ASSERT_FALSE(destination.empty());
        EXPECT_EQ(first.outcome(), "") << "killed at its completion, before it could say so";
        EXPECT_EQ(first.wait(), -1);
    }
    ASSERT_EQ(sha256Hex(fileBytes(destination)), sha256Hex(bytes)) << "the file was in place";
    device->clearRequests();

    Driver second(driverHome.path(), {device->address(), "restore"});
    EXPECT_EQ(second.outcome(), "finished");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_TRUE(requestsOf("done.mp4").empty()) << "no second download";
    const std::string folder = std::filesystem::path(destination).parent_path().string();
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"done.mp4"}) << "one copy, no orphan";
    EXPECT_EQ(sha256Hex(fileBytes(destination)), sha256Hex(bytes));

    Driver third(driverHome.path(), {device->address(), "restore"});
    EXPECT_TRUE(third.until("nothing to download")) << "its record went with its bookkeeping";
}

}  // namespace
