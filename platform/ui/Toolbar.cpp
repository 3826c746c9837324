#include "platform/ui/Toolbar.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"
#include "platform/ui/internal/KitDrawing.h"
#include "platform/ui/internal/ToolbarSlots.h"

namespace pf {

Toolbar::Toolbar() : Toolbar(Rect(0, 0, 320, kHeight)) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
    items_ = std::move(items);
    setNeedsLayout();
}

void Toolbar::layoutSubviews() {
    // Custom views in a row from the left; flexible spaces share what is left.
    std::vector<ViewPtr> wanted;
    for (auto& i : items_)
        if (i->customView()) wanted.push_back(i->customView());
    for (auto& s : std::vector<ViewPtr>(subviews()))
        if (std::find(wanted.begin(), wanted.end(), s) == wanted.end()) s->removeFromSuperview();
    double fixed = 0;
    int flexible = 0;
    for (auto& i : items_) {
        if (i->systemItem() == BarButtonSystemItem::FlexibleSpace)
            ++flexible;
        else if (i->customView())
            fixed += i->customView()->bounds().width();
        else
            fixed += i->width() > 0 ? i->width() : 44;
    }
    double spare = std::max(0.0, bounds().width() - fixed);
    double x = 0;
    for (auto& i : items_) {
        if (i->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            x += flexible ? spare / flexible : 0;
        } else if (auto v = i->customView()) {
            Size s = v->bounds().size;
            v->setFrame(Rect(x, (bounds().height() - s.height) / 2, s.width, s.height));
            if (v->superview().get() != this) addSubview(v);
            x += s.width;
        } else {
            x += i->width() > 0 ? i->width() : 44;
        }
    }
}

std::vector<std::pair<BarButtonItemPtr, Rect>> internal::toolbarItemSlots(const Toolbar& toolbar) {
    const std::vector<BarButtonItemPtr>& items = toolbar.items();
    const Rect area = toolbar.bounds();
    // The same walk as layoutSubviews: custom views and flexible spaces keep their share.
    std::vector<std::pair<BarButtonItemPtr, Rect>> slots;
    double fixed = 0;
    int flexible = 0;
    for (auto& i : items) {
        if (i->systemItem() == BarButtonSystemItem::FlexibleSpace)
            ++flexible;
        else if (i->customView())
            fixed += i->customView()->bounds().width();
        else
            fixed += i->width() > 0 ? i->width() : 44;
    }
    const double spare = std::max(0.0, area.width() - fixed);
    double x = 0;
    for (auto& i : items) {
        if (i->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            x += flexible ? spare / flexible : 0;
        } else if (auto v = i->customView()) {
            x += v->bounds().width();
        } else {
            const double w = i->width() > 0 ? i->width() : 44;
            if (!i->isSpace()) slots.emplace_back(i, Rect(x, 0, w, area.height()));
            x += w;
        }
    }
    return slots;
}

std::optional<Rect> internal::toolbarPlainItemRect(const Toolbar& toolbar, std::string_view text) {
    for (const auto& [item, slot] : toolbarItemSlots(toolbar))
        if (item->displayTitle().find(text) != std::string::npos) return slot;
    return std::nullopt;
}

std::vector<std::pair<BarButtonItemPtr, Rect>> Toolbar::itemSlots() const {
    return internal::toolbarItemSlots(*this);
}

void Toolbar::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    context->saveGState();
    context->setFillColor(*(barTint_ ? barTint_ : internal::barBackgroundColor()));
    context->fillRect(b);
    internal::drawHairline(*context, b, *internal::hairlineColor(), false);
    for (const auto& [item, slot] : itemSlots()) internal::drawBarItem(*context, *item, slot, *tintColor());
    context->restoreGState();
}

void Toolbar::touchesBegan(const TouchSet& touches, const Event*) {
    pressed_.reset();
    if (touches.empty()) return;
    const Point p = touches.front()->locationInView(this);
    for (const auto& [item, slot] : itemSlots())
        if (slot.containsPoint(p)) pressed_ = item;
}

void Toolbar::touchesEnded(const TouchSet& touches, const Event*) {
    const BarButtonItemPtr pressed = std::move(pressed_);
    pressed_.reset();
    if (!pressed || touches.empty()) return;
    const Point p = touches.front()->locationInView(this);
    for (const auto& [item, slot] : itemSlots())
        if (item == pressed && slot.containsPoint(p)) item->tap();
}

}  // namespace pf
