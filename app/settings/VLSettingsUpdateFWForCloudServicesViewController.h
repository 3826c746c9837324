#pragma once

// Shown in place of the cloud set-up when the device's firmware is too old
// for its cloud sync: asks for a firmware update and, when the new firmware
// is already on the device, installs it by restarting the device.

#include <memory>
#include <string>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class VLSettingsUpdateFWForCloudServicesViewController : public VLBackgroundPlaybackViewController {
public:
    static constexpr double kButtonHeight = 44;

    using VLBackgroundPlaybackViewController::VLBackgroundPlaybackViewController;
    static std::shared_ptr<VLSettingsUpdateFWForCloudServicesViewController> initWithNibName(const std::string& name) {
        return std::make_shared<VLSettingsUpdateFWForCloudServicesViewController>(name);
    }

    std::shared_ptr<pf::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<pf::Label> descriptionLabel() const { return descriptionLabel_.lock(); }
    std::shared_ptr<pf::Button> restartDeviceButton() const { return restartDeviceButton_.lock(); }
    std::shared_ptr<pf::LayoutConstraint> restartButtonHeightConstraint() const {
        return restartButtonHeightConstraint_.lock();
    }

    void loadView() override;
    void viewDidLoad() override;
    /// The texts, and the button only while an uploaded firmware waits to be installed.
    void setupViews();
    void didPressRestartButton();

private:
    std::weak_ptr<pf::Label> titleLabel_;
    std::weak_ptr<pf::Label> descriptionLabel_;
    std::weak_ptr<pf::Button> restartDeviceButton_;
    std::weak_ptr<pf::LayoutConstraint> restartButtonHeightConstraint_;
    // The view holds the outlets; the constraint has no view of its own to hold it.
    std::shared_ptr<pf::LayoutConstraint> heightConstraint_;
};
