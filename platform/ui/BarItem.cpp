/*
 * Keeps title attributes per exact control state; setting a state again replaces them, and an
 * unset state reads as empty.
 */
#include "platform/ui/BarItem.h"

namespace pf {

void BarItem::setTitleTextAttributes(TextAttributes attributes, unsigned long state) {
    attributes_[state] = std::move(attributes);
}

TextAttributes BarItem::titleTextAttributesForState(unsigned long state) const {
    auto it = attributes_.find(state);
    return it == attributes_.end() ? TextAttributes{} : it->second;
}

}  // namespace pf
