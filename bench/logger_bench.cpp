// The file logger against a plain fprintf loop doing the same work: each
// line formatted with its date, then under one lock the file's size looked
// at, the line written and flushed, and the file started afresh past 1 MiB.
// A B pairs of the lines per second of 40,000 lines (PELLORAN_BENCH_LINES),
// by wall time and by CPU time, written by one thread and by eight. Target:
// the logger at least 0.8x its anchor.
//
//   build/plain/bench/bench_logger_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Pairs.h"
#include "app/foundation/VLApplicationDelegateServices.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/Home.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Application.h"

namespace {

const long kLines = [] {
    const char* v = std::getenv("PELLORAN_BENCH_LINES");
    return v ? std::max(8L, std::atol(v)) : 40000L;
}();

class LoggingDelegate : public pf::ApplicationDelegate, public VLApplicationDelegateServices {
public:
    bool shouldLogToFile() const override { return true; }
    bool canCloseReestablishingConnectionAlert() const override { return true; }
    std::shared_ptr<pf::QueuedAlert> customViewAlert() const override { return nullptr; }
    void setCustomViewAlert(std::shared_ptr<pf::QueuedAlert>) override {}
    std::shared_ptr<pf::OperationQueue> sharedOperationQueue() const override { return nullptr; }
    std::shared_ptr<VLRedirectionHandler> redirectionHandler() override { return nullptr; }
};

/// A home of its own, with the log folder, and the system log silenced.
void prepare() {
    std::string root = std::filesystem::temp_directory_path() / ("pelloran-logger-bench-" + std::to_string(::getpid()));
    pf::Home::setRoot(root);
    std::filesystem::create_directories(pf::Home::caches() + "/Local Content/Other");
    pf::SystemLog::setSink([](std::string_view) {});
    pf::Application::sharedApplication()->setDelegate(std::make_shared<LoggingDelegate>());
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(pf::Home::root(), ec);
    });
}

struct Run {
    double wall;
    double cpu;
};

// The wall and CPU seconds of `threads` threads writing kLines lines in all.
template <typename Line>
Run run(int threads, Line line) {
    const double cpu0 = bench::processCpuSeconds();
    const double wall = bench::wallOf([&] {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (long n = 0; n < kLines / threads; ++n) line(t, n);
            });
        }
        for (auto& w : workers) w.join();
    });
    return {wall, bench::processCpuSeconds() - cpu0};
}

void loggerLine(int thread, long n) {
    VLFileLog(VLLogLevelDebug, VLLogContextNet, "[App %@, FW %@] - %s(%@) - line %ld of thread %d", "2.15", "NC",
              "VLBench", "log", n, thread);
}

// The anchor: the same line by snprintf, the same file handling by stdio.
struct PlainLog {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;

    PlainLog() : path(pf::Home::caches() + "/Local Content/Other/plain.txt") { file = std::fopen(path.c_str(), "a+"); }
    ~PlainLog() { std::fclose(file); }

    void line(int thread, long n) {
        char message[256];
        std::snprintf(message, sizeof message, "[App %s, FW %s] - %s(%s) - line %ld of thread %d", "2.15", "NC",
                      "VLBench", "log", n, thread);
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        tm parts{};
        ::gmtime_r(&now.tv_sec, &parts);
        char date[64];
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S +0000", &parts);
        char text[512];
        const int length =
            std::snprintf(text, sizeof text, "%s - %f - D - Net - %s\n", date,
                          static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec), message);
        std::lock_guard lock(mutex);
        struct stat info {};
        if (::fstat(fileno(file), &info) != 0) return;
        std::fwrite(text, 1, static_cast<std::size_t>(length), file);
        std::fflush(file);
        if (info.st_size + length >= kVLLogFileSizeLimit) {
            std::fclose(file);
            std::remove(path.c_str());
            file = std::fopen(path.c_str(), "a+");
            std::fwrite(text, 1, static_cast<std::size_t>(length), file);
            std::fflush(file);
        }
    }
};

}  // namespace

int main() {
    prepare();
    PlainLog plain;
    const int pairs = bench::pairs();
    bool met = true;
    for (int threads : {1, 8}) {
        auto logger = [&] { return run(threads, loggerLine); };
        auto anchor = [&] { return run(threads, [&](int t, long n) { plain.line(t, n); }); };
        logger();  // warms the file, the pools and the caches
        anchor();
        // Lines per second of wall time, and per second of CPU time (steadier
        // on a loaded machine); each ratio is the logger's over the anchor's.
        bench::Ratios byWall, byCpu;
        for (int i = 0; i < pairs; ++i) {
            const Run a = logger(), b = anchor();
            byWall.ratios.push_back(b.wall / a.wall);
            byCpu.ratios.push_back(b.cpu / a.cpu);
            byWall.a += kLines / a.wall;
            byWall.b += kLines / b.wall;
        }
        const std::string name = "logger vs fprintf loop, " + std::to_string(threads) + " thread(s), lines/s";
        met &= bench::report(name + " of CPU", byCpu, 0.8, false);
        met &= bench::report(name + " of wall time", byWall, 0.8, false);
        std::printf("  lines/s of wall time: logger %.0f, fprintf loop %.0f\n", byWall.a / pairs, byWall.b / pairs);
    }
    return met ? 0 : 1;
}
