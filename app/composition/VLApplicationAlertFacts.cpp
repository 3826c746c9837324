#include "app/composition/VLApplicationAlertFacts.h"

#include "app/core/VLPelloranAppDelegate.h"
#include "app/settings/VLRemoteAccessLoginViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIViewController_Additions.h"

std::shared_ptr<pf::AlertViewDelegate> VLApplicationAlertFacts::alertDelegate() const {
    auto d = delegate_.lock();
    return d ? d->alertDelegate() : nullptr;
}

bool VLApplicationAlertFacts::isInBackground() const {
    auto d = delegate_.lock();
    return d && d->isInBackground();
}

bool VLApplicationAlertFacts::isReestablishingConnection() const {
    auto d = delegate_.lock();
    return d && d->isReestablishingConnection();
}

bool VLApplicationAlertFacts::isServerManuallySelected() const {
    auto d = delegate_.lock();
    return d && d->isServerManuallySelected();
}

void VLApplicationAlertFacts::setCanCloseReestablishingConnectionAlert(bool on) {
    if (auto d = delegate_.lock()) d->setCanCloseReestablishingConnectionAlert(on);
}

void VLApplicationAlertFacts::setLostConnectionTemporaryWithDevice(bool on) {
    if (auto d = delegate_.lock()) d->setLostConnectionTemporaryWithDevice(on);
}

bool VLApplicationAlertFacts::allowsCommunicationOverDataPlan() const {
    auto d = delegate_.lock();
    return d && d->allowsCommunicationOverDataPlan();
}

bool VLApplicationAlertFacts::isRemoteAccessLoginDisplayed() const {
    auto d = delegate_.lock();
    const auto current = d ? d->currentViewController() : nullptr;
    return current && appCurrentlyDisplayedViewControllerOfClass(
                          current, controllerClass<VLRemoteAccessLoginViewController>()) != nullptr;
}

bool VLApplicationAlertFacts::isAnyPopoverVisible() const {
    auto main = VLMainViewController::current();
    return main && main->isAnyPopoverVisible();
}

bool VLApplicationAlertFacts::isDuringGettingStartedFlow() const {
    auto d = delegate_.lock();
    return d && d->isDuringGettingStartedFlow();
}

void VLApplicationAlertFacts::loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) {
    if (auto main = VLMainViewController::current()) main->loadOnDeviceCategoryAndAutoNavigate(autoNavigate);
}

void VLApplicationAlertFacts::popCurrentNavigationControllerToRoot(bool animated) {
    if (auto d = delegate_.lock()) d->popCurrentNavigationControllerToRoot(animated);
}
