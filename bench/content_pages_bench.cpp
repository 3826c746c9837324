// Stored pages at scale. A page query (210 items under one listing key) in a
// store of 100,000 items under that key, against the same query in a store
// of 1,000 items: run alternately, A B A B, and the median of the pair
// ratios printed with their min and max. Target: at most 1.2x (the cost of
// a page must not grow with the listing). Also the user defaults after 1,000
// distinct searches and a purge: no stored total is left behind.
//
//   bench_content_pages_bench                        (build it first)
//   PELLORAN_BENCH_PAIRS=9 PELLORAN_BENCH_QUERIES=200  (defaults)
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLObjectModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoreErrors.h"

namespace {

// Both stores must hold at least this many items, because the random start in timeQueries runs up
// to count - kPageSize.
constexpr long kPageSize = 210;
// The store is filled and queried under this same key, so a change here applies to both sides of
// the lookup.
const std::string kKey = "CT1-FT0-OM1-OC11-FL-SK";

// Unset gives the fallback, while a set value is clamped to at least 1. atol turns text that is
// not a number into 0, so "abc" and "0" both give 1 and not the fallback. That keeps the divisors
// and the list of ratios below from being empty.
long setting(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1L, std::atol(v)) : fallback;
}

// Points the process-wide home at a new temporary folder and deletes that folder at the end. Each
// benchmark declares it first, so it is destroyed last, after the stores or the delegate that use
// files in it.
class BenchHome {
public:
    BenchHome() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/pelloran-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        pf::Home::setRoot(path_);
    }
    ~BenchHome() { (void)pf::FileManager::defaultManager()->removeItemAtPath(path_); }

private:
    std::string path_;
};

/// A store file of `count` videos under one key, and a private context on it.
struct PageStore {
    std::shared_ptr<pf::PersistentStoreCoordinator> coordinator;
    pf::ManagedObjectContextPtr context;
    long count;

    // Fills the store in batches, each inserted, saved and dropped from the context before the
    // next. With 5,000 to a batch, 100,000 items take 20 rounds and 1,000 items take one short
    // round. Work on the context goes through performBlockAndWait because it belongs to a private
    // queue. A failure aborts, as timings over a half-filled store would mean nothing.
    PageStore(const std::string& path, long n) : count(n) {
        coordinator = pf::PersistentStoreCoordinator::create(VLCreateObjectModel());
        pf::ErrorPtr error;
        if (!coordinator->addPersistentStoreWithType(pf::kSQLiteStoreType, "", path, {}, &error)) std::abort();
        context = pf::ManagedObjectContext::create(pf::ConcurrencyType::PrivateQueue);
        context->setPersistentStoreCoordinator(coordinator);
        constexpr long kBatch = 5000;
        for (long done = 0; done < n; done += kBatch) {
            context->performBlockAndWait([&] {
                // The min cuts the last batch short when n is not a multiple of the batch: for n =
                // 1,000 the loop ends at 1,000, not 5,000.
                for (long i = done; i < std::min(n, done + kBatch); ++i) {
                    auto item = context->insertNewObjectForEntityForName("VLVideoItem");
                    item->setValueForKey(kKey, kVLBaseItemFetchIdentifier);
                    // Gives the items the distinct positions 0 to n - 1 within the listing.
                    item->setValueForKey(i, "idx");
                    item->setValueForKey("video " + std::to_string(i), kVLBaseItemTitle);
                    item->setValueForKey("http://device/videos/" + std::to_string(i) + ".mp4", kVLBaseItemUrl);
                }
                if (!context->save()) std::abort();
                // Lets go of the saved objects, so memory stays bounded by one batch and the timed
                // queries don't find the items already loaded.
                context->reset();
            });
        }
    }

    /// Seconds for `queries` page queries at random places.
    double timeQueries(long queries, std::mt19937& random) {
        // Both ends are inclusive, so the last possible page is still a full one: with 100,000
        // items the highest start is 99,790, which covers 99,790 to 99,999.
        std::uniform_int_distribution<long> start(0, count - kPageSize);
        auto begin = std::chrono::steady_clock::now();
        for (long q = 0; q < queries; ++q) {
            // The third argument alternates between 0 and 1 from query to query, so both values
            // are part of the timing.
            auto page =
                contentHandlerItemsForFetchInContext(kKey, "VLVideoItem", q % 2, start(random), kPageSize, context);
            // A missing or short page would be cheaper to fetch and would flatter the ratio, so it
            // ends the run instead of being timed.
            if (!page || page->size() != static_cast<std::size_t>(kPageSize)) std::abort();
            benchmark::DoNotOptimize(page);
            // Empties the context so that the next query has to build its objects again. The reset
            // falls inside the timed span, on the large and the small store alike.
            context->performBlockAndWait([&] { context->reset(); });
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
};

void BM_PageQueryLargeListingAgainstSmall(benchmark::State& state) {
    BenchHome home;
    const long pairs = setting("PELLORAN_BENCH_PAIRS", 9);
    const long queries = setting("PELLORAN_BENCH_QUERIES", 200);
    PageStore large(pf::Home::documents() + "/large.sqlite", 100000);
    PageStore small(pf::Home::documents() + "/small.sqlite", 1000);
    // The fixed seed repeats the same sequence of page positions in every run of a build. Both
    // stores draw from this one generator, so the order of the calls below also decides which
    // positions each one gets.
    std::mt19937 random(7);
    large.timeQueries(5, random);  // warm both files
    small.timeQueries(5, random);
    // The benchmark is registered with a single iteration; the repetition that matters is the loop
    // over pairs inside.
    for (auto _ : state) {
        std::vector<double> ratios;
        double largeTotal = 0, smallTotal = 0;
        for (long p = 0; p < pairs; ++p) {
            // The two sides are timed back to back, so a slow spell of the machine tends to hit
            // both and cancel out in a / b.
            double a = large.timeQueries(queries, random);
            double b = small.timeQueries(queries, random);
            largeTotal += a;
            smallTotal += b;
            ratios.push_back(a / b);
        }
        std::sort(ratios.begin(), ratios.end());
        // Needs the sorted list. With 9 pairs this is index 4, the true middle; with an even count
        // it is the upper of the two middle values, such as index 2 of 4.
        double median = ratios[ratios.size() / 2];
        state.counters["ratio_median"] = median;
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_max"] = ratios.back();
        // Total seconds over all queries, turned into milliseconds per page: 3.6 s over 9 * 200
        // queries gives 2 ms.
        state.counters["ms_per_page_100k"] = 1000 * largeTotal / static_cast<double>(pairs * queries);
        state.counters["ms_per_page_1k"] = 1000 * smallTotal / static_cast<double>(pairs * queries);
        std::printf(
            "page query 100,000 vs 1,000 items: median ratio %.3f (min %.3f, max %.3f) over %ld pairs; target <= 1.2: "
            "%s\n",
            median, ratios.front(), ratios.back(), pairs, bench::verdict(median <= 1.2));
    }
}
BENCHMARK(BM_PageQueryLargeListingAgainstSmall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// 1,000 searches, each leaving its stored total, then a purge.
void BM_DefaultsAfterSearchesAndPurge(benchmark::State& state) {
    BenchHome home;
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    VLAppDelegateProvider::setCurrent(delegate);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    for (auto _ : state) {
        // Each search text differs, so each total is stored for its own search, and i itself is
        // the total stored.
        for (int i = 0; i < 1000; ++i)
            storeMaximumFetchNumberForFetchKey(
                i, fetchKeyForContentType(13, 1, 1, 2, 1, std::nullopt, "search " + std::to_string(i), nullptr));
        // Reads the defaults afresh on each call and counts only the names that isFetchKey
        // recognises, so other settings in there do not disturb the result.
        auto countKeys = [&] {
            long n = 0;
            for (const auto& [name, value] : defaults->dictionaryRepresentation()) {
                (void)value;
                if (isFetchKey(name)) ++n;
            }
            return n;
        };
        // Reported beside the count after the purge, because zero keys left says little unless
        // there were some before.
        long before = countKeys();
        if (!deleteAllContentHandlerItems()) std::abort();
        long after = countKeys();
        state.counters["totals_before_purge"] = static_cast<double>(before);
        state.counters["totals_after_purge"] = static_cast<double>(after);
        std::printf("stored totals: %ld after 1,000 searches, %ld after the purge; none left: %s\n", before, after,
                    bench::verdict(after == 0));
    }
    // Takes the delegate out of the shared provider before the locals, and with them the home
    // folder, are torn down.
    VLAppDelegateProvider::setCurrent(nullptr);
}
BENCHMARK(BM_DefaultsAfterSearchesAndPurge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

PELLORAN_BENCHMARK_MAIN()
