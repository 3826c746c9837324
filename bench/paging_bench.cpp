// The paging engine at scale, each against itself at a small size, run
// alternately A B A B (bench/Pairs.h), the median of the pair ratios printed:
// - the main thread's time for a page of a video listing that already holds
//   about 100,000 items, against one at about 1,000 (target <= 1.5x), paged
//   from the simulated device (tests/fixtures/simdevice, a generated library
//   of 100,000 videos) over loopback through the network manager and the
//   request engine: the main thread's CPU time from the page's request to its
//   completion, the HTTP road's share on the main thread included. Each
//   measure is the mean of 5 pages in a row (the main context is saved every
//   few pages, not each); the short listing is an application of its own
//   with a store of its own, so that what the long listing left in the store
//   is counted against it;
// - one scroll frame of a list screen (the prefetch check, the visible rows,
//   the status text) at 100,000 rows against 1,000 (target <= 1.2x), and the
//   heap allocations of the scroll check (target: none);
// - the data helper's row cache rebuilt, per item, at 10,000 items against
//   1,000 (target <= 1.2x).
//
//   scripts/build plain --target bench_paging_bench && build/plain/bench/bench_paging_bench
//   PELLORAN_BENCH_PAIRS=7   (default 5)
//   PELLORAN_BENCH_ITEMS=20000   (the device's library, default 100000)
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentConstants.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDataHelper.h"
#include "app/content/VLPrefetchHandler.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "support/SimDevice.h"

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

/// An application's home and store, made for the bench and entered in turn:
/// the pages of one are not in the other's store.
class BenchApp {
public:
    BenchApp() {
        char pattern[] = "/tmp/pelloran-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        pf::Home::setRoot(path_);
        delegate_ = VLComposeApplication(VLApplicationIdiom::phone);
        (void)delegate_->persistentStoreCoordinator();  // its store file in its own home
    }
    ~BenchApp() { (void)pf::FileManager::defaultManager()->removeItemAtPath(path_); }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    void enter() {
        pf::Home::setRoot(path_);
        VLAppDelegateProvider::setCurrent(delegate_);
        VLContentHandler::resetContentHandlerManagedObjectContext();
    }

private:
    std::string path_;
    std::shared_ptr<VLPelloranAppDelegate> delegate_;
};

/// The CPU seconds the calling thread used so far.
double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// The application's road to the device: the connection and network
/// managers with the request engine's links, the service up.
class DeviceRoad {
public:
    explicit DeviceRoad(const std::string& address) {
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLAPIVersionsManager::sharedInstance()->installServices();
        auto connection = VLPelloranConnectionManager::sharedInstance();
        connection->installServices();
        VLNetManager::sharedInstance()->installServices();  // the content handlers' requests go to it
        connection->updateIP(address);
        connection->startPingRequestFinishedWithResult(pf::Dictionary{
            {kVLPingAPIResultKey, kAPI_PING_OK}, {kVLPingAPIUIDKey, "BENCH-UID"}, {kVLPingAPIRevisionKey, "2.1.7"}});
        VLNetManager::sharedInstance()->cancelPing();
        VLNetManager::sharedInstance()->cancelWakeUpPing();
        up_ = connection->serviceOK() == 1;
    }
    ~DeviceRoad() {
        VLNetManager::sharedInstance()->cancelAllButPing();
        VLNetManager::sharedInstance()->cancelWakeUpPing();
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
    }
    DeviceRoad(const DeviceRoad&) = delete;
    DeviceRoad& operator=(const DeviceRoad&) = delete;
    bool up() const { return up_; }

private:
    bool up_ = false;
};

/// A screen's handler on the device's video listing.
struct Listing {
    std::shared_ptr<VLVideoContentHandler> handler;
    pf::Value all;
    long pages = 0;

    Listing() {
        handler = VLVideoContentHandler::create();
        handler->setContentType(1);
        handler->setFileringContentType(1);
        handler->setOrderMode(1);
    }
    VLContentFetchCompletionBlock block() {
        return [this](const pf::Value&, const pf::Value& a, const pf::Value&, unsigned long, const pf::ErrorPtr&) {
            all = a;  // the screen keeps the list it shows
            ++pages;
        };
    }
    /// One more page from the device; the main thread's CPU seconds for it,
    /// from the request to the completion and what the main loop does next.
    double page() {
        const long before = pages;
        const double start = threadCpuSeconds();
        const bool asked = pages == 0 ? handler->fetchFirstPageWithCompletionBlock(block())
                                      : handler->getNextPageWithCompletionBlock(block());
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (asked && pages == before && std::chrono::steady_clock::now() < bound) {
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.5));
        }
        while (pf::RunLoop::main().runReadyWork()) {
        }
        const double main = threadCpuSeconds() - start;
        if (pages == before) {
            std::fprintf(stderr, "page %ld of a listing did not come\n", before + 1);
            std::abort();
        }
        // The store's queue finishes its share (not the main thread's time).
        VLContentHandler::contentHandlerManagedObjectContext()->performBlockAndWait([] {});
        return main;
    }
    /// The mean of `n` pages: the main context is saved every few pages, not each.
    double pagesMean(int n) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += page();
        return sum / n;
    }
};

void BM_PageAtTheEndOfALongListing(benchmark::State& state) {
    const long libraryItems =
        std::atol(std::getenv("PELLORAN_BENCH_ITEMS") ? std::getenv("PELLORAN_BENCH_ITEMS") : "100000");
    constexpr long kPage = 210;
    pftest::SimDevice device(pftest::SimDevice::Options{}, {"videos=" + std::to_string(libraryItems)});
    if (!device.running()) std::abort();
    {
        DeviceRoad road(device.address());
        if (!road.up()) std::abort();
        for (auto _ : state) {
            BenchApp longApp;
            longApp.enter();
            Listing big;
            // Filled so that the timed pages (a warming round, then one per pair) end at the library's end.
            constexpr int kWindow = 5;
            const long timed = static_cast<long>(bench::pairs() + 1) * kWindow;
            while ((big.pages + timed) * kPage < libraryItems) (void)big.page();
            auto ratios = bench::alternate(
                bench::pairs(),
                [&] {
                    longApp.enter();
                    return big.pagesMean(kWindow);
                },
                [&] {
                    // The same listing by an application holding only it: the pages from 420 to 1,470 items.
                    BenchApp shortApp;
                    shortApp.enter();
                    Listing small;
                    for (int i = 0; i < 2; ++i) (void)small.page();
                    const double main = small.pagesMean(kWindow);
                    longApp.enter();
                    return main;
                });
            state.counters["ms_per_page_long"] = 1000 * ratios.a / static_cast<double>(ratios.ratios.size());
            state.counters["ms_per_page_short"] = 1000 * ratios.b / static_cast<double>(ratios.ratios.size());
            bench::report(pf::format("page at %ld of the device's videos vs at 1,000 (main thread)",
                                     std::min(big.pages * kPage, libraryItems)),
                          ratios, 1.5, true);
        }
    }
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
        auto ratios = bench::alternate(
            bench::pairs(), [&] { return frames(*big); }, [&] { return frames(*small); });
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
