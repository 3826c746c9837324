// The item list screen marking the rows of a device batch operation when it
// starts and clearing them when it finishes: a batch of 10,000 items on a
// 10,000-row list (A) against 1,000 on 1,000 (B), per item, alternately
// (A B A B), median of the pair ratios. Target: at most 1.2x (the marks must
// not cost more per item as the list and the batch grow). Checked: every row
// carries the batch's type after the start and none after the finish.
//
//   bench_file_operation_marks_bench          (build it first)
//   PELLORAN_BENCH_PAIRS=5                    (default)

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/UIRuntime.h"

namespace {

struct MarksFixture {
    std::shared_ptr<VLItemBaseViewControlleriPhone> screen;
    std::vector<std::shared_ptr<VLDocumentItem>> items;
    std::shared_ptr<VLBatchOperation> batch;
    pf::Array shown;
};

MarksFixture marksFixture(int n) {
    MarksFixture f;
    f.screen = VLItemBaseViewControlleriPhone::create();
    f.screen->displayProxy()->setContentType(7);
    f.screen->loadViewIfNeeded();
    f.batch = VLBatchOperation::create();
    f.batch->setOperationType(3);
    for (int i = 0; i < n; ++i) {
        const std::string name = "file " + std::to_string(i) + ".txt";
        auto item = VLDocumentItem::itemWithDictionary(
            pf::Dictionary{{"title", name}, {"url", "/static/Data/Docs/" + name}, {"id", name}});
        f.items.push_back(item);
        f.shown.push_back(pf::Value(item));
        f.batch->items().push_back(pf::Value(item));
    }
    return f;
}

/// Seconds per item of one start and one finish.
double marksRound(MarksFixture& f) {
    // A finish on a hidden screen lets its list go until it shows again: each round lists it anew.
    f.screen->dataHelper().setDataSource(pf::Value(f.shown));
    const pf::Notification note("", nullptr, pf::Dictionary{{kVLFileOperationBatchOperationKey, pf::Value(f.batch)}});
    const double seconds = bench::cpuOf([&] {
        f.screen->fileOperationsStarted(note);
        f.screen->fileOperationsFinished(note);
    });
    for (const auto& item : f.items) {
        if (item->currentExecutingFileOperation() != 0) {
            std::printf("a row kept its operation look after the finish\n");
            std::abort();
        }
    }
    // The mark of the start is checked on a second start, outside the measure.
    f.screen->dataHelper().setDataSource(pf::Value(f.shown));
    f.screen->fileOperationsStarted(note);
    for (const auto& item : f.items) {
        if (item->currentExecutingFileOperation() != 3) {
            std::printf("a row of the batch was not marked\n");
            std::abort();
        }
        item->setCurrentExecutingFileOperation(0);
    }
    pf::UIRuntime::runUntilIdle();
    return seconds / static_cast<double>(f.items.size());
}

}  // namespace

int main() {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root);
    bool met = true;
    {
        auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
        VLAppDelegateProvider::setCurrent(delegate);
        pf::UIRuntime::setAnimationTiming(pf::UIRuntime::AnimationTiming::Immediate);
        auto large = marksFixture(10000);
        auto small = marksFixture(1000);
        const auto marks = bench::alternate(
            bench::pairs(), [&] { return marksRound(large); }, [&] { return marksRound(small); });
        std::printf("per item: %.3f us over 10,000 rows, %.3f us over 1,000\n",
                    1e6 * marks.a / static_cast<double>(marks.ratios.size()),
                    1e6 * marks.b / static_cast<double>(marks.ratios.size()));
        met &= bench::report("batch marks, 10,000 vs 1,000 items (per item)", marks, 1.2, true);
        large.screen.reset();
        small.screen.reset();
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    return met ? 0 : 1;
}
