// The remote video download screen end to end: a 200 MiB video from a hosted
// agent's pass-through (nginx on loopback, at a set rate), paused by the
// user at 40 %, opened again and resumed with a Range request, to a file
// identical to the one served; the remaining time the screen shows stays
// within a tenth of what the set rate gives.
//
// The transfer runs in real time; the screen's one-second estimate and the
// request engine's quarter-second progress reports run on the manual clock.
// Each virtual second, the test moves the clock a quarter second three times,
// each once another third of a second's bytes at the set rate has reached the
// partial file (seen through inotify, no polling), and then once more for the
// estimate's tick: a virtual second is what the link at that rate brings.

#include "app/transfers/TransfersTestSupport.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/viewer/VLVorrelDownloadServices.h"
#include "app/viewer/VLVorrelVideoDownloadViewController.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using namespace transferstest;

/// Wakes on every change inotify reports in one folder (its files written,
/// made, moved or removed), so a test waits for a file's state without polling.
class FolderChangeWatch {
public:
    explicit FolderChangeWatch(const std::string& folder) {
        std::filesystem::create_directories(folder);
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(),
                                            IN_MODIFY | IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderChangeWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderChangeWatch(const FolderChangeWatch&) = delete;
    FolderChangeWatch& operator=(const FolderChangeWatch&) = delete;
    bool watching() const { return fd_ >= 0; }

    /// Waits until `done` holds, at most `boundSeconds` of real time.
    bool waitFor(const std::function<bool()>& done, double boundSeconds) const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
        char events[16 * 1024];
        for (;;) {
            // Read what came before looking, so a change after the look wakes the wait.
            while (::read(fd_, events, sizeof events) > 0) {
            }
            if (done()) return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd watched{fd_, POLLIN, 0};
            (void)::poll(&watched, 1, static_cast<int>(left.count()) + 1);
        }
    }

private:
    int fd_ = -1;
};

class VorrelDownloadScreenEndToEndTest : public TransfersTest {
protected:
    static constexpr std::uint64_t kSize = 200ull << 20;
    /// nginx's limit_rate, in bytes a second.
    static constexpr std::uint64_t kRate = 10ull << 20;
    /// Bytes between two quarter-second steps: three steps bring a second's bytes, the fourth (the estimate's tick)
    /// none.
    static constexpr std::uint64_t kStepBytes = kRate / 3;
    static constexpr const char* kName = "holiday.mp4";

    void SetUp() override {
        TransfersTest::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        served = nginx.root() + "/holiday.bin";
        writeNoise(served, kSize);
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
        root = std::make_shared<pf::ViewController>();
        window = pf::UITestDriver::showRoot(root);
        VLInstallVorrelDownloadServices();
        // The agent's pass-through is nginx.
        env->agent = "agent-1";
        remote->agent =
            VLRemoteDevice{VLRemoteDeviceSummary{"agent-1", "NAS", "Remote", "serial-1"}, nginx.url("/passthrough/")};
        item = video(kName, kSize);
    }
    void TearDown() override {
        if (root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
        screen.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        root.reset();
        VLUninstallVorrelDownloadServices();
        pf::Device::resetCurrentDevice();
        TransfersTest::TearDown();
    }

    /// Bytes no shifted copy of themselves matches (a resume at a wrong offset shows).
    static void writeNoise(const std::string& path, std::uint64_t size) {
        std::ofstream out(path, std::ios::binary);
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        std::vector<std::uint64_t> chunk(1 << 17);
        for (std::uint64_t written = 0; written < size; written += chunk.size() * 8) {
            for (auto& word : chunk) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(std::min<std::uint64_t>(chunk.size() * 8, size - written)));
        }
    }
    static bool sameFiles(const std::string& a, const std::string& b) {
        std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
        if (!x || !y) return false;
        std::vector<char> p(1 << 20), q(1 << 20);
        for (;;) {
            x.read(p.data(), static_cast<std::streamsize>(p.size()));
            y.read(q.data(), static_cast<std::streamsize>(q.size()));
            if (x.gcount() != y.gcount()) return false;
            if (x.gcount() == 0) return true;
            if (std::memcmp(p.data(), q.data(), static_cast<std::size_t>(x.gcount())) != 0) return false;
        }
    }
    static std::uint64_t sizeOf(const std::string& path) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        return ec ? 0 : size;
    }

    /// The user taps the video: the phone list presents the screen in a navigation container.
    void openScreen() {
        screen = VLVorrelVideoDownloadViewController::create();
        screen->setCurrentVideoItem(item);
        root->presentViewController(VLNavigationViewControlleriPhone::initWithRootViewController(screen), false);
        pf::test::runUntilIdle();
    }
    bool screenShown() const { return root->presentedViewController() != nullptr; }

    /// The estimate's seconds ("1:05 est" is 65), -1 when it shows none.
    long shownEstimate() const {
        long minutes = 0, seconds = 0;
        if (std::sscanf(screen->estimationLabel()->text().c_str(), "%ld:%ld", &minutes, &seconds) != 2) return -1;
        return minutes * 60 + seconds;
    }
    /// The shown estimate (whole seconds, cut) against the rest at the set rate.
    void expectEstimateAtTheSetRate(const std::string& when) const {
        const double expected = static_cast<double>(kSize - screen->lastSavedBit()) / static_cast<double>(kRate);
        const long shown = shownEstimate();
        EXPECT_LE(static_cast<double>(shown), expected * 1.1) << when << ": " << screen->estimationLabel()->text();
        EXPECT_GE(static_cast<double>(shown + 1), expected * 0.9) << when << ": " << screen->estimationLabel()->text();
    }

    /// One quarter second on the clock once the partial file holds `mark` bytes; true once the report is in.
    bool stepAt(const FolderChangeWatch& watch, std::uint64_t mark) {
        const std::string partial = item->downloadTempURL().value_or("");
        if (!watch.waitFor([&] { return sizeOf(partial) >= mark; }, 60)) {
            ADD_FAILURE() << "the partial file stopped at " << sizeOf(partial) << " of " << mark << " bytes";
            return false;
        }
        advance(0.25);
        // The engine reports from its own thread: what it posts to the main thread wakes the wait.
        if (!pf::test::runUntilWoken(
                [&] { return item->progress() * static_cast<double>(kSize) >= static_cast<double>(mark); }, 60)) {
            ADD_FAILURE() << "no progress report of " << mark << " bytes";
            return false;
        }
        return true;
    }
    /// Seconds of the transfer until `stop` holds after a tick, or the marks reach the end; the ticks run.
    int runSeconds(const FolderChangeWatch& watch, std::uint64_t from, const std::function<bool()>& stop,
                   const std::string& phase) {
        int ticks = 0;
        std::uint64_t mark = from;
        while (mark + 3 * kStepBytes < kSize) {
            for (int step = 0; step < 3; ++step) {
                mark += kStepBytes;
                if (!stepAt(watch, mark)) return ticks;
            }
            advance(0.25);
            ++ticks;
            EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::downloading) << phase << ticks;
            expectEstimateAtTheSetRate(phase + " second " + std::to_string(ticks));
            if (stop()) break;
        }
        return ticks;
    }

    pftest::TempDir logs;
    // The agent's downloads, whatever file they name, are the one video, at the set rate.
    pftest::Nginx nginx{
        "location = /passthrough/agent-1/download.psp {\n"
        "      rewrite ^ /holiday.bin break;\n"
        "      limit_rate " +
            std::to_string(kRate) +
            ";\n"
            // Without sendfile the rate comes in the output buffers' small pieces, not in bursts of megabytes.
            "      sendfile off;\n"
            "      access_log " +
            logs.file("ranges.log") +
            " ranges;\n"
            "    }\n",
        "log_format ranges '$status $http_range';"};
    std::string served;
    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<VLVideoItem> item;
    std::shared_ptr<VLVorrelVideoDownloadViewController> screen;
};

TEST_F(VorrelDownloadScreenEndToEndTest, PausedAtFortyPercentAndResumedByARangeRequestToTheServedFile) {
    FolderChangeWatch partials(VLLocalContentManager::tempMoviePath());
    FolderChangeWatch logChanges(logs.path());
    ASSERT_TRUE(partials.watching() && logChanges.watching());
    const auto logHas = [&](const std::string& line) {
        return logChanges.waitFor([&] { return pftest::countOf(pftest::readFile(logs.file("ranges.log")), line) > 0; },
                                  30);
    };

    openScreen();
    ASSERT_TRUE(screenShown());
    EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::waiting);
    ASSERT_TRUE(item->downloading()) << "no record: the screen starts the download";
    const std::string partial = item->downloadTempURL().value_or("");
    ASSERT_FALSE(partial.empty());

    // Seconds pass until 40 % are here; every estimate on the way is the rest at the set rate.
    const int ticks = runSeconds(
        partials, 0, [&] { return item->progress() >= 0.4; }, "first");
    ASSERT_GE(item->progress(), 0.4);
    EXPECT_GE(ticks, 8);

    // Pause: the phone's screen closes at once, the record is paused and the partial file stays.
    ASSERT_TRUE(pf::UITestDriver::tap(screen->resumePauseDownloadButton()));
    pf::test::runUntilIdle();
    EXPECT_FALSE(screenShown());
    EXPECT_FALSE(item->downloading());
    ASSERT_TRUE(itemQueueDrained());
    const auto record = net->getVorrelVideoDownloadingItemWithURL(*item->itemUrl());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->downloadStatus(), 1);
    ASSERT_TRUE(logHas("200 -"));
    const std::uint64_t kept = sizeOf(partial);
    EXPECT_GE(kept, kSize * 2 / 5);
    EXPECT_LT(kept, kSize * 3 / 5) << "the transfer stopped at the pause";
    EXPECT_EQ(sizeOf(item->pathToDownloadedItem().value_or("")), 0u);
    screen.reset();

    // Opened again: the paused record resumes from the partial file's end.
    openScreen();
    ASSERT_TRUE(screenShown());
    ASSERT_TRUE(item->downloading());
    EXPECT_EQ(item->downloadTempURL().value_or(""), partial);
    EXPECT_EQ(net->getVorrelVideoDownloadingItemWithURL(*item->itemUrl())->downloadStatus(), 0);
    // The first estimate counts from what is already here, not from nothing.
    runSeconds(
        partials, kept, [] { return false; }, "resumed");
    EXPECT_TRUE(logHas("206 bytes=" + std::to_string(kept) + "-"));

    // The last bytes come; progress 1.0 closes the screen.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !screenShown() && !item->downloading(); }, 60));
    ASSERT_TRUE(itemQueueDrained());
    const std::string copy = item->pathToDownloadedItem().value_or("");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(sizeOf(copy), kSize);
    EXPECT_TRUE(sameFiles(copy, served)) << "the resumed copy differs from the served file";
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_TRUE(item->isCompletelyDownloaded());
    EXPECT_EQ(hostedRecords(), 0);
    const std::string log = pftest::readFile(logs.file("ranges.log"));
    EXPECT_EQ(pftest::countOf(log, "\n"), 2u) << log;
}

}  // namespace
