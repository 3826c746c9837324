/*
 * Builds a settings row from its own title label, value label and spinner, all placed in the
 * content view, and positions them by hand on each layout pass. The service state is read once
 * while the row is made, so both labels get matching colours and a reused row keeps them.
 */
#include "app/settings/VLSettingsTableViewCell.h"

#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"

VLSettingsTableViewCell::VLSettingsTableViewCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    const bool up = VLSettingsServiceUp();

    settingsTextLabel_ = pf::Label::create();
    settingsTextLabel_->setTextAlignment(pf::TextAlignment::Left);
    settingsTextLabel_->setBackgroundColor(pf::Color::clearColor());
    settingsTextLabel_->setText("");
    settingsTextLabel_->setFont(defaultCellTextFont());
    settingsTextLabel_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    // Zero lifts the limit on the number of lines.
    settingsTextLabel_->setNumberOfLines(0);
    settingsTextLabel_->setTextColor(up ? defaultCellTextColor() : disabledTextColor());
    contentView()->addSubview(settingsTextLabel_);

    settingsDetailTextLabel_ = pf::Label::create();
    settingsDetailTextLabel_->setTextAlignment(pf::TextAlignment::Left);
    settingsDetailTextLabel_->setBackgroundColor(pf::Color::clearColor());
    settingsDetailTextLabel_->setFont(defaultCellDetailFont());
    settingsDetailTextLabel_->setText("");
    settingsDetailTextLabel_->setTextColor(up ? defaultCellDetailTextColor() : disabledTextColor());
    settingsDetailTextLabel_->setAdjustsFontSizeToFitWidth(true);
    settingsDetailTextLabel_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    settingsDetailTextLabel_->setNumberOfLines(0);
    contentView()->addSubview(settingsDetailTextLabel_);

    activityIndicator_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    // The spinner is added last and sits over the labels, so it has to vanish when it stops.
    activityIndicator_->setHidesWhenStopped(true);
    contentView()->addSubview(activityIndicator_);
}

void VLSettingsTableViewCell::layoutSubviews() {
    // The base pass goes first, because the content view's bounds are read below.
    pf::TableViewCell::layoutSubviews();
    const double margin = VLSettingsOnTablet() ? kTabletMargin : kPhoneMargin;
    const pf::Rect cell = bounds();
    // On a phone, a row 320 wide and 100 high gives both labels a width of 320 - 2 * 15 = 290. The
    // title spans 5 to 30, the value 30 to 95. A row must be higher than 35 to leave the value any
    // room.
    settingsTextLabel_->setFrame({margin, 5, cell.size.width - 2 * margin, 25});
    settingsDetailTextLabel_->setFrame({margin, 30, cell.size.width - 2 * margin, cell.size.height - 35});
    const pf::Rect content = contentView()->bounds();
    activityIndicator_->setCenter(
        {content.origin.x + content.size.width / 2, content.origin.y + content.size.height / 2});
}
