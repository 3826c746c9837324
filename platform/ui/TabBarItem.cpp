#include "platform/ui/TabBarItem.h"

namespace pf {

TabBarItem::TabBarItem(std::string title, ImagePtr image, long tag) {
    setTitle(std::move(title));
    setImage(std::move(image));
    setTag(tag);
}

}  // namespace pf
