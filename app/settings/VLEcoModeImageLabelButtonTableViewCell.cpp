/*
 * Shows one status line with a coloured dot and a button that opens a help page. The factory
 * builds the cell and connects the button, updateCellForType reads the connection state and sets
 * text and dot, and layoutSubviews fits the label around the button. Nothing here observes the
 * connection, so the row shows the state as of the last update and must be updated again when that
 * changes.
 */
#include "app/settings/VLEcoModeImageLabelButtonTableViewCell.h"

#include <cmath>
#include <sstream>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextMetrics.h"

namespace {

// Counts runs of characters separated by whitespace, so repeated, leading or trailing blanks add
// nothing. An empty or blank title gives 0.
std::size_t learnMoreWordCount(const std::string& title) {
    std::istringstream words(title);
    std::size_t count = 0;
    for (std::string word; words >> word;) ++count;
    return count;
}

}  // namespace

// Creates the subviews but leaves the button without an action; initWithStyle adds that, since it
// needs a shared pointer to the finished cell.
VLEcoModeImageLabelButtonTableViewCell::VLEcoModeImageLabelButtonTableViewCell(pf::TableViewCellStyle style,
                                                                               std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    circleImageView_ = pf::ImageView::create(pf::Image::imageNamed(kGreenDotImage));
    contentView()->addSubview(circleImageView_);

    informationLabel_ = pf::Label::create();
    informationLabel_->setFont(defaultCellDetailFont());
    informationLabel_->setTextColor(defaultCellTextColor());
    informationLabel_->setNumberOfLines(0);
    informationLabel_->setAdjustsFontSizeToFitWidth(true);
    informationLabel_->setMinimumScaleFactor(kMinimumScaleFactor);
    informationLabel_->setBackgroundColor(pf::Color::clearColor());
    contentView()->addSubview(informationLabel_);

    learnMoreButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    learnMoreButton_->setTitle(VLLocalizedString(kLearnMoreTitle), pf::kControlStateNormal);
    learnMoreButton_->setTitleColor(linkColor(), pf::kControlStateNormal);
    learnMoreButton_->titleLabel()->setFont(defaultButtonTextFont());
    learnMoreButton_->setContentHorizontalAlignment(pf::ControlContentHorizontalAlignment::Right);
    contentView()->addSubview(learnMoreButton_);
}

std::shared_ptr<VLEcoModeImageLabelButtonTableViewCell> VLEcoModeImageLabelButtonTableViewCell::initWithStyle(
    pf::TableViewCellStyle style, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<VLEcoModeImageLabelButtonTableViewCell>(style, reuseIdentifier);
    // The button belongs to the cell and keeps this handler. A strong pointer here would form a
    // cycle and the cell would never be freed; with the weak one, a tap after the cell is gone
    // does nothing.
    std::weak_ptr<VLEcoModeImageLabelButtonTableViewCell> weak = cell;
    cell->learnMoreButton_->addTarget(
        [weak] {
            if (auto row = weak.lock()) row->onLearnMore();
        },
        pf::kControlEventTouchUpInside);
    return cell;
}

// True shows the green dot, false the amber one. The flag means "good state", which is not the
// same as "connected" for the internet row.
void VLEcoModeImageLabelButtonTableViewCell::markServiceAs(bool on) {
    circleImageView_->setImage(pf::Image::imageNamed(on ? kGreenDotImage : kAmberDotImage));
}

void VLEcoModeImageLabelButtonTableViewCell::updateCellForType(long type) {
    auto manager = VLPelloranConnectionManager::sharedInstance();
    switch (type) {
        case kInternetRow: {
            // Both must hold: in access point mode the row reports no internet even if the manager
            // finds it reachable.
            const bool connected = !manager->isAPMode() && manager->internetReachable();
            informationLabel_->setText(VLLocalizedString(connected ? "Your device is connected to the internet."
                                                                   : "Your device is not connected to the internet."));
            // Off the internet the drive saves power: that is the good state.
            markServiceAs(!connected);
            break;
        }
        case kStreamAndDownloadRow: {
            const bool on = VLPelloranConnectionManager::streamAndDownloadStatusForEcoMode();
            informationLabel_->setText(
                VLLocalizedString(on ? "Stream and Download is ON." : "Stream and Download is OFF."));
            markServiceAs(on);
            break;
        }
        default:
            // An unknown type leaves text, dot and button title as they were, and no layout is
            // requested.
            return;
    }
    // Looked up again on each update, so a language change since the cell was made reaches the
    // button too.
    learnMoreButton_->setTitle(VLLocalizedString(kLearnMoreTitle), pf::kControlStateNormal);
    // The button's width depends on its title and the label's width on the button, so a new title
    // needs a new layout pass.
    setNeedsLayout();
}

// Chooses the help page from the stored cellType_ at the moment of the tap. Without an app
// delegate or a current view controller to present from, or with another type, the tap does
// nothing.
void VLEcoModeImageLabelButtonTableViewCell::onLearnMore() {
    auto delegate = VLAppDelegateProvider::current();
    auto root = delegate ? delegate->currentViewController() : nullptr;
    if (!root) return;
    if (cellType_ == kInternetRow)
        showConnectYourHalvornStorageDevice(root);
    else if (cellType_ == kStreamAndDownloadRow)
        showConservingBatteryLife(root);
}

// Returns the base width when the title fits it. Otherwise the excess is divided by the word
// count: with a base of 100, a measured width of 160 and three words, the result is 100 + 60 / 3 =
// 120. A single word gets its full measured width.
double VLEcoModeImageLabelButtonTableViewCell::learnMoreButtonWidth(const std::string& title, bool tablet) {
    const double base = tablet ? kTabletButtonWidth : kPhoneButtonWidth;
    // Must measure with the font the constructor gives the button's title, or the width won't
    // match the drawn text.
    const double measured = std::ceil(pf::sizeWithFont(title, *defaultButtonTextFont()).width);
    if (measured <= base) return base;
    // At least 1, so a title made only of blanks can't cause a division by zero.
    const std::size_t words = std::max<std::size_t>(1, learnMoreWordCount(title));
    return std::floor(base + (measured - base) / static_cast<double>(words));
}

void VLEcoModeImageLabelButtonTableViewCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const bool tablet = VLSettingsOnTablet();
    const pf::Rect content = contentView()->bounds();
    const double width = learnMoreButtonWidth(learnMoreButton_->titleForState(pf::kControlStateNormal), tablet);
    const double height = tablet ? kTabletButtonHeight : kPhoneButtonHeight;
    // The button is fixed to the right margin and grows leftwards, taking its extra width from the
    // label.
    const double buttonLeft = content.size.width - kRightMargin - width;
    learnMoreButton_->setFrame({buttonLeft, std::floor((content.size.height - height) / 2), width, height});
    circleImageView_->setFrame({kMargin, std::floor((content.size.height - kDotSide) / 2), kDotSide, kDotSide});
    const double textLeft = kMargin + kDotSide + 10;
    // The label fills the full height between dot and button, with a gap of 5 before the button. A
    // wide button can leave no room, and the width then stops at 0.
    informationLabel_->setFrame({textLeft, 0, std::max(0.0, buttonLeft - textLeft - 5), content.size.height});
}
