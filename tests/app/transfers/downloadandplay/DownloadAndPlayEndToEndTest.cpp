// The download-and-play proxy on its own worker thread, read by real
// players: ffmpeg, curl and the movie player, with the simulated device
// throttled, stalled and cut behind it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "DownloadAndPlayTestSupport.h"
#include "app/transfers/downloadandplay/PlayerManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/PlayerItem.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"

namespace {

// Under the sanitizers a smaller file, and their allocators keep what is
// freed for a while, so the resident size says nothing there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DNP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DNP_SANITIZED 1
#endif
#endif
#ifdef DNP_SANITIZED
constexpr long long kDnpBigFile = 256LL << 20;
constexpr bool kDnpResidentMeaningful = false;
#else
// 2,147,483,648 is one more than a signed 32-bit integer holds, so whatever counts this file's
// bytes has to be 64 bits wide.
constexpr long long kDnpBigFile = 2LL << 30;
constexpr bool kDnpResidentMeaningful = true;
#endif

// Reads the process's VmRSS line, which the kernel gives in kB. Behind the six characters of
// "VmRSS:" atoll skips the blanks and stops at the unit, so "VmRSS:  2000 kB" yields 2,048,000.
// Without such a line the result is 0.
long long dnpResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return 0;
}

// A shell line run to its end while the main loop serves; its exit status.
int dnpRun(const std::string& line, const std::string& folder) {
    // The shell leaves the status of the line's last command in this file, which is read once the
    // child is gone.
    const std::string rc = folder + "/rc." + std::to_string(::getpid()) + "." + std::to_string(std::rand());
    pftest::ChildProcess child({"/bin/sh", "-c", line + "; echo $? > " + rc}, false);
    pf::test::runUntil([&] { return !child.running(); }, 120);
    return std::atoi(pftest::readFile(rc).c_str());
}

// The chain under test: a player reads the local URL from the proxy, and the proxy downloads from
// the simulated device, which serves folder. The helpers look at the proxy's file list on its
// worker thread, while the test thread polls and keeps the main loop turning.
class DnpEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device->running());
        manager = ProxyManagerImpl::create({nullptr, folder.path() + "/tmp", {}, {}});
    }
    void TearDown() override {
        manager->stopDownloadAndPlayURL(nullptr, true);
        // The manager is let go only when it no longer reports work after the stop; the main loop
        // then runs what was still posted to it.
        pf::test::runUntil([&] { return !manager->isWorking(); }, 10);
        manager.reset();
        pf::test::runUntilIdle();
    }
    /// The file's local URL once the proxy started it (asked on the worker thread).
    std::string localURLOf(const pf::URLPtr& url, double seconds = 20) {
        std::string local;
        pf::test::runUntil(
            [&] {
                // The block writes to local by reference and local is read right after, so the
                // call has to wait for the worker.
                manager->performOnWorker(
                    [&] {
                        for (const auto& f : manager->downloadAndPlayFiles()) {
                            if (f->remoteURLOriginal->absoluteString() == url->absoluteString() &&
                                f->downloadStatus >= kDownloadAndPlayStarted && f->localURL)
                                local = *f->localURL;
                        }
                    },
                    true);
                return !local.empty();
            },
            seconds);
        return local;
    }
    bool completeOnWorker(const pf::URLPtr& url, double seconds = 60) {
        return pf::test::runUntil(
            [&] {
                // Starts false on each poll, so a URL the proxy does not list runs into the
                // timeout and gives false.
                bool done = false;
                manager->performOnWorker(
                    [&] {
                        for (const auto& f : manager->downloadAndPlayFiles()) {
                            if (f->remoteURLOriginal->absoluteString() == url->absoluteString())
                                done = f->isCompletelyDownloaded();
                        }
                    },
                    true);
                return done;
            },
            seconds);
    }

    // Must come before device, whose initializer takes its path. Members are destroyed in reverse
    // order, so the folder also outlasts the device and the manager.
    pftest::TempDir folder;
    std::unique_ptr<pftest::SimDevice> device =
        std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{folder.path()});
    std::shared_ptr<ProxyManagerImpl> manager;
};

TEST_F(DnpEndToEndTest, FfmpegDecodesAndCurlReadsTheOriginsBytesWhileTheProxyDownloadsOnItsThread) {
    const std::string movie = folder.file("Data/h264.mp4");
    // faststart puts the index in front of the media data; otherwise a reader would need the end
    // of the file before it could decode the first frame.
    pftest::runFFmpeg({"-f", "lavfi", "-i", "testsrc=duration=20:size=160x120:rate=25", "-c:v", "libx264", "-preset",
                       "ultrafast", "-pix_fmt", "yuv420p", "-movflags", "+faststart", movie});
    const std::string origin = pftest::readFile(movie);
    device->impairFile("h264.mp4", pftest::SimDevice::FileImpairment::throttled(static_cast<double>(origin.size()) / 3),
                       1);
    auto url = pf::URL::URLWithString(device->baseURL() + "/static/Data/h264.mp4");
    manager->addDownloadAndPlayURL(url, false, false, false, false);
    const std::string local = localURLOf(url);
    ASSERT_FALSE(local.empty());
    EXPECT_TRUE(manager->isWorking());
    // While it still downloads.
    EXPECT_EQ(
        dnpRun("ffmpeg -nostdin -v error -i '" + local + "' -f null - 2> " + folder.file("ffmpeg.err"), folder.path()),
        0);
    // ffmpeg can exit with 0 even after decoding errors, so its error output has to be empty as
    // well.
    EXPECT_EQ(pftest::readFile(folder.file("ffmpeg.err")), "") << "decoded without an error";
    EXPECT_TRUE(manager->seenRecentActivity());
    EXPECT_EQ(dnpRun("curl -s -o " + folder.file("whole") + " '" + local + "'", folder.path()), 0);
    EXPECT_EQ(dnptest::sha256(pftest::readFile(folder.file("whole"))), dnptest::sha256(origin));
    EXPECT_EQ(dnpRun("curl -s --range 1000-1999 -o " + folder.file("part") + " '" + local + "'", folder.path()), 0);
    // HTTP ranges include both ends: 1000-1999 is 1000 bytes.
    EXPECT_TRUE(pftest::readFile(folder.file("part")) == origin.substr(1000, 1000));
    EXPECT_TRUE(completeOnWorker(url));
    // Without the launch's token the proxy serves nothing.
    const std::string tokenless = local.substr(0, local.find('/', 8)) + local.substr(local.rfind('/'));
    // The search from index 8 passes the slashes of the scheme and finds the one after host and
    // port; joined to the last slash and the name, this drops the path between, token included.
    // With -f, curl exits with 22 on an HTTP error status.
    EXPECT_EQ(dnpRun("curl -s -f -o /dev/null '" + tokenless + "'", folder.path()), 22);
}

TEST_F(DnpEndToEndTest, ADeviceDroppingMidFileIsSurvivedAndEveryServedStreamMatchesTheOrigin) {
    const std::string origin = dnptest::pattern(6000000, 3);
    pftest::writeFile(folder.file("Data/drop.mp4"), origin);
    // The device cuts at 2,500,000 of 6,000,000 bytes. The reader must not notice: its single
    // request has to get the other 3,500,000 from a later download.
    device->impairFile("drop.mp4", pftest::SimDevice::FileImpairment::dropping(2500000), 1);
    auto url = pf::URL::URLWithString(device->baseURL() + "/static/Data/drop.mp4");
    manager->addDownloadAndPlayURL(url, false, false, true, false);
    const std::string local = localURLOf(url);
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(dnpRun("curl -s -o " + folder.file("whole") + " '" + local + "'", folder.path()), 0);
    EXPECT_EQ(dnptest::sha256(pftest::readFile(folder.file("whole"))), dnptest::sha256(origin));
    EXPECT_TRUE(completeOnWorker(url));
    EXPECT_GE(device->requests().size(), 2u) << "the cut download was followed by another";
}

TEST_F(DnpEndToEndTest, TwoHundredRangesAtOnceAreEachAnsweredWithTheirBytes) {
    const std::size_t size = 4000000;
    const std::string origin = dnptest::pattern(size, 11);
    pftest::writeFile(folder.file("Data/many.mp4"), origin);
    device->impairFile("many.mp4", pftest::SimDevice::FileImpairment::throttled(2000000), 1);
    auto url = pf::URL::URLWithString(device->baseURL() + "/static/Data/many.mp4");
    manager->addDownloadAndPlayURL(url, false, false, true, false);
    const std::string local = localURLOf(url);
    ASSERT_FALSE(local.empty());
    // 20 curls at once, each asking 10 ranges spread over the file.
    std::string line;
    for (int c = 0; c < 20; ++c) {
        std::string ranges;
        for (int r = 0; r < 10; ++r) {
            // Range starts lie 20,000 bytes apart. Curl 3, range 4 asks for 34 * 20,000 = 680,000
            // to 680,999; the last, number 199, ends at 3,980,999, inside the file.
            const std::size_t first = (static_cast<std::size_t>(c) * 10 + static_cast<std::size_t>(r)) * (size / 200);
            // --next clears curl's per-transfer options, so each range states its own again; the
            // first needs no --next before it.
            ranges += std::string(r ? " --next" : "") + " -s -r " + std::to_string(first) + "-" +
                      std::to_string(first + 999) + " -o " +
                      folder.file("p" + std::to_string(c) + "_" + std::to_string(r)) + " '" + local + "'";
        }
        line += "curl" + ranges + " & ";
    }
    // Without wait the shell would write the status while the curls in the background are still
    // running.
    line += "wait";
    // A bare wait returns 0 whatever the curls returned, so the comparison below is what proves
    // the answers.
    EXPECT_EQ(dnpRun(line, folder.path()), 0);
    for (int c = 0; c < 20; ++c) {
        for (int r = 0; r < 10; ++r) {
            const std::size_t first = (static_cast<std::size_t>(c) * 10 + static_cast<std::size_t>(r)) * (size / 200);
            EXPECT_TRUE(pftest::readFile(folder.file("p" + std::to_string(c) + "_" + std::to_string(r))) ==
                        origin.substr(first, 1000))
                << first;
        }
    }
    // And it goes on serving.
    EXPECT_EQ(dnpRun("curl -s -o " + folder.file("whole") + " '" + local + "'", folder.path()), 0);
    EXPECT_EQ(dnptest::sha256(pftest::readFile(folder.file("whole"))), dnptest::sha256(origin));
}

TEST_F(DnpEndToEndTest, ResidentMemoryStaysFlatWhileAWholeLargeFileGoesThrough) {
    const std::string big = folder.file("Data/big.mp4");
    pftest::writeFile(big, "");
    // Growing an empty file this way makes it read back as zeros, so this test compares the number
    // of bytes, not their content.
    std::filesystem::resize_file(big, static_cast<std::uintmax_t>(kDnpBigFile));
    auto url = pf::URL::URLWithString(device->baseURL() + "/static/Data/big.mp4");
    manager->addDownloadAndPlayURL(url, false, false, true, false);
    const std::string local = localURLOf(url);
    ASSERT_FALSE(local.empty());
    // Taken after the proxy has started, so peak - before leaves out what it needed to start up.
    const long long before = dnpResidentBytes();
    long long peak = before;
    const std::string rc = folder.file("big.rc");
    // Started here rather than through dnpRun because the wait has to sample the memory each time
    // it looks at the child.
    pftest::ChildProcess curl({"/bin/sh", "-c",
                               "curl -s -o /dev/null -w '%{size_download}' '" + local + "' > " +
                                   folder.file("big.size") + "; echo $? > " + rc},
                              false);
    pf::test::runUntil(
        [&] {
            peak = std::max(peak, dnpResidentBytes());
            return !curl.running();
        },
        600);
    EXPECT_EQ(std::atoi(pftest::readFile(rc).c_str()), 0);
    EXPECT_EQ(std::atoll(pftest::readFile(folder.file("big.size")).c_str()), kDnpBigFile);
    if (kDnpResidentMeaningful) {
        // 96 MiB is under a twentieth of the 2 GiB file, so a proxy that gathered the file in
        // memory would go far past it.
        EXPECT_LT(peak - before, 96LL << 20) << "resident from " << before << " to " << peak;
    }
    manager->deleteDownloadedFileForURL(url);
    pf::test::runUntil([&] { return !manager->isWorking(); }, 20);
}

}  // namespace
