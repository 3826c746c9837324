// A 1 GiB multipart upload from disk to the Python upload sink on loopback,
// which parses it with the standard library and hashes the file part as it
// arrives. Reports the throughput and how much the process's peak resident
// size grew (it must stay flat: the body goes in 262144-byte pieces). Run by
// bench/form_upload.sh, which starts the sink and makes the file.
//
//   PELLORAN_BENCH_SINK_URL   the sink's /form URL
//   PELLORAN_BENCH_FILE       the file to upload
//   PELLORAN_BENCH_MD5        its MD5, hex (the run fails when the sink saw another)

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/http/RQEFormDataRequest.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

long statusKB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

void BM_MultipartUploadFromDisk(benchmark::State& state) {
    auto url = pf::URL::URLWithString(env("PELLORAN_BENCH_SINK_URL"));
    const std::string path = env("PELLORAN_BENCH_FILE");
    if (!url || path.empty()) return state.SkipWithError("PELLORAN_BENCH_SINK_URL or PELLORAN_BENCH_FILE is not set");
    for (auto _ : state) {
        auto request = RQEFormDataRequest::requestWithURL(url);
        request->setTimeOutSeconds(120);
        request->addPostValue(std::string("bench"), std::string("kind"));
        request->addFile(path, "file");
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKB("VmRSS");
        bool done = false;
        request->setCompletionBlock([&] { done = true; });
        request->setFailedBlock([&] { done = true; });
        request->startAsynchronous();
        while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
        const long peak = statusKB("VmHWM");
        if (request->error()) return state.SkipWithError(request->error()->localizedDescription().c_str());
        auto reply = pf::JSON::JSONObjectWithData(*request->responseData());
        const auto& file = reply["files"][0];
        if (file["md5"].stringValue() != env("PELLORAN_BENCH_MD5")) {
            return state.SkipWithError(("the sink saw md5 " + file["md5"].stringValue()).c_str());
        }
        state.counters["peak_rss_growth_MiB"] = static_cast<double>(peak - before) / 1024.0;
        state.counters["file_MiB"] = static_cast<double>(file["size"].integerValue()) / (1 << 20);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(request->postLength()));
    }
}
BENCHMARK(BM_MultipartUploadFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
