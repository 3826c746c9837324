// Shared widgets, measured in alternating pairs (A B A B ...), each figure
// the median of the pair ratios with their min and max:
//  1. laying out and drawing a consent-size rich-text label that has not
//     changed, against the same after a change (target: at most 0.5);
//  2. a table whose cells hold a rich-text label and a progress bar,
//     scrolled a frame at a time: the cost of a frame with 10,000 rows
//     against 100 rows (target: at most 1.2).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/toolkit/VLProgressBar.h"
#include "platform/foundation/Object.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPairs = 7;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void report(const char* what, std::vector<double> ratios, double target) {
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("%s: median %.3f (min %.3f, max %.3f), target <= %.2f: %s\n", what, median, ratios.front(),
                ratios.back(), target, bench::verdict(median <= target));
}

std::vector<VLAttributedElementPtr> consentElements(const std::shared_ptr<pf::Object>& target) {
    std::vector<VLAttributedElementPtr> elements;
    for (int i = 0; i < 6; ++i) {
        elements.push_back(VLAttributedElement::textElementWithText(
            "By continuing you agree that usage data of this device is sent to improve the service. "));
    }
    elements.push_back(
        VLAttributedElement::linkElementWithText("Privacy policy", target, [](pf::Object&, VLAttributedElement&) {}));
    elements.push_back(VLAttributedElement::textElementWithText(" You can change this in the settings."));
    return elements;
}

/// One layout and draw of the label, `changed` after a change of its content.
double drawLabel(VLAttributedLabel& label, pf::GraphicsContext& context, bool changed, int rounds) {
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        if (changed) label.setElements(label.elements());
        pf::renderView(label, context);
        context.clearOperations();
        benchmark::DoNotOptimize(label.visibleLines().size());
    }
    return seconds(Clock::now() - start);
}

void labelBenchmark() {
    auto target = std::make_shared<pf::Object>();
    auto label = VLAttributedLabel::create(pf::Rect(0, 0, 270, 400));
    label->setFont(pf::Font::systemFontOfSize(13));
    label->setElements(consentElements(target));
    auto context = pf::GraphicsContext::createImageContext({270, 400}, false, 1);
    drawLabel(*label, *context, true, 20);  // warm up
    std::vector<double> ratios;
    for (int p = 0; p < kPairs; ++p) {
        const double clean = drawLabel(*label, *context, false, 200);
        const double changed = drawLabel(*label, *context, true, 200);
        ratios.push_back(clean / changed);
    }
    report("rich-text label, clean vs after a change", ratios, 0.5);
}

class Cell : public pf::TableViewCell {
public:
    Cell() : pf::TableViewCell(pf::TableViewCellStyle::Default, "Widget") {}
    void build() {
        label = VLAttributedLabel::create(pf::Rect(10, 2, 200, 40));
        bar = VLProgressBar::create(pf::Rect(210, 2, 100, 40));
        contentView()->addSubview(label);
        contentView()->addSubview(bar);
    }
    std::shared_ptr<VLAttributedLabel> label;
    std::shared_ptr<VLProgressBar> bar;
};

class Rows : public pf::TableViewDataSource {
public:
    explicit Rows(long count) : count_(count) {}
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override { return count_; }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                             const pf::IndexPath& p) override {
        auto cell = std::dynamic_pointer_cast<Cell>(table->dequeueReusableCellWithIdentifier("Widget"));
        if (!cell) {
            cell = std::make_shared<Cell>();
            cell->build();
        }
        cell->label->setElements({VLAttributedElement::textElementWithText("Item " + std::to_string(p.row)),
                                  VLAttributedElement::textElementWithText(" of " + std::to_string(count_))});
        cell->bar->setProgress(static_cast<double>(p.row % 100) / 100);
        return cell;
    }

private:
    long count_;
};

struct Scroller {
    explicit Scroller(long count) : rows(std::make_shared<Rows>(count)) {
        screen = pf::ViewController::create();
        pf::UITestDriver::showRoot(screen);
        table = pf::TableView::create(pf::Rect(0, 0, 320, 568));
        table->setDataSource(rows);
        screen->view()->addSubview(table);
        pf::UITestDriver::runUntilIdle();
        end = table->maximumContentOffset().y;
    }
    /// `frames` frames of 60 per second, a little under half a row each, to the end and back.
    double scroll(int frames) {
        const auto start = Clock::now();
        for (int f = 0; f < frames; ++f) {
            if ((direction > 0 && y + 17 > end) || (direction < 0 && y - 17 < 0)) direction = -direction;
            y += direction * 17;
            table->setContentOffset({0, y});
            pf::UIRuntime::advance(1.0 / 60);
            pf::UIRuntime::runUntilIdle();
        }
        return seconds(Clock::now() - start) / frames;
    }
    std::shared_ptr<Rows> rows;
    std::shared_ptr<pf::ViewController> screen;
    std::shared_ptr<pf::TableView> table;
    double end = 0, y = 0, direction = 1;
};

void tableBenchmark() {
    std::vector<double> ratios;
    for (int p = 0; p < kPairs; ++p) {
        pf::UITestDriver::reset();
        Scroller large(10000);
        large.scroll(30);
        const double perFrameLarge = large.scroll(300);
        pf::UITestDriver::reset();
        Scroller small(100);
        small.scroll(30);
        const double perFrameSmall = small.scroll(300);
        ratios.push_back(perFrameLarge / perFrameSmall);
    }
    pf::UITestDriver::reset();
    report("table of labels and progress bars, per frame at 10,000 vs 100 rows", ratios, 1.2);
}

}  // namespace

int main() {
    pf::UITestDriver::reset();
    labelBenchmark();
    tableBenchmark();
    return bench::anyMissed() ? 1 : 0;
}
