#include "platform/ui/TabBar.h"

namespace pf {

TabBar::TabBar() : View(Rect(0, 0, 320, kHeight)) {}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    items_ = std::move(items);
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

}  // namespace pf
