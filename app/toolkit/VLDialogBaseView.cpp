/*
 * Builds the empty shell of a dialog: a clear, touch-enabled view holding a bordered panel, which
 * in turn holds the toolbar. initWithFrame() constructs the view and then runs build(); both child
 * pointers are null until build() has run.
 */
#include "app/toolkit/VLDialogBaseView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"

namespace {
constexpr pf::Size kInnerViewSize{330, 230};
constexpr double kToolbarHeight = 44;
}  // namespace

std::shared_ptr<VLDialogBaseView> VLDialogBaseView::initWithFrame(const pf::Rect& frame) {
    auto view = std::make_shared<VLDialogBaseView>(frame);
    view->build();
    return view;
}

void VLDialogBaseView::build() {
    setBackgroundColor(pf::Color::clearColor());
    setUserInteractionEnabled(true);
    innerView_ = std::make_shared<pf::View>(pf::Rect(0, 0, kInnerViewSize.width, kInnerViewSize.height));
    innerView_->setCenter(center());
    innerView_->setBackgroundColor(pf::Color::colorWithRed(0.09, 0.12, 0.2, 1));
    // Clipping trims the square corners of the toolbar, added below as a child, to the panel's
    // rounded outline.
    innerView_->setClipsToBounds(true);
    innerView_->layer()->setCornerRadius(10);
    innerView_->layer()->setBorderWidth(1);
    innerView_->layer()->setBorderColor(pf::Color::colorWithRed(0.341, 0.341, 0.341, 1));
    addSubview(innerView_);
    // The width is read from the panel, 330 here, so the panel must exist and be sized first.
    toolBar_ = std::make_shared<pf::Toolbar>(pf::Rect(0, 0, innerView_->frame().width(), kToolbarHeight));
    toolBar_->setBarStyle(pf::BarStyle::Black);
    toolBar_->setTranslucent(true);
    innerView_->addSubview(toolBar_);
}
