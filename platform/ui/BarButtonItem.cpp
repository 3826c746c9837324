/*
 * Builds a bar button item from a title, an image, a system item or a custom view, then works out
 * what a bar shows for it and whether a tap runs its action. Tint and title attributes come from
 * the item first and from the shared appearance proxy second, read at each call, so a later change
 * to the proxy reaches items that set nothing themselves.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace pf {

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : style_(style), action_(std::move(action)) {
    setTitle(std::move(title));
}

BarButtonItem::BarButtonItem(ImagePtr image, BarButtonItemStyle style, Action action)
    : style_(style), action_(std::move(action)) {
    setImage(std::move(image));
}

// The style follows from the item: Done gives Done, every other one Bordered, the two spaces
// included.
BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : style_(systemItem == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered),
      systemItem_(systemItem),
      action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style, Action action) {
    return std::make_shared<BarButtonItem>(std::move(title), style, std::move(action));
}
std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, BarButtonItemStyle style, Action action) {
    return std::make_shared<BarButtonItem>(std::move(image), style, std::move(action));
}
std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item, Action action) {
    return std::make_shared<BarButtonItem>(item, std::move(action));
}
std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    return std::make_shared<BarButtonItem>(std::move(view));
}

Appearance<BarButtonItemAppearanceProps>& BarButtonItem::appearance() {
    static Appearance<BarButtonItemAppearanceProps> proxy;
    return proxy;
}

ColorPtr BarButtonItem::tintColor() const {
    return tintColor_ ? tintColor_ : appearance().global().tintColor;
}

TextAttributes BarButtonItem::effectiveTitleTextAttributes(unsigned long state) const {
    // Attributes that hold only a shadow offset test as empty, so the proxy's are used instead.
    // Both look-ups match the state exactly: attributes set for 0 are not found for 1.
    if (auto own = titleTextAttributesForState(state)) return own;
    auto& proxy = appearance().global().titleTextAttributes;
    auto it = proxy.find(state);
    return it == proxy.end() ? TextAttributes{} : it->second;
}

std::string BarButtonItem::displayTitle() const {
    if (!title().empty()) return title();
    if (systemItem_) {
        // Indexed by the enum's value, so the order must follow it: FastForward is 20 and
        // words[20] is "Fast Forward". The two spaces keep empty entries at 5 and 6.
        static const char* const words[] = {"Done",   "Cancel",  "Edit",         "Save",   "Add",      "",
                                            "",       "Compose", "Reply",        "Action", "Organize", "Bookmarks",
                                            "Search", "Refresh", "Stop",         "Camera", "Trash",    "Play",
                                            "Pause",  "Rewind",  "Fast Forward", "Undo",   "Redo"};
        auto i = static_cast<std::size_t>(*systemItem_);
        if (i < sizeof words / sizeof *words) return words[i];
    }
    if (image() && !image()->name().empty()) return "image:" + image()->name();
    return {};
}

bool BarButtonItem::isSpace() const {
    return systemItem_ == BarButtonSystemItem::FlexibleSpace || systemItem_ == BarButtonSystemItem::FixedSpace;
}

bool BarButtonItem::tap() {
    if (!isEnabled() || isSpace() || customView_ || !action_) return false;
    // Runs a copy, so an action that calls setAction() or drops the item does not destroy the
    // function while it runs.
    auto action = action_;
    action();
    return true;
}

}  // namespace pf
