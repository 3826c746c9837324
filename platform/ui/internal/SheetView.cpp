/*
 * Builds a sheet as a view whose subviews are its rows, labels first and then buttons, and paints
 * the backdrop and panel behind them. The panel is not stored: each draw works it out from the
 * rows' current frames, so it follows them when they are resized.
 */
#include "platform/ui/internal/SheetView.h"

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/internal/KitDrawing.h"

namespace pf::internal {

namespace {
constexpr double kRowHeight = 44;
constexpr double kMargin = 15;
constexpr double kSheetPanelRadius = 13;

// A sheet is drawn as a panel behind its rows, over a dimmed backdrop.
class SheetView : public View {
public:
    using View::View;
    void drawRect(const Rect&) override {
        GraphicsContext* context = GraphicsGetCurrentContext();
        // Without a current context there is nothing to draw on.
        if (!context) return;
        context->setFillColor(0, 0, 0, 0.4);
        context->fillRect(bounds());
        Rect panel;
        bool any = false;
        for (const auto& s : subviews()) {
            // The first row replaces the default Rect instead of being joined to it, so the panel
            // is made of row frames only.
            panel = any ? panel.unionWith(s->frame()) : s->frame();
            any = true;
        }
        if (!any || panel.isEmpty()) return;
        // Half a margin is added on each side. In a frame 320 wide the rows span 15 to 305 and the
        // panel 7.5 to 312.5.
        panel = Rect(panel.minX() - kMargin / 2, panel.minY(), panel.width() + kMargin, panel.height());
        context->setFillColor(1, 1, 1, 1);
        context->fillRoundedRect(panel, kSheetPanelRadius);
        // A line between rows.
        for (const auto& s : subviews())
            if (s->frame().minY() > panel.minY())
                drawHairline(*context, Rect(panel.minX(), s->frame().minY(), panel.width(), 0), *hairlineColor(),
                             false);
    }
};

}  // namespace

std::shared_ptr<View> makeSheetView(const Rect& frame, const std::vector<std::string>& lines,
                                    const std::vector<SheetButton>& buttons) {
    auto view = std::make_shared<SheetView>(frame);
    view->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    double y = 0;
    // A frame narrower than both margins together (30) gives rows of width 0, not a negative one.
    double w = std::max(0.0, frame.width() - 2 * kMargin);
    for (auto& line : lines) {
        auto label = Label::create(Rect(kMargin, y, w, kRowHeight));
        label->setText(line);
        label->setAutoresizingMask(kAutoresizingFlexibleWidth);
        view->addSubview(label);
        y += kRowHeight;
    }
    // `y` carries on from the labels: after two lines the first button sits at 88.
    for (auto& b : buttons) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setFrame(Rect(kMargin, y, w, kRowHeight));
        button->setTitle(b.title);
        button->setAutoresizingMask(kAutoresizingFlexibleWidth);
        // A button with an empty action is still shown, but gets no target here.
        if (b.action) button->addTarget(b.action, kControlEventTouchUpInside);
        view->addSubview(button);
        y += kRowHeight;
    }
    return view;
}

}  // namespace pf::internal
