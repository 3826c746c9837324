#include "platform/ui/Toolbar.h"

#include <algorithm>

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

}  // namespace pf
