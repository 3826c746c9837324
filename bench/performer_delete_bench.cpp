// Select all, then build the device delete batch, on a listing of 10,000
// items (A) against the same on 100 items done 100 times (B), alternately
// (A B A B), with the median of the pair ratios, min and max. Both sides
// handle 10,000 items, so the ratio is the cost per item at 10,000 over the
// cost per item at 100. Target: at most 1.5x (the work grows linearly).
//
//   bench_performer_delete_bench              (build it first)
//   PELLORAN_BENCH_PAIRS=5                    (default)
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"

namespace {

constexpr long kLarge = 10000, kSmall = 100;

/// A device with file control whose batches are counted, not sent.
class CountingServices : public VLOperationServices {
public:
    bool isFileControlOperationSupported() const override { return true; }
    void startFileOpeartionOfType(const VLBatchOperationPtr& batch) override { items += batch->items().size(); }
    std::size_t items = 0;
};

/// A list screen that ticks every listed item when asked to select all.
class ListScreen : public VLOperationPerformerDelegate {
public:
    std::vector<VLBaseItemPtr> listed;
    std::shared_ptr<VLDisplayProxy> display = VLDisplayProxy::create();
    std::shared_ptr<VLFileOperationProxy> fileProxy = VLFileOperationProxy::create();

    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return display; }
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy() const override { return fileProxy; }
    void markDataAsSelected(bool on) override {
        auto data = VLDataManager::sharedInstance();
        for (const auto& item : listed) {
            item->setSelected(on);
            if (on) data->addLocalPlaylistItem(item);
        }
    }
    void presentViewController(const std::shared_ptr<pf::ViewController>&, bool, std::function<void()>) override {}
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override { return {}; }
};

std::shared_ptr<ListScreen> screenOf(long count, const pf::ManagedObjectContextPtr& context) {
    auto screen = std::make_shared<ListScreen>();
    screen->display->setFilteringContentType(1);
    for (long i = 0; i < count; ++i) {
        const std::string title = "video " + std::to_string(i) + ".mp4";
        screen->listed.push_back(VLVideoItem::itemWithDictionary(
            pf::Dictionary{{"title", title}, {"url", "/static/Data/Videos/" + title}, {"size", 1000LL + i}}, context));
    }
    return screen;
}

double run(const std::shared_ptr<VLOperationPerformer>& performer, long times) {
    return bench::cpuOf([&] {
        for (long t = 0; t < times; ++t) {
            performer->prepareScreenForSelectAllState();
            performer->deleteSelectedItems();
        }
    });
}

}  // namespace

int main() {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root);
    auto services = std::make_shared<CountingServices>();
    bool met = false;
    {
        auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
        VLOperationServicesProvider::setCurrent(services);
        VLAppDelegateProvider::setCurrent(delegate);
        auto context = delegate->managedObjectContext();
        auto large = screenOf(kLarge, context);
        auto small = screenOf(kSmall, context);
        auto largePerformer = VLOperationPerformer::create();
        auto smallPerformer = VLOperationPerformer::create();
        largePerformer->setOperatorPerformerDelegate(large);
        smallPerformer->setOperatorPerformerDelegate(small);
        const auto ratios = bench::alternate(
            bench::pairs(), [&] { return run(largePerformer, 1); },
            [&] { return run(smallPerformer, kLarge / kSmall); });
        if (services->items == 0) std::abort();  // the batches were built
        std::printf("per item: %.2f us at %ld items, %.2f us at %ld\n",
                    1e6 * ratios.a / static_cast<double>(ratios.ratios.size() * kLarge), kLarge,
                    1e6 * ratios.b / static_cast<double>(ratios.ratios.size() * kLarge), kSmall);
        met = bench::report("select all + delete batch, 10,000 vs 100 items (per item)", ratios, 1.5, true);
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    VLOperationServicesProvider::setCurrent(nullptr);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
    return met ? 0 : 1;
}
