// The tablet category screen's frame and page costs, A B A B, median of the
// pair ratios:
//
// 1. One scroll frame in tile style (scroll check, visible tiles, count
//    text, prefetch decision) over 15,000 photos (A) against the same frame
//    over 1,000 (B). Target: at most 1.2x (a frame must not grow with the
//    listing).
// 2. The same frame over 15,000 photos (A) against a bare table with the
//    same tile rows and no screen logic (B). Target: at most 1.5x.
// 3. A 210-item page arriving (completion to visible table, place-keeping
//    included) at 10,000 loaded items (A) against 1,000 (B). Target: at most 1.3x.
//
//   bench_tablet_category_bench               (build it first)
//   PELLORAN_BENCH_PAIRS=5                    (default)

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/tablet/VLCategoryViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kFrames = 300;
constexpr double kStep = 40;

pf::Value oneSection(const pf::Array& items) {
    pf::Dictionary d;
    d.set(VLAlphaSortSectionsKey, pf::Array{pf::Value(std::string())});
    d.set(VLSectionKey(0), items);
    return pf::Value(d);
}

pf::Array photos(const pf::ManagedObjectContextPtr& context, long count, long from = 0) {
    pf::Array out;
    out.reserve(static_cast<std::size_t>(count));
    for (long i = from; i < from + count; ++i) {
        auto photo = VLPhotoItem::photoItem(context);
        photo->setTitle("photo " + std::to_string(i));
        photo->setUrl("/static/Data/Photos/p" + std::to_string(i) + ".jpg");
        out.emplace_back(pf::ObjectPtr(photo));
    }
    return out;
}

struct Shown {
    std::shared_ptr<VLCategoryViewController> screen;
    std::shared_ptr<pf::Window> window;
    // The listing and sections handed before, still held as the content
    // handler holds its spare listing: the screen letting them go frees nothing.
    pf::Value handed;
    pf::Value handedSections;
};

Shown showScreen(const pf::Array& items) {
    Shown s;
    s.screen = VLCategoryViewController::create();
    s.screen->displayProxy()->setContentType(3);
    s.screen->displayProxy()->setListStyle(VLListStyleThumbnails);
    s.window = pf::UITestDriver::showRoot(pf::NavigationController::create(s.screen));
    pf::UITestDriver::runUntilIdle();
    s.screen->completionBlock()(pf::Value(items), pf::Value(items), oneSection(items),
                                static_cast<unsigned long>(items.size()), nullptr);
    pf::UITestDriver::runUntilIdle();
    return s;
}

/// Frames down from a place and back: each sets the offset (the scroll
/// callbacks run) and lays the visible rows out.
double frames(const std::shared_ptr<pf::TableView>& table) {
    return bench::cpuOf([&] {
        double y = 2000;
        for (int f = 0; f < kFrames; ++f) {
            y += f < kFrames / 2 ? kStep : -kStep;
            table->setContentOffset({0, y});
            table->layoutIfNeeded();
        }
    });
}

/// A table with the tile rows alone: the plain library call.
class BareTiles : public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    explicit BareTiles(pf::Array items) : items_(std::move(items)) {}
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override {
        return static_cast<long>((items_.size() + 6) / 7);
    }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                             const pf::IndexPath& path) override {
        auto cell = std::dynamic_pointer_cast<VLThumbnailCell>(table->dequeueReusableCellWithIdentifier("Tiles"));
        if (!cell) cell = VLThumbnailCell::create(pf::TableViewCellStyle::Default, "Tiles", 0);
        const std::size_t first = static_cast<std::size_t>(path.row) * 7;
        const std::size_t last = std::min(first + 7, items_.size());
        cell->setNumberOfThumbnailsPerRow(7);
        cell->updateWithItems(
            pf::Array(items_.begin() + static_cast<long>(first), items_.begin() + static_cast<long>(last)));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                  const pf::IndexPath&) override {
        return 153.0;
    }

private:
    pf::Array items_;
};

}  // namespace

int main() {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root);
    bool met = true;
    {
        pf::UITestDriver::reset();
        auto delegate = VLComposeApplication(VLApplicationIdiom::tablet);
        VLAppDelegateProvider::setCurrent(delegate);
        pf::UIRuntime::setAnimationTiming(pf::UIRuntime::AnimationTiming::Immediate);
        auto context = delegate->managedObjectContext();
        const pf::Array many = photos(context, 15000);
        const pf::Array few(many.begin(), many.begin() + 1000);

        // ---- 1 and 2. Scroll frames
        Shown large = showScreen(many);
        Shown small = showScreen(few);
        auto bare = std::make_shared<BareTiles>(many);
        auto bareTable = pf::TableView::create({0, 0, 1024, 718});
        bareTable->setDataSource(bare);
        bareTable->setDelegate(bare);
        auto bareController = pf::ViewController::create();
        bareController->view()->addSubview(bareTable);
        auto bareWindow = pf::UITestDriver::showRoot(bareController);
        bareTable->reloadData();

        const int n = bench::pairs();
        met &= bench::report("tile frame, 15,000 photos vs 1,000",
                             bench::alternate(
                                 n, [&] { return frames(large.screen->tableView()); },
                                 [&] { return frames(small.screen->tableView()); }),
                             1.2, true);
        met &=
            bench::report("tile frame, screen vs bare table (15,000)",
                          bench::alternate(
                              n, [&] { return frames(large.screen->tableView()); }, [&] { return frames(bareTable); }),
                          1.5, true);

        // ---- 3. A page arriving
        const pf::Array page = photos(context, 210, 20000);
        // The content handler hands over the listing it keeps, shared, not a
        // copy made for the call.
        const pf::Value pageValue(page);
        auto arriving = [&](Shown& shown, const pf::Array& loaded) {
            pf::Array all = loaded;
            all.insert(all.end(), page.begin(), page.end());
            const pf::Value listing(std::move(all));
            const pf::Value sections = oneSection(*listing.array());
            const double cpu = bench::cpuOf([&] {
                for (int i = 0; i < 5; ++i) {
                    shown.screen->completionBlock()(pageValue, listing, sections,
                                                    static_cast<unsigned long>(listing.count()), nullptr);
                    shown.screen->tableView()->layoutIfNeeded();
                }
            });
            shown.handed = listing;
            shown.handedSections = sections;
            return cpu;
        };
        const pf::Array tenThousand(many.begin(), many.begin() + 10000);
        const bench::Ratios pages = bench::alternate(
            n, [&] { return arriving(large, tenThousand); }, [&] { return arriving(small, few); });
        std::printf("210-item page: %.3f ms at 10,000, %.3f ms at 1,000 (CPU a page)\n", pages.a / n / 5 * 1e3,
                    pages.b / n / 5 * 1e3);
        met &= bench::report("210-item page at 10,000 loaded vs 1,000", pages, 1.3, true);
        large = {};
        small = {};
        bareWindow.reset();
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
    return met ? 0 : 1;
}
