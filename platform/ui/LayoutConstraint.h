#pragma once

#include <memory>

#include "platform/foundation/Object.h"

namespace pf {

class View;

/// A layout constraint as a layout resource makes it: a distance in points
/// that the view owning it reads when it lays out its subviews. Changing the
/// constant asks that view for a new layout pass.
class LayoutConstraint : public Object {
public:
    explicit LayoutConstraint(double constant = 0, std::weak_ptr<View> owner = {})
        : constant_(constant), owner_(std::move(owner)) {}
    static std::shared_ptr<LayoutConstraint> create(double constant, const std::shared_ptr<View>& owner = nullptr) {
        return std::make_shared<LayoutConstraint>(constant, owner);
    }

    double constant() const { return constant_; }
    void setConstant(double constant);
    std::shared_ptr<View> owner() const { return owner_.lock(); }

private:
    double constant_;
    std::weak_ptr<View> owner_;
};
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

}  // namespace pf
