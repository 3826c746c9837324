#pragma once

// A row with a text over a detail text and a switch at the right (the
// media-service rows, the advanced screen's performance switches), from the
// layout resource of the same name. Moving the switch tells the delegate.

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

class VLLabelWithDetailSwitchTableViewCell;

class VLLabelWithDetailSwitchTableViewCellProtocol {
public:
    virtual ~VLLabelWithDetailSwitchTableViewCellProtocol() = default;
    virtual bool respondsToSwitchMovedInCell() const { return true; }
    virtual void switchMoved(const std::shared_ptr<pf::Switch>& sender, VLLabelWithDetailSwitchTableViewCell& cell) {
        (void)sender, (void)cell;
    }
};

class VLLabelWithDetailSwitchTableViewCell : public pf::TableViewCell {
public:
    static constexpr char kNibName[] = "VLLabelWithDetailSwitchTableViewCell";
    static constexpr double kLabelLeft = 15;
    static constexpr double kSwitchRightMargin = 15;

    /// A row made in code has its parts too (the nib's fallback).
    explicit VLLabelWithDetailSwitchTableViewCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                                  std::string reuseIdentifier = kNibName);
    ~VLLabelWithDetailSwitchTableViewCell() override;
    /// A row made in code, its switch wired to the delegate.
    static std::shared_ptr<VLLabelWithDetailSwitchTableViewCell> create(
        pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle, const std::string& reuseIdentifier = kNibName);
    /// The top-level objects of the layout resource, `owner` as its owner.
    static std::vector<pf::ObjectPtr> loadNib(const pf::ObjectPtr& owner);

    const std::shared_ptr<pf::Label>& serviceTextLabel() const { return serviceTextLabel_; }
    const std::shared_ptr<pf::Label>& serviceDetailTextLabel() const { return serviceDetailTextLabel_; }
    const std::shared_ptr<pf::Switch>& onOffSwitch() const { return onOffSwitch_; }
    std::shared_ptr<VLLabelWithDetailSwitchTableViewCellProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLLabelWithDetailSwitchTableViewCellProtocol>& d) { delegate_ = d; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    /// The switch's value-changed action.
    void switchValueChanged();

private:
    void makeParts();
    void takeOutlets();
    void wireSwitch();

    std::shared_ptr<pf::Label> serviceTextLabel_;
    std::shared_ptr<pf::Label> serviceDetailTextLabel_;
    std::shared_ptr<pf::Switch> onOffSwitch_;
    std::weak_ptr<VLLabelWithDetailSwitchTableViewCellProtocol> delegate_;
    long switchTarget_ = 0;
};
