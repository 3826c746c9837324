#include "app/toolkit/VLTelemetryAlertView.h"

#include "app/content/VLContentTypeTables.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/toolkit/VLCheckBox.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Layer.h"

namespace {
constexpr double kTelemetryAlertViewLabelX = 15, kLabelY = 20, kLabelWidth = 255, kLabelHeight = 245;
/// Truncates in the middle.
constexpr int kLabelOverflowLineBreakMode = 3;
/// Stacked buttons.
constexpr long kStackedButtons = 1;
}  // namespace

std::shared_ptr<VLTelemetryAlertView> VLTelemetryAlertView::create(
    const std::string& title, const std::string& message, const std::shared_ptr<VLAlertViewDelegate>& delegate,
    const std::string& cancelButtonTitle, const std::string& okButtonTitle, const std::string& labelTitle,
    const std::string& labelMessage, const std::string& labelLinkText) {
    auto alert = std::make_shared<VLTelemetryAlertView>();
    // As the base's initialiser with titles: title, padded message, delegate, cancel then ok.
    alert->setIsUsedForUnsupportedFiles(true);
    alert->setTitle(title);
    alert->setMessage(message + "\n\n\n\n\n");
    alert->setDelegate(delegate);
    alert->addButtonWithTitle(cancelButtonTitle);
    alert->setCancelButtonIndex(0);
    alert->addButtonWithTitle(okButtonTitle);

    auto label = VLAttributedLabel::create(pf::Rect(kTelemetryAlertViewLabelX, kLabelY, kLabelWidth, kLabelHeight));
    label->setBackgroundColor(pf::Color::clearColor());
    label->setTextColor(linkColor());
    label->setOverflowLineBreakMode(kLabelOverflowLineBreakMode);
    label->setHorizontalTextAlignment(0);
    label->setLineSpacing(0);
    label->setFont(defaultCaptionTextFont());
    label->setContentInsets(pf::EdgeInsets{6, 5, 0, 0});
    label->layer()->setCornerRadius(10);
    label->layer()->setMasksToBounds(true);
    label->layer()->setBorderWidth(0);

    auto titleElement = VLAttributedElement::textElementWithText(labelTitle + "\n\n");
    titleElement->font = defaultSubheadTextFont();
    auto messageElement = VLAttributedElement::textElementWithText(labelMessage + "\n\n");
    messageElement->font = defaultCaptionTextFont();
    auto link = VLAttributedElement::linkElementWithText(
        labelLinkText + "\n", alert, [](pf::Object& target, VLAttributedElement&) {
            if (auto* me = dynamic_cast<VLTelemetryAlertView*>(&target)) me->openURL();
        });
    label->setElements({titleElement, messageElement, link});
    alert->textLabel_ = label;
    alert->addSubview(label);
    alert->setButtonLayout(kStackedButtons);
    return alert;
}

void VLTelemetryAlertView::layoutSubviews() {
    VLCustomViewAlertView::layoutSubviews();
    checkBox()->setHidden(true);
    checkBoxLabel()->setHidden(true);
    messageTextView()->setScrollEnabled(false);
    messageTextView()->setShowsHorizontalScrollIndicator(false);
    messageTextView()->setShowsVerticalScrollIndicator(false);
    if (textLabel_) bringSubviewToFront(textLabel_);
}

void VLTelemetryAlertView::openURL() {
    if (applicationFlavour() != 0)
        showBremtPrivacyPolicy();
    else
        showHalvornPrivacyPolicy();
}

bool VLTelemetryAlertView::textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) {
    (void)textField;
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, 1);
    dismissWithClickedButtonIndex(1, true);
    return true;
}
