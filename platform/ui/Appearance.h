#pragma once

#include <deque>
#include <functional>
#include <typeindex>

#include "platform/foundation/Object.h"

namespace pf {

class View;

namespace internal {
/// Whether a superview of `view`, or a controller owning one, satisfies `isContainer`.
bool isContainedIn(const View& view, const std::function<bool(const Object&)>& isContainer);
}  // namespace internal

/// An appearance proxy: default values of a class's look, for every
/// instance or only for those inside a container class. A value set on an
/// instance wins over the proxy's; a proxy rule for a container wins over the
/// global one. `Props` is a struct of empty-able members (pointers, optionals).
template <class Props>
class Appearance {
public:
    Props& global() { return global_; }
    /// The rule for instances inside a `Container` (a view or view controller class).
    template <class Container>
    Props& whenContainedIn() {
        for (auto& r : rules_)
            if (r.type == typeid(Container)) return r.props;
        rules_.push_back({typeid(Container),
                          [](const Object& o) { return dynamic_cast<const Container*>(&o) != nullptr; }, Props{}});
        return rules_.back().props;
    }

    /// The first value set for `member`: by a rule whose container holds the
    /// view, else globally; empty when neither sets it.
    template <class T>
    T resolve(const View* view, T Props::*member) const {
        if (view)
            for (auto& r : rules_)
                if (r.props.*member && internal::isContainedIn(*view, r.isContainer)) return r.props.*member;
        return global_.*member;
    }

    void reset() {
        global_ = Props{};
        rules_.clear();
    }

private:
    struct Rule {
        std::type_index type;
        std::function<bool(const Object&)> isContainer;
        Props props;
    };
    Props global_;
    std::deque<Rule> rules_;
};

}  // namespace pf
