#pragma once

// The "VLAdvancedSearch" storyboard: the search screens' navigation
// controller (the initial scene), the search screen, the embedded results
// summary and the details of one kind, with the segues between them.

#include <memory>

namespace pf {
class Storyboard;
}

inline constexpr char kVLAdvSearchNavigationSceneIdentifier[] = "VLAdvSearchNavigationController";
inline constexpr char kVLAdvSearchResultsSceneIdentifier[] = "VLAdvSearchResultsVC";
inline constexpr char kVLAdvSearchDetailsSceneIdentifier[] = "VLAdvSearchResultsDetails";

std::shared_ptr<pf::Storyboard> VLAdvancedSearchStoryboard();
