/*
 * Declares a table cell that owns its four subviews and exposes them through read-only accessors,
 * so outside code sets texts and switch state on the subviews themselves. The class keeps no copy
 * of the switch state and handles no switch changes. The row height is a static function,
 * available before a cell exists.
 */
#pragma once

// The power section's ECO mode row: the leaf, a title, the switch at the
// right and a description below. The settings screen fills the texts and
// the switch.

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

class VLEcoModeDescriptionTableViewCell : public pf::TableViewCell {
public:
    // The phone row is the taller one, which leaves the description 20 more points of height than
    // on a tablet.
    static constexpr double kPhoneRowHeight = 130;
    static constexpr double kTabletRowHeight = 110;
    static constexpr double kMargin = 15;
    static constexpr double kImageSide = 30;
    // Height of the band shared by picture, title and switch; the description's top is derived
    // from it.
    static constexpr double kTopRowHeight = 40;

    explicit VLEcoModeDescriptionTableViewCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                               std::string reuseIdentifier = {});
    static std::shared_ptr<VLEcoModeDescriptionTableViewCell> initWithStyle(pf::TableViewCellStyle style,
                                                                            const std::string& reuseIdentifier) {
        return std::make_shared<VLEcoModeDescriptionTableViewCell>(style, reuseIdentifier);
    }
    static double rowHeight();

    const std::shared_ptr<pf::ImageView>& ecoModeImageView() const { return ecoModeImageView_; }
    const std::shared_ptr<pf::Label>& ecoModeTitleLabel() const { return ecoModeTitleLabel_; }
    const std::shared_ptr<pf::Switch>& ecoStatusSwitch() const { return ecoStatusSwitch_; }
    const std::shared_ptr<pf::Label>& ecoModeDescriptionLabel() const { return ecoModeDescriptionLabel_; }

    void layoutSubviews() override;

private:
    // Created in the constructor and not replaced by this class afterwards, so layoutSubviews uses
    // them without null checks.
    std::shared_ptr<pf::ImageView> ecoModeImageView_;
    std::shared_ptr<pf::Label> ecoModeTitleLabel_;
    std::shared_ptr<pf::Switch> ecoStatusSwitch_;
    std::shared_ptr<pf::Label> ecoModeDescriptionLabel_;
};
