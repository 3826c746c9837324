/*
 * Builds a reusable view's screen text from the attributes last set on it: a header in section 2
 * reads "header 2", and a view without attributes gives an empty string.
 */
#include "platform/ui/CollectionReusableView.h"

namespace pf {

CollectionReusableView::~CollectionReusableView() = default;

std::string CollectionReusableView::screenText() const {
    if (!attributes_) return {};
    const std::string& kind = attributes_->representedElementKind();
    std::string what = kind == kCollectionElementKindSectionHeader   ? "header"
                       : kind == kCollectionElementKindSectionFooter ? "footer"
                                                                     : kind;
    return what + " " + std::to_string(attributes_->indexPath().section);
}

}  // namespace pf
