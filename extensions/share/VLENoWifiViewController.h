#pragma once

// The share extension's no-Wi-Fi screen: says the phone has no internet
// connection, and closes on "Ok" or by itself once the connection returns.

#include <memory>

#include "extensions/picker/VLEBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class VLENoWifiControllerDelegate {
public:
    virtual ~VLENoWifiControllerDelegate() = default;
    virtual void didDismissedNoWifiViewController() {}
    virtual void didChangeReachabilityStatusInNoWifiViewController() {}
};

class VLENoWifiViewController : public VLEBaseViewController {
public:
    static std::shared_ptr<VLENoWifiViewController> create();

    std::weak_ptr<VLENoWifiControllerDelegate> delegate;
    std::shared_ptr<pf::Label> connectDeviceLabel;
    std::shared_ptr<pf::Label> deviceNotConnectedLabel;
    std::shared_ptr<pf::Button> cancelButton;

    void loadView() override;
    void viewDidLoad() override;
    void setupLocalization();
    void onCancel();

    std::string className() const override { return "VLENoWifiViewController"; }

private:
    void reachabilityChanged(const pf::Notification& notification);

    std::shared_ptr<pf::NotificationToken> reachabilityObserver_;
};
