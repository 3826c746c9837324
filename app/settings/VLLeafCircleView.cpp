#include "app/settings/VLLeafCircleView.h"

#include <algorithm>

#include "platform/ui/Image.h"

namespace {

constexpr double kLeafCircleGrey = 45.0 / 255.0;

}  // namespace

VLLeafCircleView::VLLeafCircleView(const pf::Rect& frame, pf::Size leafSize) : pf::View(frame), leafSize_(leafSize) {
    setBackgroundColor(pf::Color::colorWithRed(kLeafCircleGrey, kLeafCircleGrey, kLeafCircleGrey, 1));
    layer()->setCornerRadius(frame.size.height / 2);
    leaf_ = pf::ImageView::create(pf::Image::imageNamed(kLeafImageName));
    addSubview(leaf_);
    layoutSubviews();
}

void VLLeafCircleView::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    layer()->setCornerRadius(frame.size.height / 2);
}

void VLLeafCircleView::layoutSubviews() {
    pf::View::layoutSubviews();
    const pf::Size own = leaf_->image() ? leaf_->image()->size() : leafSize_;
    const pf::Size shown{std::min(own.width, leafSize_.width), std::min(own.height, leafSize_.height)};
    const pf::Rect badge = bounds();
    leaf_->setFrame(
        {(badge.size.width - shown.width) / 2, (badge.size.height - shown.height) / 2, shown.width, shown.height});
}
