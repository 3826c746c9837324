#include "platform/ui/TabBar.h"

#include <algorithm>

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Touch.h"
#include "platform/ui/internal/KitDrawing.h"

namespace pf {

TabBar::TabBar() : View(Rect(0, 0, 320, kHeight)) {}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    items_ = std::move(items);
    setNeedsDisplay();
}

std::string TabBar::screenText() const {
    std::string s = "tab bar:";
    auto selected = selectedItem();
    for (auto& item : items_) {
        std::string title = item->title().empty() && item->image() ? "image:" + item->image()->name() : item->title();
        s += item == selected ? " [*" + title + "]" : " [" + title + "]";
        if (item->badgeValue()) s += "(" + *item->badgeValue() + ")";
    }
    return s;
}

long TabBar::itemIndexAtPoint(Point p) const {
    const Rect b = bounds();
    if (items_.empty() || !b.containsPoint(p) || !(b.width() > 0)) return -1;
    const auto index = static_cast<long>((p.x - b.minX()) / (b.width() / static_cast<double>(items_.size())));
    return std::min(index, static_cast<long>(items_.size()) - 1);
}

void TabBar::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    context->saveGState();
    context->setFillColor(*(barTint_ ? barTint_ : internal::barBackgroundColor()));
    context->fillRect(b);
    internal::drawHairline(*context, b, *internal::hairlineColor(), false);
    const auto selected = selectedItem();
    const double share = items_.empty() ? 0 : b.width() / static_cast<double>(items_.size());
    const FontPtr font = Font::systemFontOfSize(10);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        const Rect slot(b.minX() + share * static_cast<double>(i), b.minY(), share, b.height());
        const bool isSelected = item == selected;
        const ColorPtr colour = isSelected ? tintColor() : Color::colorWithWhite(0.57, 1);
        const ImagePtr image = isSelected && item->selectedImage() ? item->selectedImage() : item->image();
        if (image) {
            const Size s = image->size();
            context->drawImage(*image, Rect(slot.midX() - s.width / 2, slot.minY() + 4, s.width, s.height));
        }
        internal::drawTextLine(*context, item->title(), *font, *colour,
                               Rect(slot.minX() + 2, slot.maxY() - 16, slot.width() - 4, 14), TextAlignment::Center);
        if (item->badgeValue()) {
            const std::string& badge = *item->badgeValue();
            const double w = std::max(18.0, internal::drawnTextWidth(badge, *font) + 10);
            const Rect r(slot.midX() + 6, slot.minY() + 2, w, 18);
            context->setFillColor(1, 0.23, 0.19, 1);
            context->fillRoundedRect(r, 9);
            internal::drawTextLine(*context, badge, *font, *Color::whiteColor(), r, TextAlignment::Center);
        }
    }
    context->restoreGState();
}

void TabBar::touchesBegan(const TouchSet& touches, const Event*) {
    pressed_ = touches.empty() ? -1 : itemIndexAtPoint(touches.front()->locationInView(this));
}

void TabBar::touchesEnded(const TouchSet& touches, const Event*) {
    const long pressed = pressed_;
    pressed_ = -1;
    if (touches.empty() || pressed < 0 || itemIndexAtPoint(touches.front()->locationInView(this)) != pressed) return;
    auto parent = superview();
    auto owner = parent ? std::dynamic_pointer_cast<TabBarController>(parent->owningViewController()) : nullptr;
    if (owner) owner->tapTab(pressed);
}

}  // namespace pf
