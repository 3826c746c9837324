// One layout pass of a content screen's action bar, as a screen asks for it
// after its selection changed: the proxy and the bar controller in the
// selection state, with the screen's title update, the availability rules,
// every button's enabling and its title, on a listing of 5,000 videos. All
// 5,000 selected (A) against one selected (B), alternately (A B A B), with
// the median of the pair ratios, min and max. Target: at most 1.2x (the
// pass must not grow with the selection). The screen answers the
// selection's size and kinds from the data manager's selection list.
//
//   bench_actionbar_layout_bench              (build it first)
//   PELLORAN_BENCH_PAIRS=5                    (default)
//   PELLORAN_BENCH_PASSES=500                 (passes per run)
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/actionbar/VLActionBarProxy.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr long kListed = 5000;
constexpr unsigned long kVideos = 1;

long passesPerRun() {
    const char* v = std::getenv("PELLORAN_BENCH_PASSES");
    const long n = v ? std::atol(v) : 500;
    return n < 1 ? 1 : n;
}

/// A videos list screen in its selection state, as far as its bar asks it.
class ListScreen : public pf::ViewController, public VLActionBarProxyDelegate {
public:
    pf::Array listed, selected;
    std::shared_ptr<VLDisplayProxy> display = VLDisplayProxy::create();
    long titleUpdates = 0;

    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return display; }
    bool itemsAvailable() const override { return !listed.empty(); }
    bool deviceConnectionOK() const override { return true; }
    bool deviceScanningComplete() const override { return true; }
    long validSelectedItemsCount() const override { return static_cast<long>(selected.size()); }
    bool canProceedWithSelectedAction() const override { return true; }
    void updateTitle() override { ++titleUpdates; }
    pf::Array dataItems() const override { return listed; }
    pf::Array selectedDataItems() const override { return selected; }
    std::optional<VLItemKindCounts> selectedDataItemsKinds() const override {
        return VLDataManager::sharedInstance()->localPlaylistsKinds();
    }
    std::optional<std::size_t> selectedDataItemsCount() const override {
        return VLDataManager::sharedInstance()->localPlaylistsCount();
    }
    void presentViewController(const std::shared_ptr<pf::ViewController>&, bool, std::function<void()>) override {}
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override {
        return [](long, bool, const pf::ErrorPtr&) {};
    }
};

/// CPU seconds of `passes` layout passes with `chosen` selected (in the
/// screen and in the data manager's selection list while they run).
double run(ListScreen& screen, VLActionBarProxy& proxy, const pf::Array& chosen, long passes) {
    auto data = VLDataManager::sharedInstance();
    for (const pf::Value& entry : chosen) data->addLocalPlaylistItem(entry.objectAs<VLBaseItem>());
    screen.selected = chosen;
    const long before = screen.titleUpdates;
    const double seconds = bench::cpuOf([&] {
        for (long p = 0; p < passes; ++p) proxy.updateActionBarState();
    });
    data->removeAllLocalPlaylists();
    screen.selected.clear();
    if (screen.titleUpdates - before != passes) std::abort();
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
        pf::UIRuntime::setAnimationTiming(pf::UIRuntime::AnimationTiming::Immediate);
        auto context = delegate->managedObjectContext();
        auto screen = std::make_shared<ListScreen>();
        screen->display->setContentType(kVideos);
        screen->display->setFilteringContentType(kVideos);
        for (long i = 0; i < kListed; ++i) {
            const std::string title = "video " + std::to_string(i) + ".mp4";
            screen->listed.push_back(pf::Value(VLVideoItem::itemWithDictionary(
                pf::Dictionary{{"title", title}, {"url", "/static/Data/Videos/" + title}, {"size", 1000LL + i}},
                context)));
        }
        auto proxy = VLActionBarProxy::create();
        proxy->setProxyDelegate(screen);
        proxy->actionBarController()->actionBarWithFrame(pf::Rect(0, 0, 320, 50));
        proxy->layoutForState(1);
        pf::UIRuntime::runUntilIdle();

        const pf::Array all = screen->listed;
        const pf::Array one{screen->listed.front()};
        const long passes = passesPerRun();
        const auto ratios = bench::alternate(
            bench::pairs(), [&] { return run(*screen, *proxy, all, passes); },
            [&] { return run(*screen, *proxy, one, passes); });
        std::printf("per pass: %.2f us with %ld selected, %.2f us with 1 (%zu buttons)\n",
                    1e6 * ratios.a / static_cast<double>(ratios.ratios.size() * passes), kListed,
                    1e6 * ratios.b / static_cast<double>(ratios.ratios.size() * passes),
                    proxy->actionBarController()->buttonsForState(1).size());
        met = bench::report("bar layout pass, 5,000 vs 1 selected", ratios, 1.2, true);
        proxy->prepareForRemoval();
        proxy.reset();
        screen.reset();
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
    return met ? 0 : 1;
}
