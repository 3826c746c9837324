// The file logger against a plain fprintf loop doing the same work: each
// line formatted with its date, then under one lock the file's size looked
// at, the line written and flushed, and the file started afresh past 1 MiB.
// A B pairs of the lines per second (wall time) of 40,000 lines, written by
// one thread and by eight. Target: the logger at least 0.8x its anchor.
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

// Lines per second of `threads` threads writing kLines lines in all.
template <typename Line>
double rate(int threads, Line line) {
    const double seconds = bench::wallOf([&] {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (long n = 0; n < kLines / threads; ++n) line(t, n);
            });
        }
        for (auto& w : workers) w.join();
    });
    return static_cast<double>(kLines) / seconds;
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
        auto r = bench::alternate(
            pairs, [&] { return rate(threads, loggerLine); },
            [&] { return rate(threads, [&](int t, long n) { plain.line(t, n); }); });
        met &=
            bench::report("logger lines/s vs fprintf loop, " + std::to_string(threads) + " thread(s)", r, 0.8, false);
        std::printf("  lines/s: logger %.0f, fprintf loop %.0f\n", r.a / pairs, r.b / pairs);
    }
    return met ? 0 : 1;
}
