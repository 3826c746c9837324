#include "app/toolkit/VLTemplateDetailView.h"

#include "app/toolkit/UINavigationBar_Additions.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

namespace {
constexpr double kNavigationBarHeight = 44;
// The theme of detail views' bars.
constexpr long kDetailViewBarTheme = 100;
}  // namespace

std::shared_ptr<VLTemplateDetailView> VLTemplateDetailView::initWithFrame(const pf::Rect& frame) {
    auto view = std::make_shared<VLTemplateDetailView>(frame);
    view->build();
    return view;
}

void VLTemplateDetailView::build() {
    navBar_ = pf::NavigationBar::create();
    rootNavItem_ = std::make_shared<pf::NavigationItem>();
    navBar_->setItems({rootNavItem_});
    switchToNavigationBarThemeForBar(kDetailViewBarTheme, *navBar_);
    addSubview(navBar_);
}

void VLTemplateDetailView::restoreRootItem() {
    if (navBar_) navBar_->setItems({rootNavItem_});
}

void VLTemplateDetailView::layoutSubviews() {
    pf::View::layoutSubviews();
    if (navBar_) navBar_->setFrame(pf::Rect(0, 0, bounds().width(), kNavigationBarHeight));
}
