// The request engine against nginx on loopback: one large download into a
// file, and many small GETs on a kept-alive connection. Run by
// bench/http_engine.sh, which starts nginx and runs curl on the same work.
//
//   PELLORAN_BENCH_LARGE_URL   the large file
//   PELLORAN_BENCH_SMALL_URL   the small file
//   PELLORAN_BENCH_OUT         where the large download goes (removed after)
//   PELLORAN_BENCH_REQUESTS    small GETs per iteration (default 2000)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/RunLoop.h"

namespace {

std::string env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

// Runs one request to its end on the engine's queue, the main thread
// receiving the callbacks.
bool runRequest(const std::shared_ptr<RQEHTTPRequest>& request) {
    bool done = false;
    request->setCompletionBlock([&] { done = true; });
    request->setFailedBlock([&] { done = true; });
    request->startAsynchronous();
    while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    return request->error() == nullptr;
}

void BM_DownloadLargeFileToDisk(benchmark::State& state) {
    auto url = pf::URL::URLWithString(env("PELLORAN_BENCH_LARGE_URL"));
    std::string out = env("PELLORAN_BENCH_OUT", "/tmp/pelloran-bench-download");
    if (!url) return state.SkipWithError("PELLORAN_BENCH_LARGE_URL is not set");
    for (auto _ : state) {
        auto request = RQEHTTPRequest::requestWithURL(url);
        request->setDownloadDestinationPath(out);
        // Beside the destination, so that moving it into place is a rename.
        request->setTemporaryFileDownloadPath(out + ".download");
        request->setTimeOutSeconds(60);
        if (!runRequest(request)) return state.SkipWithError(request->error()->description().c_str());
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(request->totalBytesRead()));
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DownloadLargeFileToDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SmallKeepAliveGETs(benchmark::State& state) {
    auto url = pf::URL::URLWithString(env("PELLORAN_BENCH_SMALL_URL"));
    if (!url) return state.SkipWithError("PELLORAN_BENCH_SMALL_URL is not set");
    const long n = std::stol(env("PELLORAN_BENCH_REQUESTS", "2000"));
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) {
            auto request = RQEHTTPRequest::requestWithURL(url);
            if (!runRequest(request)) return state.SkipWithError(request->error()->description().c_str());
        }
        state.SetItemsProcessed(state.items_processed() + n);
    }
}
BENCHMARK(BM_SmallKeepAliveGETs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
