#include "app/phone/VLCellEnvironment.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

std::shared_ptr<VLCellEnvironment> VLCellEnvironment::current() {
    if (auto installed = VLCellEnvironmentProvider::current()) return installed;
    static const auto landed = std::make_shared<VLCellEnvironment>();
    return landed;
}

bool VLCellEnvironment::isFileControlOperationSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isFileControlOperationSupported();
}

bool VLCellEnvironment::isConnectedToNASDevice() const {
    return VLPelloranConnectionManager::sharedInstance()->isConnectedToNASDevice();
}

long VLCellEnvironment::connectedZRVType() const {
    return VLPelloranConnectionManager::sharedInstance()->connectedZRVType();
}

bool VLCellEnvironment::hasSelectedAgent() const {
    return VLVorrelConnectionManager::sharedInstance()->selectedAgent() != nullptr;
}

std::shared_ptr<pf::Observable> VLCellEnvironment::applicationDelegate() const {
    return VLAppDelegateProvider::current();
}

std::optional<std::string> VLCellEnvironment::URLOfCurrentlyPlayedSong() const {
    auto delegate = VLAppDelegateProvider::current();
    return delegate ? delegate->URLOfCurrentlyPlayedSong : std::nullopt;
}

std::optional<unsigned long> VLCellEnvironment::searchContentType() const {
    // The tablet's main screen is not built yet: no search runs there.
    return std::nullopt;
}

bool VLCellEnvironment::applicationIsActive() const {
    auto application = pf::Application::sharedApplication();
    return !application || application->applicationState() == pf::ApplicationState::Active;
}

bool VLCellEnvironment::isTabletIdiom() const {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}
