// The list rows and tiles under reuse and under a storm of item changes.
//
// 1. Reuse churn: `setRepresentedItem:` across a pool of 12 rows, 10,000
//    calls (A) against 100 (B), per call, alternately (A B A B), median of
//    the pair ratios. Target: at most 1.2x (a call must not grow with what
//    the pool has shown). Checked: one image-loader call per item change, and
//    no observer registration left once the pool is emptied.
// 2. Observation storm: 100 visible rows and 100 tiles, their items changed
//    from a background thread (1,000 changes a second would be the load; the
//    thread posts as fast as it can, the worst case). The poster's CPU per
//    change (A) against posting an empty block to the main queue (B), each
//    from a new thread of its own, the same number of times, measured on
//    that thread's own clock. The change is of `thumbImage`, an in-memory
//    field: `progress` is a stored attribute, which only the store's queue
//    may set. Target: at most 1.5x. Checked: at most one pending update per row or tile,
//    and each shows the last change once the main queue ran.
//
//   bench_cell_reuse_bench                    (build it first)
//   PELLORAN_BENCH_PAIRS=5                    (default)

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "Pairs.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/NSObject+KVOFlavour.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/phone/VLCellItemHelper.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/ui/UIRuntime.h"

#define SET_IMAGE_WITH_URL                                                                                             \
    "_Z15setImageWithURLRKSt10shared_ptrIN2pf9ImageViewEERKS_INS0_3URLEERKS_INS0_5ImageEEmSt8functionIFvxxEESD_IFvSC_" \
    "RKS_INS0_5ErrorEE17IMXImageCacheTypeEE"

void realSetImageWithURL(const std::shared_ptr<pf::ImageView>& view, const pf::URLPtr& url,
                         const pf::ImagePtr& placeholder, IMXManagerOptions options,
                         IMXWebImageDownloaderProgressBlock progress,
                         IMXWebImageCompletedBlock completed) __asm__("__real_" SET_IMAGE_WITH_URL);
void countedSetImageWithURL(const std::shared_ptr<pf::ImageView>& view, const pf::URLPtr& url,
                            const pf::ImagePtr& placeholder, IMXManagerOptions options,
                            IMXWebImageDownloaderProgressBlock progress,
                            IMXWebImageCompletedBlock completed) __asm__("__wrap_" SET_IMAGE_WITH_URL);

namespace {

std::atomic<long> loaderCalls{0};

constexpr int kPool = 12;
constexpr int kItems = 10000;
constexpr int kVisible = 100;
// 400,000 changes a side: tens of milliseconds, well above the clock's grain.
constexpr int kChangesPerCell = 2000;

std::size_t hiddenObservers(const std::shared_ptr<pf::Observable>& observed) {
    auto list = vl_getPrivateObserversArray(observed);
    return list ? list->count() : 0;
}

}  // namespace

void countedSetImageWithURL(const std::shared_ptr<pf::ImageView>& view, const pf::URLPtr& url,
                            const pf::ImagePtr& placeholder, IMXManagerOptions options,
                            IMXWebImageDownloaderProgressBlock progress, IMXWebImageCompletedBlock completed) {
    loaderCalls.fetch_add(1, std::memory_order_relaxed);
    realSetImageWithURL(view, url, placeholder, options, std::move(progress), std::move(completed));
}

int main() {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root);
    bool met = true;
    {
        auto delegate = std::make_shared<VLPelloranAppDelegate>(VLCreateObjectModel);
        VLAppDelegateProvider::setCurrent(delegate);
        pf::UIRuntime::setAnimationTiming(pf::UIRuntime::AnimationTiming::Immediate);
        auto context = delegate->managedObjectContext();
        std::vector<std::shared_ptr<VLBaseItem>> items;
        for (int i = 0; i < kItems; ++i) {
            auto photo = VLPhotoItem::photoItem(context);
            photo->setTitle("photo " + std::to_string(i));
            photo->setUrl("/static/Data/Photos/p" + std::to_string(i) + ".jpg");
            photo->setSize(1000 + i);
            items.push_back(photo);
        }

        // ---- 1. Reuse churn
        std::vector<std::shared_ptr<VLListStyleTableViewCell>> pool;
        for (int i = 0; i < kPool; ++i)
            pool.push_back(VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1,
                                                            kVLListStyleTableViewCellIdentifier, nullptr, true));
        long changes = 0;
        auto churn = [&](int calls) {
            const long before = loaderCalls.load();
            const double seconds = bench::cpuOf([&] {
                for (int c = 0; c < calls; ++c) {
                    pool[static_cast<std::size_t>(c % kPool)]->prepareForReuse();
                    pool[static_cast<std::size_t>(c % kPool)]->setRepresentedItem(
                        items[static_cast<std::size_t>(c % kItems)]);
                }
            });
            changes += calls;
            if (loaderCalls.load() - before != calls) {
                std::printf("image-loader calls %ld for %d item changes\n", loaderCalls.load() - before, calls);
                std::abort();
            }
            pf::UIRuntime::runUntilIdle();
            return seconds / calls;
        };
        const auto reuse = bench::alternate(
            bench::pairs(), [&] { return churn(kItems); }, [&] { return churn(100); });
        std::printf("per setRepresentedItem: %.2f us over 10,000 calls, %.2f us over 100\n",
                    1e6 * reuse.a / static_cast<double>(reuse.ratios.size()),
                    1e6 * reuse.b / static_cast<double>(reuse.ratios.size()));
        met &= bench::report("row reuse, 10,000 vs 100 calls (per call)", reuse, 1.2, true);
        for (const auto& row : pool) row->prepareForReuse();
        std::size_t left = 0;
        for (const auto& item : items) left += hiddenObservers(item);
        std::printf("registrations left after emptying the pool: %zu\n", left);
        if (left != 0) met = false;
        pool.clear();

        // ---- 2. Observation storm
        std::vector<std::shared_ptr<VLListStyleTableViewCell>> rows;
        std::vector<std::shared_ptr<VLCellItemHelper>> tiles;
        for (int i = 0; i < kVisible; ++i) {
            rows.push_back(VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1,
                                                            kVLListStyleTableViewCellIdentifier, nullptr, true));
            rows.back()->setRepresentedItem(items[static_cast<std::size_t>(i)]);
            tiles.push_back(VLCellItemHelper::create());
            tiles.back()->setRepresentedItem(items[static_cast<std::size_t>(kVisible + i)]);
        }
        pf::UIRuntime::runUntilIdle();
        std::vector<pf::ImagePtr> thumbs;
        for (int i = 0; i < 8; ++i) thumbs.push_back(pf::Image::create({1.0 + i, 1}));
        const long posts = 2L * kVisible * kChangesPerCell;
        bool coalesced = true;
        auto storm = [&] {
            double seconds = 0;
            std::thread poster([&] {
                seconds = bench::threadCpuOf([&] {
                    for (int round = 0; round < kChangesPerCell; ++round)
                        for (int i = 0; i < 2 * kVisible; ++i)
                            items[static_cast<std::size_t>(i)]->setThumbImage(
                                thumbs[static_cast<std::size_t>(round % thumbs.size())]);
                });
            });
            poster.join();
            for (const auto& row : rows) coalesced &= row->hasPendingUpdate();
            for (const auto& tile : tiles) coalesced &= tile->hasPendingUpdate();
            pf::UIRuntime::runUntilIdle();
            const auto& last = thumbs[static_cast<std::size_t>((kChangesPerCell - 1) % thumbs.size())];
            for (const auto& row : rows) coalesced &= row->listStyleCellView()->thumbnailImageView->image() == last;
            for (const auto& tile : tiles) coalesced &= tile->itemView()->placeholderImageView->image() == last;
            return seconds / static_cast<double>(posts);
        };
        auto empty = [&] {
            double seconds = 0;
            std::thread poster([&] {
                seconds = bench::threadCpuOf([&] {
                    for (long p = 0; p < posts; ++p) pf::DispatchQueue::main().async([] {});
                });
            });
            poster.join();
            pf::UIRuntime::runUntilIdle();
            return seconds / static_cast<double>(posts);
        };
        auto bare = VLPhotoItem::photoItem(context);
        const double unobserved = bench::threadCpuOf([&] {
            for (long p = 0; p < posts; ++p) bare->setThumbImage(thumbs[static_cast<std::size_t>(p % 8)]);
        });
        std::printf("an unobserved item's change: %.3f us\n", 1e6 * unobserved / static_cast<double>(posts));
        // The observation core's own share: the same change seen by an observer that does nothing.
        struct Idle : pf::KeyValueObserver {
            void observeValueForKeyPath(const std::string&, pf::Observable*, const pf::Dictionary&, void*) override {}
        };
        auto idle = std::make_shared<Idle>();
        kvoProxyAddObserver(bare, idle, "thumbImage", 0, nullptr);
        const double idleSeconds = bench::threadCpuOf([&] {
            for (long p = 0; p < posts; ++p) bare->setThumbImage(thumbs[static_cast<std::size_t>(p % 8)]);
        });
        kvoProxyRemoveObserver(bare, idle.get(), "thumbImage");
        std::printf("the same change seen by an idle observer: %.3f us\n",
                    1e6 * idleSeconds / static_cast<double>(posts));
        const auto posting = bench::alternate(bench::pairs(), storm, empty);
        std::printf("poster per change: %.3f us; per empty main-queue block: %.3f us; coalesced: %s\n",
                    1e6 * posting.a / static_cast<double>(posting.ratios.size()),
                    1e6 * posting.b / static_cast<double>(posting.ratios.size()), coalesced ? "yes" : "NO");
        met &= bench::report("item change from a background thread vs empty main block", posting, 1.5, true);
        met &= coalesced;
        rows.clear();
        tiles.clear();
        items.clear();
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
    return met ? 0 : 1;
}
