#pragma once

// The card that asks the user to set a password on the drive's open network
// (portrait only). "Set Password" pushes the settings dialog for a WPA or an
// open network; "Not now" dismisses the card. It completes nothing itself.
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace pf {
class Button;
class Label;
}  // namespace pf

class VLSecureWirelessNetworkController : public pf::ViewController {
public:
    static constexpr char kNibName[] = "VLSecureWirelessNetworkController";
    static std::shared_ptr<VLSecureWirelessNetworkController> create() {
        return std::make_shared<VLSecureWirelessNetworkController>();
    }

    std::shared_ptr<pf::Label> labelSecureDeviceTitle() const { return title_.lock(); }
    std::shared_ptr<pf::Label> labelSecureDeviceDescription() const { return description_.lock(); }
    std::shared_ptr<pf::Button> buttonSecure() const { return secure_.lock(); }
    std::shared_ptr<pf::Button> buttonNotNow() const { return notNow_.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override;

    void updateStringsForLocalisation();
    void secureWIrelessNetwokAction(const pf::ObjectPtr& sender);
    void notNowAction(const pf::ObjectPtr& sender);
    std::string className() const override { return "VLSecureWirelessNetworkController"; }

private:
    std::weak_ptr<pf::Label> title_;
    std::weak_ptr<pf::Label> description_;
    std::weak_ptr<pf::Button> secure_;
    std::weak_ptr<pf::Button> notNow_;
};
