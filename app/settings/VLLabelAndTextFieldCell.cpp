#include "app/settings/VLLabelAndTextFieldCell.h"

#include "app/connection/VLVorrelConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"

VLLabelAndTextFieldCell::VLLabelAndTextFieldCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    label_ = pf::Label::create(pf::Rect{});
    label_->setFont(defaultCellTextFont());
    label_->setTextColor(defaultCellTextColor());
    label_->setBackgroundColor(pf::Color::clearColor());
    contentView()->addSubview(label_);

    textField_ = pf::TextField::create(pf::Rect{});
    textField_->setTextColor(defaultCellTextColor());
    textField_->setFont(defaultCellDetailFont());
    textField_->setClearsOnBeginEditing(false);
    textField_->setAutocorrectionType(pf::TextAutocorrectionType::No);
    textField_->setAutocapitalizationType(pf::TextAutocapitalizationType::None);
    textField_->setKeyboardType(pf::KeyboardType::Default);
    textField_->setReturnKeyType(pf::ReturnKeyType::Done);
    textField_->setBackgroundColor(pf::Color::clearColor());
    textField_->setTextAlignment(pf::TextAlignment::Right);
    textField_->setContentVerticalAlignment(pf::ControlContentVerticalAlignment::Center);
    contentView()->addSubview(textField_);

    setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    setEditingAccessoryType(pf::TableViewCellAccessoryType::None);
}

std::shared_ptr<VLLabelAndTextFieldCell> VLLabelAndTextFieldCell::initWithStyle(pf::TableViewCellStyle style,
                                                                                const std::string& reuseIdentifier) {
    auto cell = std::make_shared<VLLabelAndTextFieldCell>(style, reuseIdentifier);
    cell->textField_->setDelegate(std::static_pointer_cast<pf::TextFieldDelegate>(cell));
    return cell;
}

void VLLabelAndTextFieldCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    const double a = (b.size.width - 2 * kInset) / 3;
    const double height = b.size.height - 2 * kInset;
    label_->setFrame(pf::Rect{b.origin.x + kInset, b.origin.y + kInset, a, height});
    textField_->setFrame(pf::Rect{b.origin.x + kInset + a, b.origin.y + kInset, b.size.width - 2 * kInset - a, height});
}

bool VLLabelAndTextFieldCell::isAcceptableBaseURL(const std::string& text) {
    const pf::URLPtr url = pf::URL::URLWithString(text);
    if (!url) return false;
    const auto scheme = url->scheme();
    const auto host = url->host();
    return scheme && *scheme == "https" && host && !host->empty();
}

bool VLLabelAndTextFieldCell::textFieldShouldReturn(const std::shared_ptr<pf::TextField>& field) {
    if (isVorrelURLCell_ && field && isAcceptableBaseURL(field->text())) {
        auto defaults = pf::UserDefaults::standardUserDefaults();
        defaults->setObject(pf::Value(field->text()), kUserDefaultsTalmetDevelopmentBaseURL);
        defaults->synchronize();
        VLVorrelConnectionManager::sharedInstance()->setVorrelDefaultURL(field->text());
    }
    if (field) field->resignFirstResponder();
    return false;
}
