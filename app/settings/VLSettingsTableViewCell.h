#pragma once

// A row with a title over a multi-line value that arrives from the device,
// with a spinner while it is awaited (the capacity and rebuild rows). Its
// colours follow whether the device's service is up when it is made.

#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VLSettingsTableViewCell : public pf::TableViewCell {
public:
    /// Side margin on a tablet and on a phone.
    static constexpr double kTabletMargin = 20;
    static constexpr double kPhoneMargin = 15;

    explicit VLSettingsTableViewCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                     std::string reuseIdentifier = {});
    static std::shared_ptr<VLSettingsTableViewCell> initWithStyle(pf::TableViewCellStyle style,
                                                                  const std::string& reuseIdentifier) {
        return std::make_shared<VLSettingsTableViewCell>(style, reuseIdentifier);
    }

    const std::shared_ptr<pf::Label>& settingsTextLabel() const { return settingsTextLabel_; }
    void setSettingsTextLabel(std::shared_ptr<pf::Label> label) { settingsTextLabel_ = std::move(label); }
    const std::shared_ptr<pf::Label>& settingsDetailTextLabel() const { return settingsDetailTextLabel_; }
    void setSettingsDetailTextLabel(std::shared_ptr<pf::Label> label) { settingsDetailTextLabel_ = std::move(label); }
    const std::shared_ptr<pf::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    void setActivityIndicator(std::shared_ptr<pf::ActivityIndicatorView> spinner) {
        activityIndicator_ = std::move(spinner);
    }

    void layoutSubviews() override;

private:
    std::shared_ptr<pf::Label> settingsTextLabel_;
    std::shared_ptr<pf::Label> settingsDetailTextLabel_;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator_;
};
