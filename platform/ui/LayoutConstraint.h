#pragma once

#include <memory>

#include "platform/foundation/Object.h"

namespace pf {

class View;

/// One number of a view's layout (a distance, a width, a height) that the
/// view's layout pass reads: its own layoutSubviews or its controller's
/// viewDidLayoutSubviews. Setting the constant asks that view for a new
/// layout, so a layoutIfNeeded inside an animation block animates the change.
class LayoutConstraint : public Object {
public:
    LayoutConstraint(double constant, const std::shared_ptr<View>& view);
    static std::shared_ptr<LayoutConstraint> create(double constant, const std::shared_ptr<View>& view) {
        return std::make_shared<LayoutConstraint>(constant, view);
    }

    double constant() const { return constant_; }
    void setConstant(double constant);
    /// The view whose layout reads it.
    std::shared_ptr<View> view() const { return view_.lock(); }

private:
    double constant_;
    std::weak_ptr<View> view_;
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

}  // namespace pf
