// The action bar's enabling pass on a listing of 5,000 videos: which types
// the selection state shows, then whether each of the 80 types is enabled,
// with all 5,000 selected (A) against one selected (B), alternately (A B A B),
// with the median of the pair ratios, min and max. Target: at most 1.2x
// (the pass must not grow with the selection), with the selection's kinds
// as the data manager keeps them for its selection list. The same pass
// walking the selection for its folders is printed beside it.
//
//   bench_actionbar_rules_bench               (build it first)
//   PELLORAN_BENCH_PAIRS=5                    (default)
//   PELLORAN_BENCH_PASSES=2000                (passes per run)
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/actionbar/VLActionBarUtilities.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"

namespace {

constexpr long kListed = 5000;
constexpr unsigned long kVideos = 1;

long passesPerRun() {
    const char* v = std::getenv("PELLORAN_BENCH_PASSES");
    const long n = v ? std::atol(v) : 2000;
    return n < 1 ? 1 : n;
}

/// What a layout pass of the bar does: the shown types, then every type's enabling.
long enablingPass(const pf::Array& listed, const pf::Array& selected, bool kindsKept) {
    const VLActionBarEnablingInputs inputs(
        listed, selected,
        kindsKept ? std::optional(VLDataManager::sharedInstance()->localPlaylistsKinds()) : std::nullopt);
    const pf::Array shown =
        actionItems(kVideos, kVideos, kVLActionBarStateSelection, nullptr, true, false, false, false, false);
    long enabled = static_cast<long>(shown.size());
    for (unsigned long type = 1; type <= 80; ++type)
        enabled += shouldEnableActionButton(type, kVideos, kVideos, static_cast<long>(listed.size()), true, false,
                                            false, false, false, false, inputs);
    return enabled;
}

/// CPU seconds of `passes` passes with `selected` as the selection, which the
/// data manager's selection list holds too while they run.
double run(const pf::Array& listed, const pf::Array& selected, long passes, bool kindsKept) {
    auto data = VLDataManager::sharedInstance();
    for (const pf::Value& entry : selected) data->addLocalPlaylistItem(entry.objectAs<VLBaseItem>());
    long sink = 0;
    const double seconds = bench::cpuOf([&] {
        for (long p = 0; p < passes; ++p) sink += enablingPass(listed, selected, kindsKept);
    });
    data->removeAllLocalPlaylists();
    if (sink == 0) std::abort();
    return seconds;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root);
    bool met = false;
    {
        auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
        VLAppDelegateProvider::setCurrent(delegate);
        auto context = delegate->managedObjectContext();
        pf::Array listed;
        for (long i = 0; i < kListed; ++i) {
            const std::string title = "video " + std::to_string(i) + ".mp4";
            listed.push_back(pf::Value(VLVideoItem::itemWithDictionary(
                pf::Dictionary{{"title", title}, {"url", "/static/Data/Videos/" + title}, {"size", 1000LL + i}},
                context)));
        }
        const pf::Array all = listed;
        const pf::Array one{listed.front()};
        const long passes = passesPerRun();
        for (bool kindsKept : {true, false}) {
            const auto ratios = bench::alternate(
                bench::pairs(), [&] { return run(listed, all, passes, kindsKept); },
                [&] { return run(listed, one, passes, kindsKept); });
            std::printf("per pass, %s: %.2f us with %ld selected, %.2f us with 1\n",
                        kindsKept ? "kinds kept" : "selection walked",
                        1e6 * ratios.a / static_cast<double>(ratios.ratios.size() * passes), kListed,
                        1e6 * ratios.b / static_cast<double>(ratios.ratios.size() * passes));
            if (kindsKept)
                met = bench::report("enabling pass, 5,000 vs 1 selected, kinds kept", ratios, 1.2, true);
            else
                std::printf("enabling pass, 5,000 vs 1 selected, walked: median %.2fx (min %.2f, max %.2f)\n",
                            ratios.median(), ratios.min(), ratios.max());
        }
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
    return met ? 0 : 1;
}
