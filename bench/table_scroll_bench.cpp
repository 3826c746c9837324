// Scrolling a table with cell reuse: the cost of each row scrolled past
// should not depend on how many rows the table has. Each step moves the
// content a little under half a row, as a finger does from frame to frame,
// and runs the display pass. A B pairs of the CPU time of 2,000 steps in a
// table of 100,000 rows against one of 1,000. Target: at most 1.2x.
//
// Then the item list screen itself, paging as it scrolls from the top to the
// bottom of a listing and back, against a content handler that serves the
// pages from memory (each answer: the page, and the pages so far combined,
// as the store joins them), at page sizes 210 (prefetch on) and 18 (off).
// Per scroll event (the count text, the direction, the prefetch decision,
// the visible rows; the pages' arrival is timed apart) at 10,000 items
// against 1,000. Target: at most 1.2x. The pages' arrival per item served,
// 10,000 against 1,000: a page must cost what its own items cost, not what
// the items held so far do. Target: at most 1.2x. Checked: the items
// the screen holds never exceed the pages served, and the whole listing is
// reached.
//
//   build/plain/bench/bench_table_scroll_bench   (build it first; PELLORAN_BENCH_PAIRS=5)
//   PELLORAN_BENCH_PROFILE=18 (or 210): one scroll through 10,000 items only, for a profiler
//   (PELLORAN_BENCH_ITEMS=1000: through that many; PELLORAN_BENCH_REPEAT=10: that many scrolls)

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"

#include "app/composition/VLComposeApplication.h"
#include "app/content/VLContentHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/store/ManagedObjectContext.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kStep = 17;  // points per frame

class Rows : public pf::TableViewDataSource {
public:
    explicit Rows(long count) : count_(count) {}
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override { return count_; }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                             const pf::IndexPath& p) override {
        auto cell = table->dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = pf::TableViewCell::create(pf::TableViewCellStyle::Subtitle, "Row");
            ++made;
        }
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        cell->detailTextLabel()->setText("in a table of " + std::to_string(count_));
        return cell;
    }
    long made = 0;

private:
    long count_;
};

// CPU seconds of `steps` frames of scrolling in a table of `count` rows.
double scroll(long count, int steps) {
    pf::UITestDriver::reset();
    auto screen = pf::ViewController::create();
    pf::UITestDriver::showRoot(screen);
    auto table = pf::TableView::create(pf::Rect(0, 0, 320, 568));
    auto rows = std::make_shared<Rows>(count);
    table->setDataSource(rows);
    screen->view()->addSubview(table);
    pf::UITestDriver::runUntilIdle();

    const double end = table->maximumContentOffset().y;
    double y = 0;
    double direction = 1;
    const double cpu = bench::cpuOf([&] {
        for (int i = 0; i < steps; ++i) {
            // Down to the end and back up again, never jumping.
            if ((direction > 0 && y + kStep > end) || (direction < 0 && y - kStep < 0)) direction = -direction;
            y += direction * kStep;
            table->setContentOffset({0, y});
            pf::UIRuntime::runUntilIdle();
        }
    });
    if (rows->made > 16) {
        std::fprintf(stderr, "cells were made instead of reused\n");
        std::exit(1);
    }
    pf::UITestDriver::reset();
    return cpu;
}

/// Serves a listing held in memory page by page, on the main queue, as the
/// store answers: the page and all the pages so far, joined, with their
/// sections. As the store's handler does, the listing handed out last is
/// extended by the page, not sectioned again whole: two listings take turns,
/// the one the screen let go of catching up with the other.
class ScriptedPages : public VLContentHandler {
public:
    explicit ScriptedPages(pf::Array listing) : listing_(std::move(listing)) {}
    bool fetchPageWithRange(pf::Range range, long, long, const std::optional<std::string>&,
                            const std::optional<std::string>&, const std::shared_ptr<VLBaseItem>&,
                            long direction) override {
        if (direction != 0) return false;  // a listing without letters has nothing before its first page
        fetchingContent_ = true;
        std::weak_ptr<VLContentHandler> weak = weak_from_this();
        pf::DispatchQueue::main().async([weak, range] {
            if (auto self = std::static_pointer_cast<ScriptedPages>(weak.lock())) self->answer(range);
        });
        return true;
    }
    std::size_t served() const { return kept_.count; }
    /// CPU seconds spent in the answers: the pages' arrival in the screen.
    double answering = 0;

private:
    struct Joined {
        pf::Value items;
        pf::Value sections;
        std::size_t count = 0;
    };

    void answer(pf::Range range) {
        answering += bench::threadCpuOf([&] { answerPage(range); });
    }
    void answerPage(pf::Range range) {
        if (!fetchingContent_) return;  // cancelled meanwhile
        const std::size_t from = std::min<std::size_t>(range.location, listing_.size());
        const std::size_t to = std::min<std::size_t>(from + range.length, listing_.size());
        pf::Array page(listing_.begin() + static_cast<long>(from), listing_.begin() + static_cast<long>(to));
        join(from, page);
        auto& down = fetchStateForDirection(0);
        down.lastFetchResponseDataCount = static_cast<long long>(page.size());
        down.totalNumberOfDataItems = static_cast<long long>(kept_.count);
        down.totalNumberOfDataItemsGivenToRequester = static_cast<long long>(kept_.count);
        ++down.nrOfSubsequentFetchRequests;
        totalItemCount_ = listing_.size();
        fetchingContent_ = false;
        if (auto block = completionBlock_)
            block(pf::Value(page), kept_.items, kept_.sections, listing_.size(), nullptr);
    }
    // Sectioned by first letter, as the list with its index shows them.
    void join(std::size_t from, const pf::Array& page) {
        if (from == 0 || from != kept_.count || !kept_.sections.isDictionary()) {
            kept_.items = pf::Value(page);
            kept_.sections = setupSectionedDataFromItems(kept_.items, false);
            kept_.count = page.size();
            spare_ = kept_;
            return;
        }
        const pf::Array& handed = *kept_.items.array();
        pf::Array missing(handed.begin() + static_cast<long>(spare_.count), handed.end());
        missing.insert(missing.end(), page.begin(), page.end());
        pf::Array* items = spare_.items.mutableArray();
        items->insert(items->end(), missing.begin(), missing.end());
        appendToAlphabeticalRepresentation(*spare_.sections.mutableDictionary(), 0, missing, orderMode_);
        spare_.count += missing.size();
        std::swap(kept_, spare_);
    }

    const pf::Array listing_;
    Joined kept_;
    Joined spare_;
};

struct ScreenScroll {
    double perEvent = 0;      // the scroll events' own work, pages' arrival left out
    double perPagedItem = 0;  // the pages' arrival, per item served
    long events = 0;
};

// The screen scrolled from the top to the bottom of `count` items and back:
// CPU seconds per scroll event. Aborts when the listing is not reached whole
// or the screen holds more than was served.
ScreenScroll scrollScreen(const pf::Array& items, bool prefetch) {
    const long count = static_cast<long>(items.size());
    pf::UITestDriver::reset();
    auto screen = VLItemBaseViewControlleriPhone::create();
    screen->displayProxy()->setContentType(1);
    screen->displayProxy()->setListStyle(2);
    screen->prefetchHandler()->setIsPrefetchEnabled(prefetch);
    auto pages = std::make_shared<ScriptedPages>(items);
    screen->setFetchContentHandler(pages);
    pf::UITestDriver::showRoot(screen);
    pf::UIRuntime::runUntilIdle();
    auto table = screen->tableView();
    std::size_t peak = 0;
    long events = 0;
    bool down = true;
    const long limit = 40 * count + 1000;  // far above a whole way down and back
    const double cpu = bench::threadCpuOf([&] {
        while (events < limit) {
            const double y = table->contentOffset().y;
            const double end = table->maximumContentOffset().y;
            if (down && y >= end && !screen->nextPageAvailable() && pages->served() == static_cast<std::size_t>(count))
                down = false;
            if (!down && y <= 0) break;
            table->setContentOffset({0, down ? std::min(y + kStep, end) : std::max(y - kStep, 0.0)});
            pf::UIRuntime::runUntilIdle();
            ++events;
            const auto held =
                static_cast<std::size_t>(std::max(0L, screen->dataHelper().totalNumberOfDataSourceItems()));
            if (held > pages->served()) {
                std::fprintf(stderr, "the screen holds %zu items of %zu served\n", held, pages->served());
                std::exit(1);
            }
            peak = std::max(peak, held);
        }
    });
    if (down || peak != static_cast<std::size_t>(count)) {
        std::fprintf(stderr, "the listing of %ld was not scrolled through (peak %zu, %ld events, %s)\n", count, peak,
                     events, down ? "still going down" : "back up");
        std::exit(1);
    }
    pf::UITestDriver::reset();
    return {(cpu - pages->answering) / static_cast<double>(events), pages->answering / static_cast<double>(count),
            events};
}

pf::Array scrollItems(long n, const std::string& prefix, const pf::ManagedObjectContextPtr& context) {
    pf::Array items;
    context->performBlockAndWait([&] {
        for (long i = 0; i < n; ++i) {
            const std::string id = prefix + std::to_string(i);
            // In title order, spread over the alphabet as a real library is.
            const std::string title = std::string(1, static_cast<char>('A' + i * 26 / n)) + std::to_string(100000 + i);
            auto item = VLVideoItem::itemWithDictionary(
                pf::Dictionary{{"title", title}, {"url", "/v/" + id}, {"id", id}}, context);
            if (!item) std::abort();
            items.push_back(pf::Value(item));
        }
    });
    return items;
}

}  // namespace

int main() {
    // PELLORAN_BENCH_PROFILE=18 (or 210): one scroll through 10,000 items (or
    // PELLORAN_BENCH_ITEMS) at that page size and nothing else, to run under a profiler.
    const char* profile = std::getenv("PELLORAN_BENCH_PROFILE");
    if (profile) {
        char pattern[] = "/tmp/pelloran-bench-XXXXXX";
        const std::string root = ::mkdtemp(pattern);
        pf::Home::setRoot(root);
        {
            auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
            VLAppDelegateProvider::setCurrent(delegate);
            const char* count = std::getenv("PELLORAN_BENCH_ITEMS");
            const pf::Array large =
                scrollItems(count ? std::max(1L, std::atol(count)) : 10000, "l", delegate->managedObjectContext());
            const char* reps = std::getenv("PELLORAN_BENCH_REPEAT");
            for (int r = 1; reps && r < std::atoi(reps); ++r) (void)scrollScreen(large, std::string(profile) == "210");
            const auto a = scrollScreen(large, std::string(profile) == "210");
            std::printf("page size %s: %.1f us per event over %ld events; pages' arrival %.1f us per item\n", profile,
                        1e6 * a.perEvent, a.events, 1e6 * a.perPagedItem);
            VLAppDelegateProvider::setCurrent(nullptr);
        }
        (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
        return 0;
    }
    auto r = bench::alternate(
        bench::pairs(), [] { return scroll(100000, 2000); }, [] { return scroll(1000, 2000); });
    bool met = bench::report("scrolling 100,000 rows vs 1,000, per step", r, 1.2, true);

    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root);
    {
        auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
        VLAppDelegateProvider::setCurrent(delegate);
        const pf::Array large = scrollItems(10000, "l", delegate->managedObjectContext());
        const pf::Array small = scrollItems(1000, "s", delegate->managedObjectContext());
        for (const bool prefetch : {true, false}) {
            long eventsLarge = 0, eventsSmall = 0;
            // The pages' arrival per item served, each run (the first of each side warms up).
            std::vector<double> pagedLarge, pagedSmall;
            const auto s = bench::alternate(
                bench::pairs(),
                [&] {
                    auto a = scrollScreen(large, prefetch);
                    eventsLarge = a.events;
                    pagedLarge.push_back(a.perPagedItem);
                    return a.perEvent;
                },
                [&] {
                    auto b = scrollScreen(small, prefetch);
                    eventsSmall = b.events;
                    pagedSmall.push_back(b.perPagedItem);
                    return b.perEvent;
                });
            bench::Ratios arrival;
            for (std::size_t i = 1; i < pagedLarge.size() && i < pagedSmall.size(); ++i) {
                arrival.a += pagedLarge[i];
                arrival.b += pagedSmall[i];
                arrival.ratios.push_back(pagedLarge[i] / pagedSmall[i]);
            }
            const auto runs = static_cast<double>(s.ratios.size());
            std::printf(
                "page size %d: %.1f us per event over %ld events at 10,000; %.1f us over %ld at 1,000; "
                "pages' arrival %.2f us per item at 10,000, %.2f at 1,000\n",
                prefetch ? 210 : 18, 1e6 * s.a / runs, eventsLarge, 1e6 * s.b / runs, eventsSmall,
                1e6 * arrival.a / runs, 1e6 * arrival.b / runs);
            met &= bench::report(std::string("item list scroll, 10,000 vs 1,000 items, page ") +
                                     (prefetch ? "210" : "18") + " (per event)",
                                 s, 1.2, true);
            // A page costs what its own items cost, however many are held.
            met &= bench::report(
                std::string("page arrival, 10,000 vs 1,000 items, page ") + (prefetch ? "210" : "18") + " (per item)",
                arrival, 1.2, true);
        }
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    (void)pf::FileManager::defaultManager()->removeItemAtPath(root);
    return met ? 0 : 1;
}
