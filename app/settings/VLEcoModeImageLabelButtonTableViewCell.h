#pragma once

// An ECO information row of the power section: a status dot, a sentence and
// a "Learn more" button that opens the matching help page. Type 0 tells
// whether the drive reaches the internet, type 1 whether stream and
// download is on.

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VLEcoModeImageLabelButtonTableViewCell : public pf::TableViewCell {
public:
    enum CellType : long { kInternetRow = 0, kStreamAndDownloadRow = 1 };
    static constexpr char kGreenDotImage[] = "ico_status_dot_green";
    static constexpr char kAmberDotImage[] = "ico_status_dot_amber";
    static constexpr char kLearnMoreTitle[] = "Learn more";
    static constexpr double kPhoneButtonWidth = 75;
    static constexpr double kTabletButtonWidth = 90;
    static constexpr double kPhoneButtonHeight = 45;
    static constexpr double kTabletButtonHeight = 40;
    static constexpr double kRightMargin = 15;
    static constexpr double kDotSide = 12;
    static constexpr double kMargin = 15;
    static constexpr double kMinimumScaleFactor = 0.7;

    explicit VLEcoModeImageLabelButtonTableViewCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                                    std::string reuseIdentifier = {});
    /// The button wired to `onLearnMore`.
    static std::shared_ptr<VLEcoModeImageLabelButtonTableViewCell> initWithStyle(pf::TableViewCellStyle style,
                                                                                 const std::string& reuseIdentifier);

    const std::shared_ptr<pf::ImageView>& circleImageView() const { return circleImageView_; }
    const std::shared_ptr<pf::Label>& informationLabel() const { return informationLabel_; }
    const std::shared_ptr<pf::Button>& learnMoreButton() const { return learnMoreButton_; }
    long cellType() const { return cellType_; }
    void setCellType(long type) { cellType_ = type; }

    /// 0 or 1; other values change nothing.
    void updateCellForType(long type);
    /// YES the green dot, NO the amber one.
    void markServiceAs(bool on);
    void onLearnMore();
    /// The button's width for its title: the base, widened by the excess over
    /// the base divided by the title's word count when the title is wider.
    static double learnMoreButtonWidth(const std::string& title, bool tablet);

    void layoutSubviews() override;

private:
    std::shared_ptr<pf::ImageView> circleImageView_;
    std::shared_ptr<pf::Label> informationLabel_;
    std::shared_ptr<pf::Button> learnMoreButton_;
    long cellType_ = kInternetRow;
};
