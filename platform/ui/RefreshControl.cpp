/*
 * Keeps the refreshing state of a pull-to-refresh control and its strip above the content.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/ui/ScrollView.h"

namespace pf {

RefreshControl::RefreshControl() : Control(Rect(0, -kHeight, 320, kHeight)) {
    setAutoresizingMask(kAutoresizingFlexibleWidth);
}

void RefreshControl::beginRefreshing() {
    refreshing_ = true;
}

void RefreshControl::endRefreshing() {
    refreshing_ = false;
}

void RefreshControl::userDidPull() {
    if (refreshing_ || !isEnabled()) return;
    // Set before the actions go out, so a handler that calls endRefreshing at once leaves the
    // control idle.
    refreshing_ = true;
    sendActionsForControlEvents(kControlEventValueChanged);
}

void RefreshControl::placeInScrollView() {
    auto s = superview();
    if (!s) return;
    // Runs from y -60 to 0, just above the content's origin.
    setFrame(Rect(0, -kHeight, s->bounds().width(), kHeight));
}

std::string RefreshControl::screenText() const {
    if (!refreshing_) return {};
    return title_.empty() ? "(refreshing)" : "(refreshing) " + title_;
}

}  // namespace pf
