#include "app/toolkit/VLToastNotificationView.h"

#include <algorithm>

#include "platform/foundation/Timer.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"

namespace {

// The card's look; the interface file's own choice.
constexpr double kToastSideMargin = 10;
constexpr double kToastPadding = 15;
constexpr double kToastTitleToMessage = 5;
constexpr double kToastDefaultBottomOffset = 20;
constexpr double kToastImageSide = 40;

std::vector<pf::ObjectPtr> buildToastNotificationView(const pf::ObjectPtr&) {
    auto toast = std::make_shared<VLToastNotificationView>(pf::Rect(0, 0, 320, 120));
    toast->setBackgroundColor(pf::Color::clearColor());
    auto card = pf::View::create(pf::Rect(kToastSideMargin, 0, 320 - 2 * kToastSideMargin, 80));
    card->setBackgroundColor(pf::Color::colorWithWhite(0.15, 0.9));
    card->layer()->setCornerRadius(8);
    auto title = pf::Label::create();
    title->setFont(pf::Font::boldSystemFontOfSize(15));
    title->setTextColor(pf::Color::whiteColor());
    auto message = pf::Label::create();
    message->setFont(pf::Font::systemFontOfSize(13));
    message->setTextColor(pf::Color::whiteColor());
    message->setNumberOfLines(0);
    auto image = pf::ImageView::create();
    image->setFrame(pf::Rect(kToastPadding, 0, kToastImageSide, kToastImageSide));
    image->setHidden(true);
    card->addSubview(title);
    card->addSubview(message);
    card->addSubview(image);
    toast->addSubview(card);
    VLToastNotificationView::Outlets outlets;
    outlets.cardView = card;
    outlets.toastTitleLabel = title;
    outlets.toastMessageLabel = message;
    outlets.toastImageView = image;
    outlets.bottomOffsetConstraint = pf::LayoutConstraint::create(kToastDefaultBottomOffset, toast);
    outlets.messageHeightConstraint = pf::LayoutConstraint::create(0, toast);
    outlets.messageBottomConstraint =
        pf::LayoutConstraint::create(VLToastNotificationView::kMessageBottomSpacing, toast);
    toast->connectOutlets(std::move(outlets));
    return {toast};
}

}  // namespace

VLToastNotificationView::~VLToastNotificationView() {
    if (dismissTimer_) dismissTimer_->invalidate();
}

std::shared_ptr<VLToastNotificationView> VLToastNotificationView::loadFromNib(const pf::ObjectPtr& owner) {
    if (!pf::Nib::exists(kNibName)) pf::Nib::registerNib(kNibName, pf::Size{320, 120}, buildToastNotificationView);
    auto objects = pf::Nib::loadNibNamed(kNibName, owner);
    if (objects.empty()) return nullptr;
    return std::dynamic_pointer_cast<VLToastNotificationView>(objects.front());
}

void VLToastNotificationView::awakeFromNib() {
    pf::View::awakeFromNib();
    dissmissInterval_ = kDefaultDismissInterval;
    if (outlets_.bottomOffsetConstraint) bottomOffset_ = outlets_.bottomOffsetConstraint->constant();
}

void VLToastNotificationView::setToastTitle(const std::string& title) {
    toastTitle_ = title;
    if (auto label = toastTitleLabel()) {
        label->setText(title);
        label->sizeToFit();
    }
    setNeedsLayout();
}

void VLToastNotificationView::setToastMessage(const std::string& message) {
    toastMessage_ = message;
    if (auto label = toastMessageLabel()) {
        label->setText(message);
        const double width = std::max(0.0, bounds().width() - 2 * (kToastSideMargin + kToastPadding));
        const pf::Size fitted = label->sizeThatFits(pf::Size{width, 0});
        label->setBounds(pf::Rect(0, 0, fitted.width, fitted.height));
        if (auto height = messageHeightConstraint()) height->setConstant(fitted.height);
    }
    setNeedsLayout();
}

void VLToastNotificationView::setToastImage(const std::shared_ptr<pf::Image>& image) {
    toastImage_ = image;
    auto view = toastImageView();
    if (view) {
        view->setImage(image);
        view->setHidden(!image);
    }
    if (auto spacing = messageBottomConstraint()) {
        const double imageHeight = view ? view->bounds().height() : 0;
        spacing->setConstant(image ? imageHeight + kImageTopSpacing + kMessageBottomSpacing : kMessageBottomSpacing);
    }
    setNeedsLayout();
}

void VLToastNotificationView::setBottomOffset(double offset) {
    bottomOffset_ = offset;
    if (auto constraint = bottomOffsetConstraint()) constraint->setConstant(offset);
}

void VLToastNotificationView::didMoveToSuperview() {
    pf::View::didMoveToSuperview();
    if (dismissTimer_) return;
    std::weak_ptr<VLToastNotificationView> weak = self<VLToastNotificationView>();
    dismissTimer_ = pf::Timer::scheduledTimer(dissmissInterval_, false, [weak](pf::Timer&) {
        if (auto toast = weak.lock()) toast->removeFromSuperview(nullptr);
    });
}

void VLToastNotificationView::removeFromSuperview(const pf::ObjectPtr&) {
    pf::View::removeFromSuperview();
}

bool VLToastNotificationView::pointInside(pf::Point, const pf::Event*) const {
    return false;
}

void VLToastNotificationView::layoutSubviews() {
    pf::View::layoutSubviews();
    auto card = cardView();
    if (!card) return;
    const double cardWidth = std::max(0.0, bounds().width() - 2 * kToastSideMargin);
    const double innerWidth = std::max(0.0, cardWidth - 2 * kToastPadding);
    double y = kToastPadding;
    if (auto title = toastTitleLabel()) {
        title->setFrame(pf::Rect(kToastPadding, y, innerWidth, title->bounds().height()));
        y += title->bounds().height() + kToastTitleToMessage;
    }
    double messageBottom = y;
    if (auto message = toastMessageLabel()) {
        const double height = messageHeightConstraint() ? messageHeightConstraint()->constant() : 0;
        message->setFrame(pf::Rect(kToastPadding, y, innerWidth, height));
        messageBottom = y + height;
    }
    if (auto image = toastImageView())
        image->setFrame(pf::Rect(kToastPadding, messageBottom + kImageTopSpacing, image->bounds().width(),
                                 image->bounds().height()));
    const double spacing = messageBottomConstraint() ? messageBottomConstraint()->constant() : kMessageBottomSpacing;
    const double cardHeight = messageBottom + spacing;
    const double offset = bottomOffsetConstraint() ? bottomOffsetConstraint()->constant() : bottomOffset_;
    card->setFrame(pf::Rect(kToastSideMargin, bounds().height() - offset - cardHeight, cardWidth, cardHeight));
}
