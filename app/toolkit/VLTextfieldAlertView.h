#pragma once

#include <memory>
#include <string>

#include "app/foundation/VLAlertView.h"
#include "platform/ui/TextField.h"

/// An alert with one plain text field (naming and renaming playlists and
/// slideshows): the cancel button (index 0) and an ok button (index 1); the
/// return key confirms like the ok button.
class VLTextfieldAlertView : public VLAlertView, public pf::TextFieldDelegate {
public:
    /// `initWithTitle:message:delegate:cancelButtonTitle:okButtonTitle:`.
    static std::shared_ptr<VLTextfieldAlertView> create(std::string title, std::string message,
                                                        const std::shared_ptr<pf::AlertViewDelegate>& delegate,
                                                        std::string cancelButtonTitle, std::string okButtonTitle);
    ~VLTextfieldAlertView() override;

    /// Gives the keyboard to the field, then shows as an alert view does.
    void show();
    void presentAlert() override { show(); }
    /// The field's current text.
    std::string enteredText() const;
    /// Return: button 1 is reported to the delegate, then the alert goes with it.
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;

    const std::shared_ptr<pf::TextField>& textField() const { return textField_; }
    void setTextField(std::shared_ptr<pf::TextField> field) { textField_ = std::move(field); }

    VLTextfieldAlertView(std::string title, std::string message, const std::shared_ptr<pf::AlertViewDelegate>& delegate,
                         std::string cancelButtonTitle, std::string okButtonTitle);

private:
    std::shared_ptr<pf::TextField> textField_;
};
