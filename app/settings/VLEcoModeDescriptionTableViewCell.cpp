/*
 * Builds and lays out a table row with a picture, a title and a switch in a top band, and a
 * description across the full width below. The constructor creates the four subviews once, with
 * fonts and colours but no texts. The layout pass then places them from the content view's current
 * bounds, so it gives the same result however often it runs.
 */
#include "app/settings/VLEcoModeDescriptionTableViewCell.h"

#include <cmath>

#include "app/settings/VLLeafCircleView.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Image.h"

namespace {

// Smallest fraction of the font size each label may shrink to before its text is cut off. The
// description may shrink further than the title.
constexpr double kEcoTitleMinimumScale = 0.7;
constexpr double kEcoDescriptionMinimumScale = 0.6;

}  // namespace

VLEcoModeDescriptionTableViewCell::VLEcoModeDescriptionTableViewCell(pf::TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    ecoModeImageView_ = pf::ImageView::create(pf::Image::imageNamed(VLLeafCircleView::kLeafImageName));
    contentView()->addSubview(ecoModeImageView_);

    ecoModeTitleLabel_ = pf::Label::create();
    ecoModeTitleLabel_->setFont(defaultCellTextFont());
    ecoModeTitleLabel_->setTextColor(defaultCellTextColor());
    ecoModeTitleLabel_->setTextAlignment(pf::TextAlignment::Left);
    ecoModeTitleLabel_->setAdjustsFontSizeToFitWidth(true);
    ecoModeTitleLabel_->setMinimumScaleFactor(kEcoTitleMinimumScale);
    ecoModeTitleLabel_->setBackgroundColor(pf::Color::clearColor());
    contentView()->addSubview(ecoModeTitleLabel_);

    ecoStatusSwitch_ = pf::Switch::create();
    // Gives the switch its natural size now, because layoutSubviews reads that size back from the
    // frame to place it.
    ecoStatusSwitch_->sizeToFit();
    ecoStatusSwitch_->setOnTintColor(highlightColor());
    ecoStatusSwitch_->setOn(false, false);
    contentView()->addSubview(ecoStatusSwitch_);

    ecoModeDescriptionLabel_ = pf::Label::create();
    ecoModeDescriptionLabel_->setFont(defaultCellDetailFont());
    ecoModeDescriptionLabel_->setTextColor(defaultCellDetailTextColor());
    // Zero lifts the line limit, so the description wraps within its frame.
    ecoModeDescriptionLabel_->setNumberOfLines(0);
    ecoModeDescriptionLabel_->setAdjustsFontSizeToFitWidth(true);
    ecoModeDescriptionLabel_->setMinimumScaleFactor(kEcoDescriptionMinimumScale);
    ecoModeDescriptionLabel_->setBackgroundColor(pf::Color::clearColor());
    contentView()->addSubview(ecoModeDescriptionLabel_);
}

double VLEcoModeDescriptionTableViewCell::rowHeight() {
    return VLSettingsOnTablet() ? kTabletRowHeight : kPhoneRowHeight;
}

void VLEcoModeDescriptionTableViewCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect content = contentView()->bounds();
    const pf::Size switchSize = ecoStatusSwitch_->frame().size;
    // The top band runs from y 5 to 45: the picture is centred in it at (40 - 30) / 2 + 5 = 10.
    ecoModeImageView_->setFrame({kMargin, (kTopRowHeight - kImageSide) / 2 + 5, kImageSide, kImageSide});
    const double titleLeft = kMargin + kImageSide + 10;
    // The switch is placed from the right edge, and the title takes what is left between picture
    // and switch, less a gap of 10 on both sides.
    const double switchLeft = content.size.width - kMargin - switchSize.width;
    ecoModeTitleLabel_->setFrame({titleLeft, 5, switchLeft - titleLeft - 10, kTopRowHeight});
    ecoStatusSwitch_->setFrame(
        {switchLeft, 5 + std::floor((kTopRowHeight - switchSize.height) / 2), switchSize.width, switchSize.height});
    // Starts at 50, 5 below the band. In a content view 130 high the description gets 130 - 50 - 5
    // = 75; the clamp keeps the height from going negative in a shorter one.
    const double descriptionTop = kTopRowHeight + 10;
    ecoModeDescriptionLabel_->setFrame({kMargin, descriptionTop, content.size.width - 2 * kMargin,
                                        std::max(0.0, content.size.height - descriptionTop - 5)});
}
