#include "app/settings/VLLabelAndSwitchTableViewCell.h"

#include <cmath>

#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"

VLLabelAndSwitchTableViewCell::VLLabelAndSwitchTableViewCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    const bool up = VLSettingsServiceUp();
    setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    const pf::Rect cell = bounds();

    mySwitch_ = pf::Switch::create();
    mySwitch_->setEnabled(up);
    mySwitch_->setAutoresizingMask(pf::kAutoresizingFlexibleLeftMargin | pf::kAutoresizingFlexibleTopMargin |
                                   pf::kAutoresizingFlexibleBottomMargin);
    mySwitch_->setOnTintColor(highlightColor());
    mySwitch_->setOn(false, false);
    mySwitch_->sizeToFit();
    const pf::Size switchSize = mySwitch_->frame().size;

    const double labelWidth = cell.size.width - kLabelLeft - (switchSize.width + kSwitchGap);
    myLabel_ = pf::Label::create({kLabelLeft, cell.origin.y, labelWidth, cell.size.height});
    myLabel_->setTextAlignment(pf::TextAlignment::Left);
    myLabel_->setLineBreakMode(pf::LineBreakMode::TruncatingTail);
    myLabel_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    myLabel_->setNumberOfLines(0);
    myLabel_->setMinimumScaleFactor(kMinimumScaleFactor);
    myLabel_->setFont(defaultCellTextFont());
    myLabel_->setAdjustsFontSizeToFitWidth(true);
    myLabel_->setBackgroundColor(pf::Color::clearColor());
    myLabel_->setTextColor(up ? defaultCellTextColor() : disabledTextColor());
    contentView()->addSubview(myLabel_);

    mySwitch_->setFrame({labelWidth + kSwitchGap, std::floor((cell.size.height - switchSize.height) / 2),
                         switchSize.width, switchSize.height});
    contentView()->addSubview(mySwitch_);

    setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    setAccessoryType(pf::TableViewCellAccessoryType::None);
}
