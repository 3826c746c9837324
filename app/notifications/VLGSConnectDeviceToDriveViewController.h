#pragma once

// The connect-to-drive card: tells the user to join the drive's network or
// to browse what is on the phone. It follows the connection manager's
// "wifiUP" from its creation to its release, and spins while the page screen
// waits for the device once Wi-Fi came up. It has no delegate. Main thread only.

#include "app/notifications/VLGettingStartedCard.h"
#include "platform/foundation/KeyValueObserver.h"

namespace pf {
class ActivityIndicatorView;
class Observable;
}  // namespace pf

class VLGSConnectDeviceToDriveViewController : public VLGettingStartedCard, public pf::KeyValueObserver {
public:
    /// Made through create(), which starts the observation.
    static std::shared_ptr<VLGSConnectDeviceToDriveViewController> create();
    ~VLGSConnectDeviceToDriveViewController() override;

    std::shared_ptr<pf::Label> messageLabel() const { return bottomText(); }
    std::shared_ptr<pf::Label> orLabel() const { return orLabel_.lock(); }
    std::shared_ptr<pf::Button> browseLocalContentButton() const { return nextButton(); }
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator() const { return activityIndicator_.lock(); }
    void browseLocalContentTapped(const pf::ObjectPtr& sender) { nextButtonTapped(sender); }

    long representedIdentifierType() const override { return 7; }
    unsigned long analyticsContentCode() const override { return 64; }
    void localiseStrings() override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    std::string className() const override { return "VLGSConnectDeviceToDriveViewController"; }

protected:
    std::string buttonTitle() const override { return "Browse the local content"; }
    std::string titleText() const override;
    std::string explanationText() const override;
    void buttonAction() override;
    void addOwnViews(pf::View& root) override;

private:
    std::weak_ptr<pf::Label> orLabel_;
    std::weak_ptr<pf::ActivityIndicatorView> activityIndicator_;
    std::weak_ptr<pf::Observable> observed_;
};
