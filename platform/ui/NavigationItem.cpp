/*
 * The single-item setters replace the whole list on their side, and a null item just leaves that
 * side empty.
 */
#include "platform/ui/NavigationItem.h"

namespace pf {

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item, bool) {
    left_.clear();
    if (item) left_.push_back(std::move(item));
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item, bool) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
}

}  // namespace pf
