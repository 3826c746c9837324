// The favourites count of the connected device. A store holding 5 devices'
// favourites of 180 records each, against a store holding one device's 180:
// the connected device's count is asked in each, alternately (A B A B), and
// the median of the pair ratios printed with their min and max. Target: at
// most 1.2x (counting one device must not cost more as other devices pin).
//
//   bench_favorites_count_bench                      (build it first)
//   PELLORAN_BENCH_PAIRS=9 PELLORAN_BENCH_COUNTS=2000  (defaults)
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFavoriteItem.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLConnectionServices.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/store/ManagedObjectContext.h"

namespace {

constexpr long kPerDevice = 180;  // the favourites limit per device
constexpr char kConnected[] = "UID-3";

long setting(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1L, std::atol(v)) : fallback;
}

class BenchHome {
public:
    explicit BenchHome(const std::string& path) : path_(path) {
        (void)pf::FileManager::defaultManager()->createDirectoryAtPath(path_, true);
        pf::Home::setRoot(path_);
    }

private:
    std::string path_;
};

class Connected : public VLConnectionServices {
public:
    std::optional<std::string> pelloranIPAddress() const override { return "127.0.0.1"; }
    std::optional<VLCurrentDevice> currentDevice() const override { return VLCurrentDevice{}; }
    std::optional<std::string> UID() const override { return kConnected; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

/// An application store in its own home with the favourites of `devices`
/// devices, the connected one among them.
struct FavoritesStore {
    std::shared_ptr<VLPelloranAppDelegate> delegate;

    FavoritesStore(const std::string& home, int devices) {
        BenchHome place(home);
        // Each store is the application's as main composes it; the connection is the bench's.
        delegate = VLComposeApplication(VLApplicationIdiom::phone);
        VLConnectionServicesProvider::setCurrent(std::make_shared<Connected>());
        auto context = delegate->managedObjectContext();
        for (int d = 1; d <= devices; ++d) {
            std::string uid = devices == 1 ? std::string(kConnected) : "UID-" + std::to_string(d);
            for (long i = 0; i < kPerDevice; ++i) {
                auto favorite = context->insertNewObject<VLFavoriteItem>(kVLFavoriteItemEntity);
                favorite->setDeviceUID(uid);
                favorite->setUrl("/static/Data/Videos/" + std::to_string(i) + ".mp4");
                favorite->setUniqueIdentifier(favorite->url());
                favorite->setTitleForCell("video " + std::to_string(i));
                favorite->setItemDictionary({{"url", *favorite->url()}, {"title", "video " + std::to_string(i)}});
            }
        }
        if (!context->save()) std::abort();
        context->reset();
    }

    /// Seconds for `counts` counts of the connected device's favourites.
    double timeCounts(long counts) {
        VLAppDelegateProvider::setCurrent(delegate);
        auto dm = VLDataManager::sharedInstance();
        auto begin = std::chrono::steady_clock::now();
        for (long c = 0; c < counts; ++c) {
            long long n = dm->totalNumberOfFavorites();
            if (n != kPerDevice) std::abort();
            benchmark::DoNotOptimize(n);
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        VLAppDelegateProvider::setCurrent(nullptr);
        return seconds;
    }
};

void BM_CountAmongFiveDevicesAgainstOne(benchmark::State& state) {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    std::string root = ::mkdtemp(pattern);
    const long pairs = setting("PELLORAN_BENCH_PAIRS", 9);
    const long counts = setting("PELLORAN_BENCH_COUNTS", 2000);
    {
        FavoritesStore five(root + "/five", 5);
        FavoritesStore one(root + "/one", 1);
        five.timeCounts(50);  // warm both files
        one.timeCounts(50);
        for (auto _ : state) {
            std::vector<double> ratios;
            double fiveTotal = 0, oneTotal = 0;
            for (long p = 0; p < pairs; ++p) {
                double a = five.timeCounts(counts);
                double b = one.timeCounts(counts);
                fiveTotal += a;
                oneTotal += b;
                ratios.push_back(a / b);
            }
            std::sort(ratios.begin(), ratios.end());
            double median = ratios[ratios.size() / 2];
            state.counters["ratio_median"] = median;
            state.counters["ratio_min"] = ratios.front();
            state.counters["ratio_max"] = ratios.back();
            state.counters["us_per_count_5"] = 1e6 * fiveTotal / static_cast<double>(pairs * counts);
            state.counters["us_per_count_1"] = 1e6 * oneTotal / static_cast<double>(pairs * counts);
            std::printf(
                "favourites count, 5 devices of 180 vs 1 device: median ratio %.3f (min %.3f, max %.3f) over %ld "
                "pairs; target <= 1.2: %s\n",
                median, ratios.front(), ratios.back(), pairs, bench::verdict(median <= 1.2));
        }
    }
    VLConnectionServicesProvider::setCurrent(nullptr);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
}
BENCHMARK(BM_CountAmongFiveDevicesAgainstOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

PELLORAN_BENCHMARK_MAIN()
