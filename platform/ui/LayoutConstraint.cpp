/*
 * Stores the new distance, then asks the owning view, if still alive, for layout.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

namespace pf {

void LayoutConstraint::setConstant(double constant) {
    constant_ = constant;
    if (auto view = owner()) view->setNeedsLayout();
}

}  // namespace pf
