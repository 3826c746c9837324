#pragma once

// A view topped by a themed navigation bar with one root item.

#include <memory>

#include "platform/ui/View.h"

namespace pf {
class NavigationBar;
class NavigationItem;
}  // namespace pf

class VLTemplateDetailView : public pf::View {
public:
    using pf::View::View;
    static std::shared_ptr<VLTemplateDetailView> initWithFrame(const pf::Rect& frame);
    const std::shared_ptr<pf::NavigationBar>& navBar() const { return navBar_; }
    const std::shared_ptr<pf::NavigationItem>& rootNavItem() const { return rootNavItem_; }
    /// The root item becomes the bar's only item again.
    void restoreRootItem();
    void layoutSubviews() override;

private:
    void build();
    std::shared_ptr<pf::NavigationBar> navBar_;
    std::shared_ptr<pf::NavigationItem> rootNavItem_;
};
