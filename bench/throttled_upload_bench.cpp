// One 1 MB upload through the request engine to a sink on loopback, with the
// bandwidth limit PELLORAN_BENCH_LIMIT (bytes a second; 0: none). Reports
// the engine's CPU time (the whole process: the engine is all it runs) and
// the wall time. Run by bench/throttled_upload.sh, which alternates the
// throttled and the unthrottled upload and counts their system calls.
//
//   PELLORAN_BENCH_SINK_URL   where the body goes (POST)
//   PELLORAN_BENCH_LIMIT      the limit (default 0)
//   PELLORAN_BENCH_SIZE       body bytes (default 1000000)

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/RunLoop.h"

namespace {

std::string env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_Upload(benchmark::State& state) {
    auto url = pf::URL::URLWithString(env("PELLORAN_BENCH_SINK_URL"));
    if (!url) return state.SkipWithError("PELLORAN_BENCH_SINK_URL is not set");
    const auto limit = std::stoull(env("PELLORAN_BENCH_LIMIT", "0"));
    const auto size = std::stoul(env("PELLORAN_BENCH_SIZE", "1000000"));
    RQEHTTPRequest::setMaxBandwidthPerSecond(limit);
    double cpu = 0;
    for (auto _ : state) {
        auto request = RQEHTTPRequest::requestWithURL(url);
        request->appendPostData(pf::Data(size, 'x'));
        request->setTimeOutSeconds(60);
        bool done = false;
        request->setCompletionBlock([&] { done = true; });
        request->setFailedBlock([&] { done = true; });
        const double before = cpuSeconds();
        request->startAsynchronous();
        while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
        cpu += cpuSeconds() - before;
        if (request->error()) return state.SkipWithError(request->error()->description().c_str());
        if (request->responseStatusCode() != 200) return state.SkipWithError("the sink did not answer 200");
    }
    state.counters["cpu_seconds"] = cpu;
    state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
}
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
