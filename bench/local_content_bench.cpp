// The local content store's two costly paths: naming many downloads of one
// file name (every name taken so far is a collision to step over) and
// unregistering one path in a large index (every index is rewritten).
// Both should grow at most linearly per call with the entries involved.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>

#include "app/core/VLContentTypes.h"
#include "app/core/VLLocalContentManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/PropertyList.h"

namespace {

/// A home of its own for the benchmark, removed at the end.
class BenchHome {
public:
    BenchHome() {
        char pattern[] = "/tmp/pelloran-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        pf::Home::setRoot(path_);
    }
    ~BenchHome() { (void)pf::FileManager::defaultManager()->removeItemAtPath(path_); }

private:
    std::string path_;
};

/// Downloads of "clip.mp4" from N different device folders, all running at once.
void BM_NameDownloadsOfOneFileName(benchmark::State& state) {
    BenchHome home;
    const auto count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = VLLocalContentManager::create();
        state.ResumeTiming();
        for (long i = 0; i < count; ++i)
            benchmark::DoNotOptimize(
                store->downloadPathForUrl(pf::format("http://dev/folder%ld/clip.mp4", i), VLContentMovie));
    }
    state.SetComplexityN(count);
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NameDownloadsOfOneFileName)->RangeMultiplier(2)->Range(125, 1000)->Complexity();

/// Unregistering one downloaded path from an index of N entries.
void BM_UnregisterOnePath(benchmark::State& state) {
    BenchHome home;
    const auto count = state.range(0);
    {
        // The index as a long-used phone would have it on disk.
        auto seed = VLLocalContentManager::create();
        pf::Dictionary entries;
        for (long i = 0; i < count; ++i)
            entries.set(
                pf::format("http://dev/videos/%ld/clip.mp4", i),
                pf::stringByAppendingPathComponent(VLLocalContentManager::moviePath(), pf::format("clip_%ld.mp4", i)));
        (void)pf::PropertyList::writePropertyList(entries, VLLocalContentManager::movieIndexPath(),
                                                  pf::PropertyList::Format::XML, true);
    }
    auto store = VLLocalContentManager::create();
    const std::string url = pf::format("http://dev/videos/%ld/clip.mp4", count / 2);
    const std::string path =
        pf::stringByAppendingPathComponent(VLLocalContentManager::moviePath(), pf::format("clip_%ld.mp4", count / 2));
    (void)pf::FileManager::defaultManager()->createFileAtPath(path, pf::Data{});
    for (auto _ : state) {
        store->unregisterPath(path);
        state.PauseTiming();
        store->indexDownloadedUrl(url, VLContentMovie, path);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_UnregisterOnePath)->RangeMultiplier(2)->Range(1250, 10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
