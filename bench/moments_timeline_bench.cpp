// The timeline's item look-up while it scrolls: every cell of every day asks
// the screen for its item (`itemForIndexPath`: the day's items, sorted once
// a day until the store or the collection view changes), from a cold start. A: a cache of 500 days of 9 items, every
// cell looked up once; B: a cache of 50 days of 9 items, the same. The figure is the cost per look-up, A over B, A B A
// B; target at most 1.2x: a day's look-up should not grow with the days held.
//
//   build/plain/bench/bench_moments_timeline_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/moments/VLMomentsPersistencer.h"
#include "app/moments/VLMomentsProxy.h"
#include "app/moments/VLMomentsViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr int kItemsADay = 9;
constexpr int kRounds = 1;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

std::string freshFolder() {
    char pattern[] = "/tmp/pelloran-timeline-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) fail("no temporary folder");
    return made;
}

pf::Dictionary summaryOfDays(int days) {
    pf::Array list;
    for (int d = 0; d < days; ++d) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2030 - d / 336, 12 - (d / 28) % 12, 28 - d % 28);
        pf::Array items;
        for (int i = 0; i < kItemsADay; ++i) {
            const std::string uid = "P" + std::to_string(d) + "-" + std::to_string(i);
            const std::string url = "/static/Data/Photos/" + uid + ".jpg";
            char time[32];
            std::snprintf(time, sizeof time, "%s 1%d:00:00", date, i);
            items.push_back(pf::Dictionary{{"UID", uid},
                                           {"date", std::string(time)},
                                           {"name", uid + ".jpg"},
                                           {"title", uid},
                                           {"url", url},
                                           {"thumbUrl", url + "?thumb=1"},
                                           {"type", "PHOTO"},
                                           {"typeId", 3}});
        }
        list.push_back(pf::Dictionary{{"date", std::string(date)},
                                      {"itemsCount", kItemsADay},
                                      {"momentDetailsCheckValue", d + 1},
                                      {"momentsTopItemsCheckValue", "t"},
                                      {"momentItems", items}});
    }
    return pf::Dictionary{
        {"dateSummary", list}, {"dateCount", days}, {"momentsDatesCheckValue", 7}, {"momentsAllCheckValue", "a"}};
}

/// A store of `days` days, and a timeline screen over it.
struct Fixture {
    std::string folder;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<VLMomentsViewController> screen;
    long cells = 0;

    explicit Fixture(int days) {
        folder = freshFolder();
        pf::Home::setRoot(folder);
        delegate = VLComposeApplication(VLApplicationIdiom::phone);
        VLAppDelegateProvider::setCurrent(delegate);
        if (!delegate->persistentStoreCoordinator()) fail("no store");
        bool done = false;
        VLMomentsPersistencer::updateCoreDataWithRootDictionary(
            summaryOfDays(days), "BENCH", [&](const std::optional<std::vector<std::string>>&) { done = true; });
        while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
        screen = std::make_shared<VLMomentsViewController>();
        screen->momentsProxy = VLMomentsProxy::initWithZrvDeviceBaseURL("http://127.0.0.1:9", "BENCH");
        auto dates = VLMomentsPersistencer::sortedDatesForDevice("BENCH");
        if (!dates || static_cast<int>(dates->size()) != days) fail("the days were not stored");
        screen->managedObjectDates = *dates;
        cells = static_cast<long>(days) * kItemsADay;
    }
    ~Fixture() {
        screen.reset();
        VLAppDelegateProvider::setCurrent(nullptr);
        delegate.reset();
        (void)pf::FileManager::defaultManager()->removeItemAtPath(folder);
    }
    /// Seconds per look-up over every cell, a few rounds.
    double perLookUp() {
        long found = 0;
        screen->reloadData();  // a cold scroll: every day sorted once
        const double seconds = bench::wallOf([&] {
            for (int r = 0; r < kRounds; ++r)
                for (long s = 0; s < static_cast<long>(screen->managedObjectDates.size()); ++s)
                    for (long i = 0; i < kItemsADay; ++i)
                        found += screen->itemForIndexPath(pf::IndexPath::indexPathForItem(i, s)) != nullptr;
        });
        if (found != cells * kRounds) fail("a cell found no item");
        return seconds / static_cast<double>(cells * kRounds);
    }
};

}  // namespace

int main() {
    auto many = std::make_unique<Fixture>(500);
    auto few = std::make_unique<Fixture>(50);
    // Each side reads its own store: make it current before it runs.
    auto r = bench::alternate(
        bench::pairs(),
        [&] {
            VLAppDelegateProvider::setCurrent(many->delegate);
            return many->perLookUp();
        },
        [&] {
            VLAppDelegateProvider::setCurrent(few->delegate);
            return few->perLookUp();
        });
    const int n = static_cast<int>(r.ratios.size());
    std::printf("per look-up: 500 days %.1f us, 50 days %.1f us\n", 1e6 * r.a / (n + 0.0), 1e6 * r.b / (n + 0.0));
    const bool met = bench::report("itemForIndexPath, 500 days x 9 against 50 days x 9", r, 1.2, true);
    few.reset();
    many.reset();
    return met ? 0 : 1;
}
