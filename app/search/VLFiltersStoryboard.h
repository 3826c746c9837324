#pragma once

// The "VLFilters" storyboard: the category list (the root), the values list,
// the date-interval screen with its two month pickers, the hint bar, and the
// segues between them.

#include <memory>

namespace pf {
class Storyboard;
}

std::shared_ptr<pf::Storyboard> VLFiltersStoryboard();
