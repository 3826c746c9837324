#pragma once

// A row with a label and a switch at the right edge (the automatic-upload
// switches, the cloud-sync screens' all-folders switch). The using screen
// adds itself as the switch's target and sets its tag. The switch is
// enabled, and the label takes the normal colour, only while the device's
// service is up when the row is made.

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

class VLLabelAndSwitchTableViewCell : public pf::TableViewCell {
public:
    static constexpr double kRowHeight = 60;
    static constexpr double kLabelLeft = 15;
    /// Between the label and the switch.
    static constexpr double kSwitchGap = 25;
    static constexpr double kMinimumScaleFactor = 0.7;

    explicit VLLabelAndSwitchTableViewCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                           std::string reuseIdentifier = {});
    static std::shared_ptr<VLLabelAndSwitchTableViewCell> initWithStyle(pf::TableViewCellStyle style,
                                                                        const std::string& reuseIdentifier) {
        return std::make_shared<VLLabelAndSwitchTableViewCell>(style, reuseIdentifier);
    }
    static double rowHeight() { return kRowHeight; }

    const std::shared_ptr<pf::Label>& myLabel() const { return myLabel_; }
    void setMyLabel(std::shared_ptr<pf::Label> label) { myLabel_ = std::move(label); }
    const std::shared_ptr<pf::Switch>& mySwitch() const { return mySwitch_; }
    void setMySwitch(std::shared_ptr<pf::Switch> control) { mySwitch_ = std::move(control); }
    std::string getText() const { return myLabel_ ? myLabel_->text() : std::string(); }
    void setText(const std::string& text) {
        if (myLabel_) myLabel_->setText(text);
    }

private:
    std::shared_ptr<pf::Label> myLabel_;
    std::shared_ptr<pf::Switch> mySwitch_;
};
