#include "app/toolkit/VLTextfieldAlertView.h"

#include <utility>
#include <vector>

VLTextfieldAlertView::VLTextfieldAlertView(std::string title, std::string message,
                                           const std::shared_ptr<pf::AlertViewDelegate>& delegate,
                                           std::string cancelButtonTitle, std::string okButtonTitle)
    : VLAlertView(std::move(title), std::move(message), delegate, std::move(cancelButtonTitle),
                  std::vector<std::string>{std::move(okButtonTitle)}) {}

std::shared_ptr<VLTextfieldAlertView> VLTextfieldAlertView::create(
    std::string title, std::string message, const std::shared_ptr<pf::AlertViewDelegate>& delegate,
    std::string cancelButtonTitle, std::string okButtonTitle) {
    auto alert = std::make_shared<VLTextfieldAlertView>(std::move(title), std::move(message), delegate,
                                                        std::move(cancelButtonTitle), std::move(okButtonTitle));
    alert->completeCreation({});
    alert->setAlertViewStyle(pf::AlertViewStyle::PlainTextInput);
    alert->textField_ = alert->textFieldAtIndex(0);
    if (alert->textField_) alert->textField_->setDelegate(alert);
    return alert;
}

VLTextfieldAlertView::~VLTextfieldAlertView() {
    textField_.reset();
}

void VLTextfieldAlertView::show() {
    if (textField_) textField_->becomeFirstResponder();
    VLAlertView::show();
}

std::string VLTextfieldAlertView::enteredText() const {
    return textField_ ? textField_->text() : std::string();
}

bool VLTextfieldAlertView::textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) {
    (void)textField;
    auto keep = self<VLTextfieldAlertView>();
    clickedButtonAtIndex(keep, 1);
    dismissWithClickedButtonIndex(1, true);
    return true;
}
