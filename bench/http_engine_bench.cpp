// The engine's side of bench/http_engine.sh: one run of one kind of work,
// timed from inside (so that the program's start is not counted), printed
// as one line of JSON. The callbacks run on the main thread as in the app.
//
//   bench_http_engine_bench download URL OUT   the file at URL into OUT (the script removes it,
//                                              outside the timing, as it does curl's)
//   bench_http_engine_bench gets URL N         N small GETs, one after another, kept alive

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Pairs.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Runs one request to its end on the engine's queue, the main thread
// receiving the callbacks.
bool runRequest(const std::shared_ptr<RQEHTTPRequest>& request) {
    bool done = false;
    request->setCompletionBlock([&] { done = true; });
    request->setFailedBlock([&] { done = true; });
    request->startAsynchronous();
    while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    if (request->error()) {
        std::fprintf(stderr, "request failed: %s\n", request->error()->description().c_str());
        return false;
    }
    return true;
}

void print(double wall, double cpu, long long bytes, long requests) {
    std::printf("{\"wall\": %.6f, \"cpu\": %.6f, \"bytes\": %lld, \"requests\": %ld}\n", wall, cpu, bytes, requests);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s download URL OUT | gets URL N\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    auto url = pf::URL::URLWithString(argv[2]);
    if (!url) return 2;
    const double wall0 = bench::wallSeconds(), cpu0 = bench::processCpuSeconds();
    if (mode == "download") {
        const std::string out = argv[3];
        auto request = RQEHTTPRequest::requestWithURL(url);
        request->setDownloadDestinationPath(out);
        // Beside the destination, so that moving it into place is a rename.
        request->setTemporaryFileDownloadPath(out + ".download");
        request->setTimeOutSeconds(60);
        if (!runRequest(request)) return 1;
        print(bench::wallSeconds() - wall0, bench::processCpuSeconds() - cpu0,
              static_cast<long long>(request->totalBytesRead()), 1);
        return 0;
    }
    if (mode == "gets") {
        const long n = std::atol(argv[3]);
        long long bytes = 0;
        for (long i = 0; i < n; ++i) {
            auto request = RQEHTTPRequest::requestWithURL(url);
            if (!runRequest(request)) return 1;
            bytes += static_cast<long long>(request->totalBytesRead());
        }
        print(bench::wallSeconds() - wall0, bench::processCpuSeconds() - cpu0, bytes, n);
        return 0;
    }
    return 2;
}
