#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/ui/TextMetrics.h"

namespace pf {

NavigationBar::NavigationBar() : NavigationBar(Rect(0, 0, 320, kHeight)) {}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    if (auto c = appearance().global().backgroundColor) setBackgroundColor(c);
}

Appearance<NavigationBarAppearanceProps>& NavigationBar::appearance() {
    static Appearance<NavigationBarAppearanceProps> proxy;
    return proxy;
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items, bool) {
    items_ = std::move(items);
    setNeedsLayout();
}

void NavigationBar::pushNavigationItem(NavigationItemPtr item, bool) {
    if (!item) return;
    items_.push_back(std::move(item));
    setNeedsLayout();
}

NavigationItemPtr NavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto top = items_.back();
    items_.pop_back();
    setNeedsLayout();
    return top;
}

ColorPtr NavigationBar::barTintColor() const {
    if (barTint_) return barTint_;
    return appearance().resolve(this, &NavigationBarAppearanceProps::barTintColor);
}

ColorPtr NavigationBar::tintColor() const {
    if (tint_) return tint_;
    if (auto c = appearance().resolve(this, &NavigationBarAppearanceProps::tintColor)) return c;
    return View::tintColor();
}

void NavigationBar::setTintColor(ColorPtr c) {
    tint_ = c;
    View::setTintColor(std::move(c));
}

ImagePtr NavigationBar::backgroundImageForBarMetrics(BarMetrics metrics) const {
    auto it = backgrounds_.find(metrics);
    if (it != backgrounds_.end()) return it->second;
    if (metrics == BarMetrics::Default)
        return appearance().resolve(this, &NavigationBarAppearanceProps::backgroundImage);
    return nullptr;
}

void NavigationBar::setBackgroundImage(ImagePtr image, BarMetrics metrics) {
    backgrounds_[metrics] = std::move(image);
}

ImagePtr NavigationBar::shadowImage() const {
    if (shadowImage_) return shadowImage_;
    return appearance().resolve(this, &NavigationBarAppearanceProps::shadowImage);
}

TextAttributes NavigationBar::titleTextAttributes() const {
    if (titleAttributes_) return titleAttributes_;
    return appearance().resolve(this, &NavigationBarAppearanceProps::titleTextAttributes);
}

bool NavigationBar::showsBackButton() const {
    auto top = topItem();
    if (!top || !backItem() || top->hidesBackButton()) return false;
    return top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton();
}

std::string NavigationBar::backButtonTitle() const {
    auto back = backItem();
    if (!back) return {};
    if (auto item = back->backBarButtonItem(); item && !item->displayTitle().empty()) return item->displayTitle();
    if (!back->title().empty()) return back->title();
    return "Back";
}

std::string NavigationBar::displayedTitle() const {
    auto top = topItem();
    return top ? top->title() : std::string();
}

std::vector<BarButtonItemPtr> NavigationBar::displayedLeftItems() const {
    auto top = topItem();
    return top ? top->leftBarButtonItems() : std::vector<BarButtonItemPtr>{};
}

std::vector<BarButtonItemPtr> NavigationBar::displayedRightItems() const {
    auto top = topItem();
    if (!top) return {};
    // Listed from the left, as they stand on the bar.
    auto items = top->rightBarButtonItems();
    return std::vector<BarButtonItemPtr>(items.rbegin(), items.rend());
}

bool NavigationBar::tapBackButton() {
    if (!showsBackButton()) return false;
    if (backAction_)
        backAction_();
    else
        popNavigationItemAnimated(true);
    return true;
}

void NavigationBar::layoutSubviews() {
    // Custom views of the items and the title view sit on the bar, so that taps reach them.
    std::vector<ViewPtr> wanted;
    for (auto& i : displayedLeftItems())
        if (i->customView()) wanted.push_back(i->customView());
    if (auto top = topItem(); top && top->titleView()) wanted.push_back(top->titleView());
    for (auto& i : displayedRightItems())
        if (i->customView()) wanted.push_back(i->customView());
    for (auto& s : std::vector<ViewPtr>(subviews()))
        if (std::find(wanted.begin(), wanted.end(), s) == wanted.end()) s->removeFromSuperview();
    double h = bounds().height();
    double left = showsBackButton() ? 8 + textWidth(backButtonTitle(), *Font::systemFontOfSize(17)) + 8 : 8;
    double right = bounds().width() - 8;
    auto place = [&](const ViewPtr& v, double x) {
        Size s = v->bounds().size;
        v->setFrame(Rect(x, (h - s.height) / 2, s.width, s.height));
        if (v->superview().get() != this) addSubview(v);
    };
    for (auto& i : displayedLeftItems())
        if (auto v = i->customView()) {
            place(v, left);
            left += v->bounds().width() + 8;
        }
    auto rights = displayedRightItems();
    for (auto it = rights.rbegin(); it != rights.rend(); ++it)
        if (auto v = (*it)->customView()) {
            right -= v->bounds().width();
            place(v, right);
            right -= 8;
        }
    if (auto top = topItem(); top && top->titleView()) {
        auto v = top->titleView();
        place(v, bounds().midX() - v->bounds().width() / 2);
    }
}

std::string describeBarItems(const std::vector<BarButtonItemPtr>& items) {
    std::string s;
    for (auto& item : items) {
        if (item->isSpace()) continue;
        std::string text = item->displayTitle();
        if (text.empty() && item->customView()) text = item->customView()->screenText();
        if (text.empty()) continue;
        if (!s.empty()) s += " ";
        s += "[" + text + (item->isEnabled() ? "" : " (disabled)") + "]";
    }
    return s;
}

std::string NavigationBar::screenText() const {
    std::string s = "navigation bar:";
    if (showsBackButton()) s += " <\"" + backButtonTitle() + "\"";
    if (auto left = describeBarItems(displayedLeftItems()); !left.empty()) s += " " + left;
    auto top = topItem();
    if (top && top->titleView() && !top->titleView()->screenText().empty())
        s += " " + top->titleView()->screenText();
    else
        s += " \"" + displayedTitle() + "\"";
    if (auto right = describeBarItems(displayedRightItems()); !right.empty()) s += " " + right;
    if (top && !top->prompt().empty()) s += " prompt \"" + top->prompt() + "\"";
    return s;
}

}  // namespace pf
