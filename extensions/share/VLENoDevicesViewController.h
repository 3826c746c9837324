#pragma once

// The share extension's no-devices screen: names the Wi-Fi network the phone
// is on and offers a rescan or a way back to the share screen.

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class VLENoDevicesViewControllerDelegate {
public:
    virtual ~VLENoDevicesViewControllerDelegate() = default;
    virtual void noDevicesViewControllerDidAskedForRescanOption() {}
    virtual void noDevicesViewControllerDidAskedForCancelOption() {}
};

class VLENoDevicesViewController : public pf::ViewController {
public:
    std::weak_ptr<VLENoDevicesViewControllerDelegate> delegate;
    std::shared_ptr<pf::Label> connectDeviceTitleLabel;
    std::shared_ptr<pf::Label> chooseStorageDeviceLabel;
    std::shared_ptr<pf::Label> wifiNetworkWarningLabel;
    std::shared_ptr<pf::Button> rescanButton;
    std::shared_ptr<pf::Button> cancelButton;

    void loadView() override;
    void viewDidLoad() override;
    void setupLocalization();
    void onRescan();
    void onCancel();

    /// The network's name in the warning, set in the bold system font (none without a name).
    const std::string& boldNetworkName() const { return boldNetworkName_; }

    std::string className() const override { return "VLENoDevicesViewController"; }

private:
    std::string boldNetworkName_;
};
