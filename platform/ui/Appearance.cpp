/*
 * Walks outward from a view, testing each superview, then its owning controller and that
 * controller's parents; the starting view itself is not tested.
 */
#include "platform/ui/Appearance.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace pf::internal {

bool isContainedIn(const View& view, const std::function<bool(const Object&)>& isContainer) {
    for (auto v = view.superview(); v; v = v->superview()) {
        if (isContainer(*v)) return true;
        for (auto c = v->owningViewController(); c; c = c->parentViewController())
            if (isContainer(*c)) return true;
    }
    return false;
}

}  // namespace pf::internal
