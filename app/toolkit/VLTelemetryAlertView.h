#pragma once

#include <memory>
#include <string>

#include "app/toolkit/VLCustomViewAlertView.h"

class VLAttributedLabel;

/// The usage-data consent alert: an own-window alert whose body is a
/// rich-text label with a title, a message and a link to the privacy
/// statement; its buttons are stacked.
class VLTelemetryAlertView : public VLCustomViewAlertView, public pf::TextFieldDelegate {
public:
    /// `initWithTitle:message:delegate:cancelButtonTitle:okButtonTitle:labelTitle:labelMessage:labelLinkText:`.
    static std::shared_ptr<VLTelemetryAlertView> create(const std::string& title, const std::string& message,
                                                        const std::shared_ptr<VLAlertViewDelegate>& delegate,
                                                        const std::string& cancelButtonTitle,
                                                        const std::string& okButtonTitle, const std::string& labelTitle,
                                                        const std::string& labelMessage,
                                                        const std::string& labelLinkText);

    /// Lays out as the base alert, without its check-box row and with a message that does not scroll.
    void layoutSubviews() override;
    /// The link: the privacy statement of the app's brand.
    void openURL();
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;

    const std::shared_ptr<VLAttributedLabel>& textLabel() const { return textLabel_; }
    void setTextLabel(std::shared_ptr<VLAttributedLabel> label) { textLabel_ = std::move(label); }

private:
    std::shared_ptr<VLAttributedLabel> textLabel_;
};
