// Select all on a listing of 10,000 items. The item list marks the entries
// and adds each one the selection does not hold yet (A), against the least a
// select-all can do: setting each entry's flag and adding it, with no
// membership test (B). Run alternately (A B A B), the median of the pair
// ratios printed with their min and max. Target: at most 3x (membership must
// stay constant per entry, not grow with the selection).
// Then the screen's own select all (`markDataAsSelected:` over its loaded
// list) per item on 10,000 items (A) against 1,000 (B: the ten tenths of the
// same items, one after the other, each last touched as many items before
// as on the long side, so both find them as far from the caches), alternately. Target: at most 1.2x. Then the same
// against one tenth selected ten times over, whose items stay in the caches: printed, no target (what it adds is the
// machine's cache size, not the selection's).
//
//   bench_select_all_bench                               (build it first)
//   PELLORAN_BENCH_PAIRS=5 PELLORAN_BENCH_ITEMS=10000    (defaults)
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLVideoItem.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/UITestDriver.h"

namespace {

long selectAllSetting(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1L, std::atol(v)) : fallback;
}

pf::Array selectAllItems(long n, const pf::ManagedObjectContextPtr& context) {
    pf::Array items;
    context->performBlockAndWait([&] {
        for (long i = 0; i < n; ++i) {
            const std::string id = "v" + std::to_string(i);
            auto item = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", id}, {"url", "/v/" + id}, {"id", id}},
                                                        context);
            if (!item) std::abort();
            items.push_back(pf::Value(item));
        }
    });
    return items;
}

void BM_SelectAllTenThousand(benchmark::State& state) {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root);
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    VLAppDelegateProvider::setCurrent(delegate);
    pf::UITestDriver::reset();
    const long n = selectAllSetting("PELLORAN_BENCH_ITEMS", 10000);
    const pf::Array items = selectAllItems(n, delegate->managedObjectContext());
    auto screen = VLItemBaseViewControlleriPhone::create();
    screen->displayProxy()->setContentType(7);
    auto manager = VLDataManager::sharedInstance();
    auto clear = [&] {
        manager->removeAllLocalPlaylists();
        for (const auto& v : items) v.objectAs<VLBaseItem>()->setSelected(false);
    };
    auto marked = [&] { screen->markItemsFromArray(items, true); };
    auto plain = [&] {
        for (const auto& v : items) {
            auto item = v.objectAs<VLBaseItem>();
            item->setSelected(true);
            manager->addLocalPlaylistItem(item);
        }
    };
    for (auto _ : state) {
        bench::Ratios r;
        for (int p = 0; p < bench::pairs(); ++p) {
            clear();
            const double a = bench::cpuOf(marked);
            if (manager->localPlaylistsCount() != static_cast<std::size_t>(n)) std::abort();
            clear();
            const double b = bench::cpuOf(plain);
            r.a += a;
            r.b += b;
            r.ratios.push_back(a / b);
        }
        clear();
        state.counters["ratio_median"] = r.median();
        std::printf(
            "select all of %ld items against flag-and-add: median ratio %.2f (min %.2f, max %.2f); target <= 3: %s\n",
            n, r.median(), r.min(), r.max(), bench::verdict(r.median() <= 3.0));
    }
    screen.reset();
    pf::UITestDriver::reset();
    VLAppDelegateProvider::setCurrent(nullptr);
    delegate.reset();
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
}
BENCHMARK(BM_SelectAllTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SelectAllPerItemAtScale(benchmark::State& state) {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root);
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    VLAppDelegateProvider::setCurrent(delegate);
    pf::UITestDriver::reset();
    const pf::Array large = selectAllItems(10000, delegate->managedObjectContext());
    // The short lists are the long one's tenths, each selected in turn: both
    // sides touch the same items as often, so what differs is the length.
    using Slice = std::pair<std::size_t, std::size_t>;
    std::vector<Slice> tenths;
    for (std::size_t t = 0; t < 10; ++t) tenths.emplace_back(t * 1000, (t + 1) * 1000);
    auto manager = VLDataManager::sharedInstance();
    auto screen = VLItemBaseViewControlleriPhone::create();
    screen->displayProxy()->setContentType(7);
    auto clearItems = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) large[i].objectAs<VLBaseItem>()->setSelected(false);
    };
    // Select all on a screen showing each slice of the listing in turn: CPU
    // seconds per item. Each slice's flags are cleared first; `evenDistance`:
    // the rest of the listing after them, so that every item selected was
    // last touched ten thousand items before, as on the long side (else a
    // short slice is selected straight after its clearing put it in the caches).
    auto selectAll = [&](const std::vector<Slice>& slices, bool evenDistance) {
        double seconds = 0;
        std::size_t items = 0;
        for (const auto& [from, to] : slices) {
            manager->removeAllLocalPlaylists();
            clearItems(from, to);
            if (evenDistance) {
                clearItems(to, large.size());
                clearItems(0, from);
            }
            const pf::Array list(large.begin() + static_cast<long>(from), large.begin() + static_cast<long>(to));
            screen->dataHelper().setDataSource(pf::Value(list));
            seconds += bench::threadCpuOf([&] { screen->markDataAsSelected(true); });
            if (manager->localPlaylistsCount() != list.size()) std::abort();
            items += list.size();
        }
        return seconds / static_cast<double>(items);
    };
    for (auto _ : state) {
        const auto r = bench::alternate(
            bench::pairs(),
            [&] {
                return selectAll({{0, large.size()}}, true);
            },
            [&] { return selectAll(tenths, true); });
        state.counters["ratio_median"] = r.median();
        std::printf("select all per item: %.3f us at 10,000, %.3f us at 1,000\n",
                    1e6 * r.a / static_cast<double>(r.ratios.size()), 1e6 * r.b / static_cast<double>(r.ratios.size()));
        bench::report("select all, 10,000 vs 1,000 items (per item)", r, 1.2, true);
        // The same short list ten times: its items stay in the caches, where
        // ten thousand cannot. Printed for the size of that effect, no target.
        const std::vector<Slice> warm(10, tenths.front());
        const auto w = bench::alternate(
            bench::pairs(),
            [&] {
                return selectAll({{0, large.size()}}, true);
            },
            [&] { return selectAll(warm, false); });
        std::printf(
            "select all, 10,000 vs one warm 1,000 ten times (per item): median %.2fx (min %.2f, max %.2f); "
            "%.3f us against %.3f us\n",
            w.median(), w.min(), w.max(), 1e6 * w.a / static_cast<double>(w.ratios.size()),
            1e6 * w.b / static_cast<double>(w.ratios.size()));
    }
    manager->removeAllLocalPlaylists();
    screen.reset();
    pf::UITestDriver::reset();
    VLAppDelegateProvider::setCurrent(nullptr);
    delegate.reset();
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
}
BENCHMARK(BM_SelectAllPerItemAtScale)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

PELLORAN_BENCHMARK_MAIN()
