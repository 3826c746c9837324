// Scrolling a table with cell reuse: the cost of each row scrolled past
// should not depend on how many rows the table has (compare the 1,000 and
// 100,000 row runs). Each step moves the content a little under half a row,
// as a finger does from frame to frame, and runs the display pass.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

void BM_ScrollTableWithReuse(benchmark::State& state) {
    const long count = state.range(0);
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
    double scrolled = 0;
    for (auto _ : state) {
        // Down to the end and back up again, never jumping.
        if ((direction > 0 && y + kStep > end) || (direction < 0 && y - kStep < 0)) direction = -direction;
        y += direction * kStep;
        table->setContentOffset({0, y});
        pf::UIRuntime::runUntilIdle();
        scrolled += kStep;
    }
    if (rows->made > 16) state.SkipWithError("cells were made instead of reused");
    const double rowsScrolled = scrolled / pf::TableView::kDefaultRowHeight;
    state.counters["per_row"] =
        benchmark::Counter(rowsScrolled, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells"] = static_cast<double>(rows->made);
    pf::UITestDriver::reset();
}

}  // namespace

BENCHMARK(BM_ScrollTableWithReuse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
