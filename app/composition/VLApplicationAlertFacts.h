#pragma once

// The application's answers to the alert catalogue: the delegate's flags,
// and the screens the catalogue asks about (the remote-access sign-in, the
// tablet main screen's now-playing pop-over and its on-device category).

#include <memory>

#include "app/toolkit/VLAlertCatalogueServices.h"

class VLPelloranAppDelegate;

class VLApplicationAlertFacts final : public VLAlertApplicationFacts {
public:
    explicit VLApplicationAlertFacts(std::weak_ptr<VLPelloranAppDelegate> delegate) : delegate_(std::move(delegate)) {}

    std::shared_ptr<pf::AlertViewDelegate> alertDelegate() const override;
    bool isInBackground() const override;
    bool isReestablishingConnection() const override;
    bool isServerManuallySelected() const override;
    void setCanCloseReestablishingConnectionAlert(bool on) override;
    void setLostConnectionTemporaryWithDevice(bool on) override;
    bool allowsCommunicationOverDataPlan() const override;
    bool isRemoteAccessLoginDisplayed() const override;
    bool isAnyPopoverVisible() const override;
    bool isDuringGettingStartedFlow() const override;
    void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) override;
    void popCurrentNavigationControllerToRoot(bool animated) override;

private:
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};
