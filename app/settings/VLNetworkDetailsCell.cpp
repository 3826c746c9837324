#include "app/settings/VLNetworkDetailsCell.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLNetworkReplies.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"

namespace {

constexpr double kDetailsCellInset = 15;
constexpr double kDetailsCellBoxSize = 30;
constexpr double kDetailsCellTitleHeight = 44;

}  // namespace

VLNetworkDetailsCell::VLNetworkDetailsCell(std::string reuseIdentifier)
    : pf::TableViewCell(pf::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(pf::TableViewCellSelectionStyle::None);
}

void VLNetworkDetailsCell::storeChange(const pf::Value& value) {
    if (changes_) (*changes_)[tag()] = value;
}

VLNetworkDetailsButtonCell::VLNetworkDetailsButtonCell(std::string reuseIdentifier)
    : VLNetworkDetailsCell(std::move(reuseIdentifier)) {
    button_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button_->layer()->setCornerRadius(kCornerRadius);
    button_->setBackgroundColor(halvornBlueColor());
    button_->setTitleColor(pf::Color::whiteColor());
    button_->addTarget([this] { didPressButton(); }, pf::kControlEventTouchUpInside);
    contentView()->addSubview(button_);
}

void VLNetworkDetailsButtonCell::didPressButton() {
    if (auto d = buttonDelegate()) d->didPressCellButton(button_);
}

void VLNetworkDetailsButtonCell::layoutSubviews() {
    VLNetworkDetailsCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    button_->setFrame(pf::Rect{kDetailsCellInset, 4, b.size.width - 2 * kDetailsCellInset, b.size.height - 8});
}

VLNetworkDetailsDefaultCheckboxCell::VLNetworkDetailsDefaultCheckboxCell(std::string reuseIdentifier)
    : VLNetworkDetailsCell(std::move(reuseIdentifier)) {
    checkBox_ = VLCheckBox::create();
    titleLabel_ = pf::Label::create();
    titleLabel_->setFont(defaultCellTextFont());
    titleLabel_->setNumberOfLines(0);
    checkBox_->addTarget([this] { infoChanged(); }, pf::kControlEventTouchUpInside);
    contentView()->addSubview(checkBox_);
    contentView()->addSubview(titleLabel_);
}

void VLNetworkDetailsDefaultCheckboxCell::infoChanged() {
    storeChange(pf::Value(checkBox_->checked()));
    if (auto d = changeDelegate()) d->didOccurChangesInCell(*this);
}

void VLNetworkDetailsDefaultCheckboxCell::layoutSubviews() {
    VLNetworkDetailsCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    checkBox_->setFrame(pf::Rect{kDetailsCellInset, (kDetailsCellTitleHeight - kDetailsCellBoxSize) / 2,
                                 kDetailsCellBoxSize, kDetailsCellBoxSize});
    const double x = 2 * kDetailsCellInset + kDetailsCellBoxSize;
    titleLabel_->setFrame(pf::Rect{x, 0, b.size.width - x - kDetailsCellInset, kDetailsCellTitleHeight});
}

VLNetworkDetailsDetailedCheckboxCell::VLNetworkDetailsDetailedCheckboxCell(std::string reuseIdentifier)
    : VLNetworkDetailsDefaultCheckboxCell(std::move(reuseIdentifier)) {
    descriptionLabel_ = pf::Label::create();
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setTextColor(grayColorText());
    contentView()->addSubview(descriptionLabel_);
}

void VLNetworkDetailsDetailedCheckboxCell::layoutSubviews() {
    VLNetworkDetailsDefaultCheckboxCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    const double x = 2 * kDetailsCellInset + kDetailsCellBoxSize;
    descriptionLabel_->setFrame(pf::Rect{x, kDetailsCellTitleHeight, b.size.width - x - kDetailsCellInset,
                                         b.size.height - kDetailsCellTitleHeight - kDetailsCellInset});
}

VLNetworkDetailsFieldCell::VLNetworkDetailsFieldCell(std::string reuseIdentifier)
    : VLNetworkDetailsCell(std::move(reuseIdentifier)) {
    field_ = pf::TextField::create();
    field_->setTextColor(halvornBlueColor());
    field_->setFont(defaultCellTextFont());
    contentView()->addSubview(field_);
}

void VLNetworkDetailsFieldCell::attachFieldDelegate() {
    field_->setDelegate(std::dynamic_pointer_cast<pf::TextFieldDelegate>(shared_from_this()));
}

bool VLNetworkDetailsFieldCell::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField,
                                                              pf::Range range, const std::string& replacementString) {
    const std::string prospective = VLNetworkProspectiveText(textField->text(), range, replacementString);
    storeChange(pf::Value(prospective));
    if (auto d = changeDelegate()) d->textFieldChangedTextTo(prospective, *this);
    return true;
}

void VLNetworkDetailsFieldCell::textFieldDidEndEditing(const std::shared_ptr<pf::TextField>& textField) {
    storeChange(pf::Value(textField->text()));
    if (auto d = changeDelegate()) d->didOccurChangesInCell(*this);
}

bool VLNetworkDetailsFieldCell::textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) {
    textField->resignFirstResponder();
    return true;
}

void VLNetworkDetailsFieldCell::layoutSubviews() {
    VLNetworkDetailsCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    field_->setFrame(pf::Rect{kDetailsCellInset, 0, b.size.width - 2 * kDetailsCellInset, b.size.height});
}

VLNetworkDetailsTextFieldCell::VLNetworkDetailsTextFieldCell(std::string reuseIdentifier)
    : VLNetworkDetailsFieldCell(std::move(reuseIdentifier)) {}

VLNetworkDetailsPasswordCell::VLNetworkDetailsPasswordCell(std::string reuseIdentifier)
    : VLNetworkDetailsFieldCell(std::move(reuseIdentifier)) {
    passwordTextField()->setPlaceholder(VLLocalizedString(kPlaceholder));
    passwordTextField()->setSecureTextEntry(true);
}
