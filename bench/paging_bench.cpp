// The paging engine at scale, each against itself at a small size, run
// alternately A B A B (bench/Pairs.h), the median of the pair ratios printed:
// - the main thread's time for one page of a listing that already holds
//   about 100,000 items, against one at about 1,000 (target <= 1.5x): what
//   the completion hands out is extended, not read and sectioned again;
// - one scroll frame of a list screen (the prefetch check, the visible rows,
//   the status text) at 100,000 rows against 1,000 (target <= 1.2x), and the
//   heap allocations of the scroll check (target: none);
// - the data helper's row cache rebuilt, per item, at 10,000 items against
//   1,000 (target <= 1.2x).
// The device is in-process here: it answers each listing call on the main
// queue at once, so only the app's own work is measured.
//
//   scripts/build plain --target bench_paging_bench && build/plain/bench/bench_paging_bench
//   PELLORAN_BENCH_PAIRS=7   (default 5)
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <new>

#include "Pairs.h"
#include "app/content/VLContentConstants.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLContentRequests.h"
#include "app/content/VLDataHelper.h"
#include "app/content/VLPrefetchHandler.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

// The replacement operators below pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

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

/// Answers every video listing with the asked page of an endless listing,
/// keeping the answer until the bench posts it (so posting can be timed).
class Device : public VLContentRequests {
public:
    pf::Dictionary pending;
    void fetchVideosInRange(pf::Range r, const std::string&, long, long, const UserInfo& u) override {
        pf::Array page;
        page.reserve(r.length);
        for (std::size_t i = r.location; i < r.location + r.length; ++i) {
            std::string title = std::string(kWords[(i / 7) % 26]) + " " + std::to_string(i);
            page.emplace_back(pf::Dictionary{{"title", title}, {"url", "/v/" + title + ".mp4"}, {"size", 1000}});
        }
        pending = pf::Dictionary{{kVLFetchContentTypeKey, 1},
                                 {kVLFetchContentSuccessKey, true},
                                 {kVLFetchItems, pf::Value(std::move(page))},
                                 {kVLFetchItemsAllCount, 10000000},
                                 {kVLFetchContentUserInfoKey, u}};
    }
    static constexpr const char* kWords[26] = {"Amber", "Birch",   "Cedar", "Dune",   "Ember",  "Fjord", "Grove",
                                               "Harbor", "Iris",   "Juniper", "Kestrel", "Lagoon", "Meadow", "Nimbus",
                                               "Orchid", "Pebble", "Quartz", "River",  "Summit", "Tundra", "Umber",
                                               "Valley", "Willow", "Xenon", "Yarrow", "Zephyr"};
};

/// A screen's handler on a listing of its own (named by its reference item).
struct Listing {
    std::shared_ptr<VLVideoContentHandler> handler;
    pf::Value all;
    long pages = 0;

    explicit Listing(const std::string& name) {
        handler = VLVideoContentHandler::create();
        handler->setContentType(1);
        handler->setFileringContentType(1);
        if (!name.empty()) {
            auto reference = VLVideoItem::videoItem();  // in the main context, unsaved
            reference->setTitle(name);
            handler->setReferenceItem(reference);
        }
    }
    VLContentFetchCompletionBlock block() {
        return [this](const pf::Value&, const pf::Value& a, const pf::Value&, unsigned long, const pf::ErrorPtr&) {
            all = a;  // the screen keeps the list it shows
            ++pages;
        };
    }
    /// One more page; the main thread's seconds for it (the answer's arrival and the completion).
    double page(Device& device) {
        // The request side is the main thread's too: deciding the page is not stored.
        long before = pages;
        double main = bench::wallOf([&] {
            if (pages == 0)
                handler->fetchFirstPageWithCompletionBlock(block());
            else
                handler->getNextPageWithCompletionBlock(block());
        });
        main += bench::wallOf([&] {
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFetchPagesCompleteNotification, nullptr,
                                                                          device.pending);
        });
        VLContentHandler::contentHandlerManagedObjectContext()->performBlockAndWait([] {});
        main += bench::wallOf([&] {
            while (pages == before) {
                if (!pf::RunLoop::main().runReadyWork()) break;
            }
        });
        if (pages == before) std::abort();
        return main;
    }
};

void BM_PageAtTheEndOfALongListing(benchmark::State& state) {
    BenchHome home;
    auto delegate = std::make_shared<VLPelloranAppDelegate>();
    VLAppDelegateProvider::setCurrent(delegate);
    auto device = std::make_shared<Device>();
    VLContentRequestsProvider::setCurrent(device);
    VLContentHandler::resetContentHandlerManagedObjectContext();
    const long longItems = std::atol(std::getenv("PELLORAN_BENCH_ITEMS") ? std::getenv("PELLORAN_BENCH_ITEMS")
                                                                         : "100000");
    for (auto _ : state) {
        Listing big("");
        while (big.pages * 210 < longItems) (void)big.page(*device);
        long round = 0;
        auto ratios = bench::alternate(
            bench::pairs(), [&] { return big.page(*device); },
            [&] {
                // A short listing of its own, paged to about 1,000 items.
                Listing small("short " + std::to_string(++round));
                for (int i = 0; i < 4; ++i) (void)small.page(*device);
                return small.page(*device);
            });
        state.counters["ms_per_page_long"] = 1000 * ratios.a / static_cast<double>(ratios.ratios.size());
        state.counters["ms_per_page_short"] = 1000 * ratios.b / static_cast<double>(ratios.ratios.size());
        bench::report(pf::format("page at %ld items vs at 1,000 (main thread)", big.all.count()), ratios, 1.5, true);
    }
    VLContentRequestsProvider::setCurrent(nullptr);
    VLContentHandler::resetContentHandlerManagedObjectContext();
    VLAppDelegateProvider::setCurrent(nullptr);
}
BENCHMARK(BM_PageAtTheEndOfALongListing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// A list screen's side of scrolling: rows of plain values, a data helper, a prefetch handler.
struct ScrollScreen : VLPrefetchHandlerDelegate {
    VLDataHelper data;
    VLPrefetchHandler prefetch;
    long first = 0, visible = 12, direction = 4, count;
    long fetches = 0;

    explicit ScrollScreen(long rows) : count(rows) {
        pf::Array list;
        list.reserve(static_cast<std::size_t>(rows));
        for (long i = 0; i < rows; ++i) list.emplace_back(i);
        data.setDataSource(pf::Value(std::move(list)));
        data.setAllCount(rows);
        data.setNrOfItemsPerGroupUsedInIndexCache(1);
        data.recalculateIndexes();
    }
    bool getNextPage() override { return ++fetches, false; }
    bool getPreviousPage() override { return false; }
    bool prefetchPreviousPage() override { return false; }
    bool nextPageAvailable() override { return false; }
    bool previousPageAvailable() override { return false; }
    bool allItemsFetched() override { return false; }
    bool reachedTopOfView() override { return first == 0; }
    bool reachedBottomOfView() override { return first + visible >= count; }
    long pageSize() override { return 210; }
    long numberOfFetchedItems() override { return count; }
    long scrollDirection() override { return direction; }
    bool isTableIndexEnabledTakingPageSizeIntoAccount(bool) override { return false; }
    double positionInPage() override { return static_cast<double>(first + visible) / static_cast<double>(count); }

    /// One frame: the check, the visible cells' items, the status text.
    std::size_t frame(long row) {
        first = row;
        prefetch.determinePrefetchRequirementForScrollState();
        auto cells = data.currentDataSourceItemsWithRange(pf::Range(static_cast<std::size_t>(row), visible), 0);
        auto n = data.cachedIndexRangeFromSection(0, row, 0, row + visible - 1);
        std::string status = pf::format("%ld - %ld of %ld", n.first, n.last, data.allCount());
        return (cells ? cells->size() : 0) + status.size();
    }
};

void BM_ScrollFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto big = std::make_shared<ScrollScreen>(100000);
        auto small = std::make_shared<ScrollScreen>(1000);
        big->prefetch.setPrefetchHandlerDelegate(big);
        small->prefetch.setPrefetchHandlerDelegate(small);
        // The scroll check alone allocates nothing.
        long before = gAllocations.load();
        for (long row = 0; row < 900; ++row) {
            big->first = row * 100;
            big->prefetch.determinePrefetchRequirementForScrollState();
        }
        long checkAllocations = gAllocations.load() - before;
        std::printf("scroll check: %ld heap allocations in 900 checks; %s\n", checkAllocations,
                    checkAllocations == 0 ? "none" : "SOME");
        state.counters["check_allocations"] = static_cast<double>(checkAllocations);
        constexpr long kFrames = 20000;
        std::size_t sink = 0;
        auto frames = [&](ScrollScreen& s) {
            return bench::wallOf([&] {
                for (long f = 0; f < kFrames; ++f) sink += s.frame((f * 3) % (s.count - s.visible));
            });
        };
        auto ratios = bench::alternate(bench::pairs(), [&] { return frames(*big); }, [&] { return frames(*small); });
        benchmark::DoNotOptimize(sink);
        state.counters["us_per_frame_100k"] = 1e6 * ratios.a / static_cast<double>(kFrames * ratios.ratios.size());
        bench::report("scroll frame at 100,000 rows vs 1,000", ratios, 1.2, true);
    }
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RecalculateIndexes(benchmark::State& state) {
    for (auto _ : state) {
        auto helper = [](long n) {
            auto h = std::make_shared<VLDataHelper>();
            pf::Array list;
            for (long i = 0; i < n; ++i) list.emplace_back(i);
            h->setDataSource(pf::Value(std::move(list)));
            h->setNrOfItemsPerGroupUsedInIndexCache(4);
            return h;
        };
        auto big = helper(10000);
        auto small = helper(1000);
        auto perItem = [](VLDataHelper& h, long n, int rounds) {
            return bench::wallOf([&] {
                       for (int r = 0; r < rounds; ++r) h.recalculateIndexes();
                   }) /
                   static_cast<double>(n * rounds);
        };
        auto ratios = bench::alternate(
            bench::pairs(), [&] { return perItem(*big, 10000, 50); }, [&] { return perItem(*small, 1000, 500); });
        state.counters["ns_per_item_10k"] = 1e9 * ratios.a / static_cast<double>(ratios.ratios.size());
        std::printf("recalculateIndexes: %zu entries for 10,000 items at 4 per row\n", big->cachedIndexCount());
        bench::report("recalculateIndexes per item at 10,000 vs 1,000", ratios, 1.2, true);
    }
}
BENCHMARK(BM_RecalculateIndexes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
