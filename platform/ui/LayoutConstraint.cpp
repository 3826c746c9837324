#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

namespace pf {

LayoutConstraint::LayoutConstraint(double constant, const std::shared_ptr<View>& view)
    : constant_(constant), view_(view) {}

void LayoutConstraint::setConstant(double constant) {
    if (constant == constant_) return;
    constant_ = constant;
    if (auto v = view_.lock()) v->setNeedsLayout();
}

}  // namespace pf
