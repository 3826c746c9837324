/*
 * Answers questions about the surrounding services by passing each one to a shared manager, the
 * current application delegate, the tablet's main screen or the platform. The class keeps no state
 * of its own, so an answer describes the moment of the call and callers ask again when they need
 * it. Where the delegate or the main screen is absent, the optional results are empty.
 */
#include "app/phone/VLCellEnvironment.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/tablet/VLMainViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

std::shared_ptr<VLCellEnvironment> VLCellEnvironment::current() {
    return VLCellEnvironmentProvider::requiredOr<VLCellAppEnvironment>();
}

bool VLCellAppEnvironment::isFileControlOperationSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isFileControlOperationSupported();
}

bool VLCellAppEnvironment::isConnectedToNASDevice() const {
    return VLPelloranConnectionManager::sharedInstance()->isConnectedToNASDevice();
}

long VLCellAppEnvironment::connectedZRVType() const {
    return VLPelloranConnectionManager::sharedInstance()->connectedZRVType();
}

bool VLCellAppEnvironment::hasSelectedAgent() const {
    return VLVorrelConnectionManager::sharedInstance()->selectedAgent() != nullptr;
}

std::shared_ptr<pf::Observable> VLCellAppEnvironment::applicationDelegate() const {
    return VLAppDelegateProvider::current();
}

// Empty both when there is no delegate and when the delegate's own value is empty; a caller cannot
// tell the two apart.
std::optional<std::string> VLCellAppEnvironment::URLOfCurrentlyPlayedSong() const {
    auto delegate = VLAppDelegateProvider::current();
    return delegate ? delegate->URLOfCurrentlyPlayedSong : std::nullopt;
}

std::optional<unsigned long> VLCellAppEnvironment::searchContentType() const {
    // Only the tablet's main screen has one; the phone has no such screen.
    if (auto main = VLMainViewController::current()) return main->searchContentType();
    return std::nullopt;
}

// Without an application object the answer is true, so VLCellItemHelper::longPressAction still
// accepts presses then.
bool VLCellAppEnvironment::applicationIsActive() const {
    auto application = pf::Application::sharedApplication();
    return !application || application->applicationState() == pf::ApplicationState::Active;
}

bool VLCellAppEnvironment::isTabletIdiom() const {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}
