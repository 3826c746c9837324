// Scrolling a table with cell reuse: the cost of each row scrolled past
// should not depend on how many rows the table has. Each step moves the
// content a little under half a row, as a finger does from frame to frame,
// and runs the display pass. A B pairs of the CPU time of 2,000 steps in a
// table of 100,000 rows against one of 1,000. Target: at most 1.2x.
//
//   build/plain/bench/bench_table_scroll_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Pairs.h"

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

}  // namespace

int main() {
    auto r = bench::alternate(
        bench::pairs(), [] { return scroll(100000, 2000); }, [] { return scroll(1000, 2000); });
    return bench::report("scrolling 100,000 rows vs 1,000, per step", r, 1.2, true) ? 0 : 1;
}
