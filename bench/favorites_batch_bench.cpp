// The favourites screen under a batch of pins. 180 pins (the limit of a
// device) are inserted on the background context and saved, then deleted
// and saved, each until the favourites collection shows the store again,
// against the same inserts and deletes saved into a store that no
// fetched-results controller or collection observes. A B A B, the median of
// the pair ratios printed with their min and max, and the most full reloads
// one save cost the screen. Target: at most 2x, one full reload per save at most.
// (The plain side pays more for its deletes: the background context's save
// fetches each deleted record into a main context that holds none of them,
// while the screen's controller already holds them.)
//
//   bench_favorites_batch_bench                      (build it first)
//   PELLORAN_BENCH_PAIRS=5 PELLORAN_BENCH_ROUNDS=10  (defaults)
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/content/VLFavoriteItem.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/tablet/VLFavoritesCollectionViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

constexpr long kPins = 180;  // the favourites limit of a device
constexpr char kDevice[] = "UID-1";

long setting(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1L, std::atol(v)) : fallback;
}

class Connected : public VLConnectionServices {
public:
    std::optional<std::string> pelloranIPAddress() const override { return "127.0.0.1"; }
    std::optional<VLCurrentDevice> currentDevice() const override { return VLCurrentDevice{}; }
    std::optional<std::string> UID() const override { return kDevice; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

/// An application store in a home of its own, optionally with the favourites screen over it.
struct PinStore {
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<VLFavoritesCollectionViewController> screen;
    std::shared_ptr<pf::Window> window;
    long saves = 0;
    long mostReloadsPerSave = 0;

    PinStore(const std::string& home, bool observed) {
        (void)pf::FileManager::defaultManager()->createDirectoryAtPath(home, true);
        pf::Home::setRoot(home);
        // Each store is the application's as main composes it; the connection is the bench's.
        delegate = VLComposeApplication(VLApplicationIdiom::tablet);
        VLConnectionServicesProvider::setCurrent(std::make_shared<Connected>());
        if (!observed) {
            // The store's own start-up work runs before the clock starts, as the screen's side does.
            settle([] { return true; });
            return;
        }
        VLAppDelegateProvider::setCurrent(delegate);
        screen = VLFavoritesCollectionViewController::create();
        window = pf::UITestDriver::showRoot(pf::NavigationController::create(screen));
        settle([] { return true; });
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    ~PinStore() {
        if (window) window->setRootViewController(nullptr);
        screen.reset();
        pf::UITestDriver::runUntilIdle();
    }

    void settle(const std::function<bool()>& done) {
        for (int turn = 0; turn < 1000; ++turn) {
            while (pf::RunLoop::main().runReadyWork()) {
            }
            pf::UITestDriver::runUntilIdle();
            if (done()) return;
        }
        std::fprintf(stderr, "the favourites collection never showed the store\n");
        std::abort();
    }
    long shown() const {
        auto cv = screen->collectionViewOutlet();
        long n = 0;
        for (long s = 0; s < cv->numberOfSections(); ++s) n += cv->numberOfItemsInSection(s);
        return n;
    }
    /// A save of the background context into the store, then (observed) until the collection shows `expected`.
    void saveAndShow(long expected) {
        auto threaded = delegate->threadedContext();
        auto main = delegate->managedObjectContext();
        const long reloads = screen ? screen->fullReloadCount() : 0;
        threaded->performBlockAndWait([&] { (void)threaded->save(); });
        main->performBlockAndWait([&] { (void)main->save(); });
        if (screen) {
            settle([&] { return shown() == expected; });
            mostReloadsPerSave = std::max(mostReloadsPerSave, screen->fullReloadCount() - reloads);
        } else {
            // What the save leaves for the main loop runs here too.
            while (pf::RunLoop::main().runReadyWork()) {
            }
            pf::UITestDriver::runUntilIdle();
        }
        ++saves;
    }
    /// 180 pins in and out again, rounds times; seconds.
    double run(long rounds) {
        VLAppDelegateProvider::setCurrent(delegate);
        auto threaded = delegate->threadedContext();
        const double seconds = bench::wallOf([&] {
            for (long r = 0; r < rounds; ++r) {
                threaded->performBlockAndWait([&] {
                    for (long i = 0; i < kPins; ++i) {
                        auto pin = threaded->insertNewObject<VLFavoriteItem>(kVLFavoriteItemEntity);
                        pin->setDeviceUID(std::string(kDevice));
                        pin->setUrl("/static/Data/Videos/" + std::to_string(i) + ".mp4");
                        pin->setUniqueIdentifier(pin->url());
                        pin->setTitleForCell("video " + std::to_string(i));
                        // Spread over the sections as a user's pins are.
                        pin->setPinItemContentType(i % 15);
                        pin->setContentTypeName(std::string("Videos"));
                    }
                });
                saveAndShow(kPins);
                threaded->performBlockAndWait([&] {
                    auto request = pf::FetchRequest::fetchRequestWithEntityName(kVLFavoriteItemEntity);
                    if (auto records = threaded->executeFetchRequest(*request)) {
                        for (const auto& record : *records) threaded->deleteObject(record);
                    }
                });
                saveAndShow(0);
            }
        });
        VLAppDelegateProvider::setCurrent(nullptr);
        return seconds;
    }
};

void BM_PinBatchWithTheScreenAgainstThePlainStore(benchmark::State& state) {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    std::string root = ::mkdtemp(pattern);
    const long rounds = setting("PELLORAN_BENCH_ROUNDS", 10);
    pf::UITestDriver::reset();
    {
        // Each measure on a store of its own, made before the clock starts: the
        // order in which stores were opened weighed on them.
        long made = 0;
        long mostReloads = 0;
        long saves = 0;
        auto measure = [&](bool observed) {
            PinStore store(root + "/" + std::to_string(++made), observed);
            const double seconds = store.run(rounds);
            if (observed) {
                mostReloads = std::max(mostReloads, store.mostReloadsPerSave);
                saves += store.saves;
            }
            return seconds;
        };
        for (auto _ : state) {
            const bench::Ratios r = bench::alternate(
                bench::pairs(), [&] { return measure(true); }, [&] { return measure(false); });
            const double median = r.median();
            state.counters["ratio_median"] = median;
            state.counters["ratio_min"] = r.min();
            state.counters["ratio_max"] = r.max();
            state.counters["reloads_per_save_max"] = static_cast<double>(mostReloads);
            const double perRound = 1e3 / static_cast<double>(rounds * static_cast<long>(r.ratios.size()));
            std::printf("ms per round: with the screen %.2f, plain %.2f\n", r.a * perRound, r.b * perRound);
            std::printf(
                "180 pins in and out from the background context, with the favourites screen vs the plain store: "
                "median ratio %.3f (min %.3f, max %.3f) over %zu pairs of %ld rounds; at most %ld full reload(s) "
                "per save over %ld saves; target <= 2: %s; at most 1 reload: %s\n",
                median, r.min(), r.max(), r.ratios.size(), rounds, mostReloads, saves, bench::verdict(median <= 2.0),
                bench::verdict(mostReloads <= 1));
        }
    }
    VLConnectionServicesProvider::setCurrent(nullptr);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
}
BENCHMARK(BM_PinBatchWithTheScreenAgainstThePlainStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

PELLORAN_BENCHMARK_MAIN()
