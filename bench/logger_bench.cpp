// The logger under contention: threads writing lines with file logging on,
// through several rotations of the 1 MiB file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/foundation/VLApplicationDelegateServices.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/Home.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Application.h"

namespace {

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
    static bool done = [] {
        std::string root =
            std::filesystem::temp_directory_path() / ("pelloran-logger-bench-" + std::to_string(::getpid()));
        pf::Home::setRoot(root);
        std::filesystem::create_directories(pf::Home::caches() + "/Local Content/Other");
        pf::SystemLog::setSink([](std::string_view) {});
        pf::Application::sharedApplication()->setDelegate(std::make_shared<LoggingDelegate>());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(pf::Home::root(), ec);
        });
        return true;
    }();
    (void)done;
}

void BM_LogLinesFromThreads(benchmark::State& state) {
    prepare();
    long n = 0;
    for (auto _ : state) {
        VLFileLog(VLLogLevelDebug, VLLogContextNet, "[App %@, FW %@] - %s(%@) - line %ld of thread %d", "2.15", "NC",
                  "VLBench", "log", n++, state.thread_index());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLinesFromThreads)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
