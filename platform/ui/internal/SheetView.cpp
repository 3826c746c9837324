#include "platform/ui/internal/SheetView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace pf::internal {

namespace {
constexpr double kRowHeight = 44;
constexpr double kMargin = 15;
}  // namespace

std::shared_ptr<View> makeSheetView(const Rect& frame, const std::vector<std::string>& lines,
                                    const std::vector<SheetButton>& buttons) {
    auto view = View::create(frame);
    view->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    view->setBackgroundColor(Color::whiteColor());
    double y = 0;
    double w = std::max(0.0, frame.width() - 2 * kMargin);
    for (auto& line : lines) {
        auto label = Label::create(Rect(kMargin, y, w, kRowHeight));
        label->setText(line);
        label->setAutoresizingMask(kAutoresizingFlexibleWidth);
        view->addSubview(label);
        y += kRowHeight;
    }
    for (auto& b : buttons) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setFrame(Rect(kMargin, y, w, kRowHeight));
        button->setTitle(b.title);
        button->setAutoresizingMask(kAutoresizingFlexibleWidth);
        if (b.action) button->addTarget(b.action, kControlEventTouchUpInside);
        view->addSubview(button);
        y += kRowHeight;
    }
    return view;
}

}  // namespace pf::internal
