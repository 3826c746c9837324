/*
 * Lays out a row of bar items, draws the plain ones and turns touches on them into taps.
 * toolbarPlaces computes each item's x and width; layoutSubviews uses them to position custom
 * views, and toolbarItemSlots uses them for the rectangles of plain items. Drawing and both touch
 * handlers ask for those slots afresh, so what is drawn and what can be hit follow the current
 * items and bounds. A press is remembered from touchesBegan to touchesEnded.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"
#include "platform/ui/internal/KitDrawing.h"
#include "platform/ui/internal/ToolbarSlots.h"

namespace pf {

Toolbar::Toolbar() : Toolbar(Rect(0, 0, 320, kHeight)) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

// The animation flag is ignored. Custom views of the old and new items are swapped at the next
// layout, not here.
void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
    items_ = std::move(items);
    setNeedsLayout();
}

namespace {

/// The width an item takes in the bar before flexible spaces share what is
/// left: a custom view's own, a fixed space's (44 when unset), a plain item's
/// title or image with its padding, as wide as it needs.
double toolbarItemWidth(const BarButtonItem& item) {
    // Checked first, so a flexible space adds nothing to the fixed sum, whatever width it carries.
    if (item.systemItem() == BarButtonSystemItem::FlexibleSpace) return 0;
    // A custom view's own width wins over a width set on the item.
    if (const auto& v = item.customView()) return v->bounds().width();
    if (item.width() > 0) return item.width();
    if (item.isSpace()) return 44;
    return std::max(44.0, internal::barItemWidth(item));
}

/// Each item's x and width, left to right. Plain items give up width evenly
/// (down to their padding) when the bar is too narrow for all of them.
std::vector<std::pair<double, double>> toolbarPlaces(const std::vector<BarButtonItemPtr>& items, double barWidth) {
    std::vector<double> widths;
    double fixed = 0;
    int flexible = 0;
    for (const auto& i : items) {
        widths.push_back(toolbarItemWidth(*i));
        fixed += widths.back();
        if (i->systemItem() == BarButtonSystemItem::FlexibleSpace) ++flexible;
    }
    // Only plain items without a set width shrink, all by the same factor. In a bar 320 wide with
    // a custom view of 100 and two plain items of 150, the sum is 400, plain is 300 and others is
    // 100. The scale is 220 / 300, so each plain item gets 110 and the row ends at 320.
    if (fixed > barWidth) {
        double plain = 0;
        for (std::size_t k = 0; k < items.size(); ++k)
            if (!items[k]->customView() && !items[k]->isSpace() && !(items[k]->width() > 0)) plain += widths[k];
        const double others = fixed - plain;
        // With no plain items the scale stays 1, which also avoids dividing by zero. If the others
        // alone fill the bar, the scale is 0 and the row may run past the right edge.
        const double scale = plain > 0 ? std::max(0.0, barWidth - others) / plain : 1;
        if (scale < 1) {
            for (std::size_t k = 0; k < items.size(); ++k)
                if (!items[k]->customView() && !items[k]->isSpace() && !(items[k]->width() > 0)) widths[k] *= scale;
            fixed = others + plain * scale;
        }
    }
    // A bar of 320 with 88 taken and two flexible spaces gives each 116. With no flexible space
    // the items stay packed at the left.
    const double spare = std::max(0.0, barWidth - fixed);
    std::vector<std::pair<double, double>> places;
    double x = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const double w = items[k]->systemItem() == BarButtonSystemItem::FlexibleSpace
                             ? (flexible ? spare / flexible : 0)
                             : widths[k];
        places.emplace_back(x, w);
        x += w;
    }
    return places;
}

}  // namespace

void Toolbar::layoutSubviews() {
    // Custom views in a row from the left; flexible spaces share what is left.
    std::vector<ViewPtr> wanted;
    for (auto& i : items_)
        if (i->customView()) wanted.push_back(i->customView());
    // Walks a copy, because removeFromSuperview changes the list of subviews. Any subview that is
    // not the custom view of a current item is removed, so subviews added directly do not survive
    // a layout.
    for (auto& s : std::vector<ViewPtr>(subviews()))
        if (std::find(wanted.begin(), wanted.end(), s) == wanted.end()) s->removeFromSuperview();
    const auto places = toolbarPlaces(items_, bounds().width());
    for (std::size_t k = 0; k < items_.size(); ++k) {
        if (auto v = items_[k]->customView()) {
            Size s = v->bounds().size;
            // The view keeps its own size and is centred vertically: 30 high in a bar of 44 gives
            // y 7.
            v->setFrame(Rect(places[k].first, (bounds().height() - s.height) / 2, s.width, s.height));
            // A view already in the bar is not added again, so repeated layouts leave the subview
            // order alone.
            if (v->superview().get() != this) addSubview(v);
        }
    }
}

// Custom views and spaces get no slot, but they still take up room in places, so the index k must
// run over all items.
std::vector<std::pair<BarButtonItemPtr, Rect>> internal::toolbarItemSlots(const Toolbar& toolbar) {
    const std::vector<BarButtonItemPtr>& items = toolbar.items();
    const Rect area = toolbar.bounds();
    // The same walk as layoutSubviews.
    const auto places = toolbarPlaces(items, area.width());
    std::vector<std::pair<BarButtonItemPtr, Rect>> slots;
    for (std::size_t k = 0; k < items.size(); ++k)
        if (!items[k]->customView() && !items[k]->isSpace())
            slots.emplace_back(items[k], Rect(places[k].first, 0, places[k].second, area.height()));
    return slots;
}

// Matches any part of the title; the leftmost matching item wins.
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
    // Moved to a local so that the item stays alive and the press is already cleared while tap()
    // runs.
    const BarButtonItemPtr pressed = std::move(pressed_);
    pressed_.reset();
    if (!pressed || touches.empty()) return;
    const Point p = touches.front()->locationInView(this);
    // The finger must lift inside the slot of the item it pressed, and that item must still be in
    // the bar. The slots are a separate vector, so a tap that replaces the toolbar's items does
    // not disturb this loop.
    for (const auto& [item, slot] : itemSlots())
        if (item == pressed && slot.containsPoint(p)) item->tap();
}

}  // namespace pf
