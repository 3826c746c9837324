/*
 * Lays out, draws and handles taps for a bar that shows the top item of a stack. Values set on the
 * bar come before those of the shared appearance proxy, which is asked at each read. Custom views
 * become real subviews in layoutSubviews, while the back button and plain items are only drawn, at
 * rectangles that itemSlots() works out afresh on each call. Drawing, hit testing and the
 * rectangle queries share those slots, so a change to the spacing must be made in both itemSlots()
 * and layoutSubviews().
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Touch.h"
#include "platform/ui/internal/KitDrawing.h"

#include "platform/ui/TextMetrics.h"

namespace pf {

NavigationBar::NavigationBar() : NavigationBar(Rect(0, 0, 320, kHeight)) {}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    // Copied once here, so a later change of the proxy's background colour doesn't reach a bar
    // already made.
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

// Gives null on an empty stack. It also removes the only item, unlike tapBackButton(), which needs
// an item below the top one.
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
    // Kept here as well as in the base class, so that tintColor() can tell a colour set on this
    // bar from an inherited one and put it ahead of the proxy's.
    tint_ = c;
    View::setTintColor(std::move(c));
}

ImagePtr NavigationBar::backgroundImageForBarMetrics(BarMetrics metrics) const {
    // An entry counts even when its image is null: setting null for Default hides the proxy's
    // image and lets drawRect paint the colour instead. Metrics other than Default never fall back
    // to the proxy.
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

// Needs at least two items on the stack. Left items on the top item take the button's place unless
// that item says they supplement it.
bool NavigationBar::showsBackButton() const {
    auto top = topItem();
    if (!top || !backItem() || top->hidesBackButton()) return false;
    return top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton();
}

std::string NavigationBar::backButtonTitle() const {
    auto back = backItem();
    if (!back) return {};
    // A back item of its own shows its title, also an empty one (the arrow alone).
    if (auto item = back->backBarButtonItem(); item && (!item->displayTitle().empty() || !item->image()))
        return item->displayTitle();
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
    // The navigation item lists right items from the outer edge inwards, so {A, B} comes back as
    // {B, A}, with A at the far right.
    return std::vector<BarButtonItemPtr>(items.rbegin(), items.rend());
}

// With a back action set, the bar leaves its own stack alone and relies on the action to change
// it. The result tells only that a button was there to tap.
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
    // Drops subviews that no displayed item asks for, such as those of a popped item. It walks a
    // copy because removal changes the list.
    for (auto& s : std::vector<ViewPtr>(subviews()))
        if (std::find(wanted.begin(), wanted.end(), s) == wanted.end()) s->removeFromSuperview();
    double h = bounds().height();
    // A back title 40 points wide puts the first left view at 8 + 40 + 8 = 56; without a back
    // button it starts at 8.
    double left = showsBackButton() ? 8 + textWidth(backButtonTitle(), *Font::systemFontOfSize(17)) + 8 : 8;
    double right = bounds().width() - 8;
    // Keeps the view's own size and centres it vertically: a view 30 high in a bar of 44 sits at y
    // = 7. A view already on this bar is moved but not added again.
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
    // The list runs from left to right, so it is walked backwards to start at the outer edge. In a
    // bar 320 wide, a first view of 30 starts at 282, and the next one must end at 274.
    for (auto it = rights.rbegin(); it != rights.rend(); ++it)
        if (auto v = (*it)->customView()) {
            right -= v->bounds().width();
            place(v, right);
            right -= 8;
        }
    // The title view is centred on the whole bar, whatever room the side items take.
    if (auto top = topItem(); top && top->titleView()) {
        auto v = top->titleView();
        place(v, bounds().midX() - v->bounds().width() / 2);
    }
}

// Spaces, and items with no text to show, are left out. An enabled "Edit" and a disabled "Save"
// give "[Edit] [Save (disabled)]".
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

// Reads from left to right: back button, left items, title, right items, then the prompt. A title
// view with text of its own replaces the quoted title; one without text leaves the title in place.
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

// A slot with a null item stands for the back button.
std::optional<Rect> NavigationBar::backButtonRect() const {
    for (const ItemSlot& slot : itemSlots())
        if (!slot.item) return slot.rect;
    return std::nullopt;
}

// Matches any part of the title, so "Ed" finds "Edit". Left items are tried before right ones, and
// the right ones from the outer edge inwards.
std::optional<Rect> NavigationBar::plainItemRect(std::string_view text) const {
    for (const ItemSlot& slot : itemSlots())
        if (slot.item && slot.item->displayTitle().find(text) != std::string::npos) return slot.rect;
    return std::nullopt;
}

// Slots are as high as the bar, which makes the whole height tappable. Custom views and spaces get
// no slot, but a custom view still pushes later items along by its width plus 8. Plain items sit
// edge to edge, and spaces take no width.
std::vector<NavigationBar::ItemSlot> NavigationBar::itemSlots() const {
    // Beside the custom views, as layoutSubviews places them.
    std::vector<ItemSlot> slots;
    const double h = bounds().height();
    double left = 8;
    if (showsBackButton()) {
        left = 8 + textWidth(backButtonTitle(), *Font::systemFontOfSize(17)) + 8;
        // Runs from the bar's left edge, so the margins count as part of the button: a title 40
        // points wide gives a slot from 0 to 56.
        slots.push_back({nullptr, Rect(0, 0, left, h)});
    }
    for (auto& i : displayedLeftItems()) {
        if (auto v = i->customView()) {
            left += v->bounds().width() + 8;
        } else if (!i->isSpace()) {
            const double w = internal::barItemWidth(*i);
            slots.push_back({i, Rect(left, 0, w, h)});
            left += w;
        }
    }
    double right = bounds().width() - 8;
    auto rights = displayedRightItems();
    for (auto it = rights.rbegin(); it != rights.rend(); ++it) {
        if (auto v = (*it)->customView()) {
            right -= v->bounds().width() + 8;
        } else if (!(*it)->isSpace()) {
            const double w = internal::barItemWidth(**it);
            right -= w;
            slots.push_back({*it, Rect(right, 0, w, h)});
        }
    }
    return slots;
}

void NavigationBar::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    // A background image stands in for everything below: neither the bar tint nor the shadow or
    // hairline is drawn with it.
    if (auto image = backgroundImageForBarMetrics(BarMetrics::Default)) {
        context->drawImage(*image, b);
        return;
    }
    context->saveGState();
    context->setFillColor(*(barTintColor() ? barTintColor() : internal::barBackgroundColor()));
    context->fillRect(b);
    if (auto shadow = shadowImage()) {
        // The shadow lies inside the bar along its bottom edge: one 1 point high in a bar of 44 is
        // drawn at y = 43.
        context->drawImage(*shadow, Rect(b.minX(), b.maxY() - shadow->size().height, b.width(), shadow->size().height));
    } else {
        internal::drawHairline(*context, b, *internal::hairlineColor(), true);
    }
    context->restoreGState();
}

void NavigationBar::drawItems() {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    const ColorPtr tint = tintColor();
    // These edges close in on the middle as slots and custom views are met, leaving the free span
    // for the title.
    double leftEdge = 0, rightEdge = b.width();
    for (const ItemSlot& slot : itemSlots()) {
        if (!slot.item) {
            // The arrow covers x from 8 to 18 and the text starts at 20. Its box is 12 narrower
            // than the slot, 44 for a slot of 56, and never negative.
            internal::drawChevron(*context, Rect(8, b.midY() - 10, 10, 20), *tint, true, 3);
            internal::drawTextLine(*context, backButtonTitle(), *Font::systemFontOfSize(17), *tint,
                                   Rect(20, 0, std::max(0.0, slot.rect.width() - 12), b.height()), TextAlignment::Left);
        } else {
            internal::drawBarItem(*context, *slot.item, slot.rect, *tint);
        }
        if (slot.rect.midX() < b.midX()) {
            leftEdge = std::max(leftEdge, slot.rect.maxX());
        } else {
            rightEdge = std::min(rightEdge, slot.rect.minX());
        }
    }
    for (const auto& s : subviews()) {
        // Custom views take room too.
        if (s->frame().midX() < b.midX())
            leftEdge = std::max(leftEdge, s->frame().maxX());
        else if (!(topItem() && s == topItem()->titleView()))
            rightEdge = std::min(rightEdge, s->frame().minX());
    }
    auto top = topItem();
    // A title view is a subview with its own drawing, so no title text is put under it.
    if (!top || top->titleView()) return;
    const TextAttributes attributes = titleTextAttributes();
    const FontPtr font = attributes.font ? attributes.font : Font::boldSystemFontOfSize(17);
    const ColorPtr colour = attributes.foregroundColor ? attributes.foregroundColor : Color::blackColor();
    // Centred on the bar, as far as the items on either side leave room.
    const double half = std::max(0.0, std::min(b.midX() - leftEdge, rightEdge - b.midX()) - 4);
    // The box reaches equally far to both sides, so the tighter side decides. With a middle of 160
    // and edges at 56 and 260, half is min(104, 100) - 4 = 96, and the title gets 64 to 256. With
    // no room left, the width is 0.
    internal::drawTextLine(*context, displayedTitle(), *font, *colour, Rect(b.midX() - half, 0, 2 * half, b.height()),
                           TextAlignment::Center);
}

// Remembers the slot under the first touch, and clears any earlier press first, so a touch outside
// every slot leaves nothing pressed.
void NavigationBar::touchesBegan(const TouchSet& touches, const Event*) {
    pressed_.reset();
    if (touches.empty()) return;
    const Point p = touches.front()->locationInView(this);
    for (const ItemSlot& slot : itemSlots())
        if (slot.rect.containsPoint(p)) pressed_ = slot;
}

void NavigationBar::touchesEnded(const TouchSet& touches, const Event*) {
    // Taken out of the member before any action runs, since the action may change the items or
    // start another press. The local copy also keeps the pressed item alive during its tap.
    const std::optional<ItemSlot> pressed = std::move(pressed_);
    pressed_.reset();
    // The finger must lift inside the rectangle recorded when it went down; sliding off the item
    // before lifting gives up the tap.
    if (!pressed || touches.empty() || !pressed->rect.containsPoint(touches.front()->locationInView(this))) return;
    if (pressed->item) {
        pressed->item->tap();
    } else {
        tapBackButton();
    }
}

}  // namespace pf
