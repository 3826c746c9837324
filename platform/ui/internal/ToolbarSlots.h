#pragma once

// Where a toolbar draws its plain items, for the toolbar's own touches and
// for the screen console, which touches an item where it is drawn. Not part
// of the platform's interface.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Geometry.h"

namespace pf {
class Toolbar;
}

namespace pf::internal {

/// The plain items with their slots, left to right, in the bar's coordinates.
std::vector<std::pair<BarButtonItemPtr, Rect>> toolbarItemSlots(const Toolbar& toolbar);
/// The slot of the first plain item whose title holds `text`.
std::optional<Rect> toolbarPlainItemRect(const Toolbar& toolbar, std::string_view text);

}  // namespace pf::internal
