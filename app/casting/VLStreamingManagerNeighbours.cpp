#include "app/casting/VLStreamingManagerNeighbours.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/ui/Application.h"

long VLStreamingManagerNeighbours::connectionType() const {
    return VLPelloranConnectionManager::sharedInstance()->connectionType();
}

long VLStreamingManagerNeighbours::connectedZRVType() const {
    return VLPelloranConnectionManager::sharedInstance()->connectedZRVType();
}

long VLStreamingManagerNeighbours::currentDeviceNetworkType() const {
    auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice();
    return device ? device->deviceNetworkType() : 0;
}

bool VLStreamingManagerNeighbours::isGetNetworkInformationSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isGetNetworkInformationSupported();
}

bool VLStreamingManagerNeighbours::isCommunicatingWithRemoteNAS() const {
    return VLRemoteAccessConnectionManager::sharedInstance()->isCommunicatingWithRemoteNAS();
}

void VLStreamingManagerNeighbours::getAdvancedStatusNetworkInformation() {
    VLNetManager::sharedInstance()->getAdvancedStatusNetworkInformation();
}

void VLStreamingManagerNeighbours::incViewCountOfItem(const pf::Value& item) {
    VLNetManager::sharedInstance()->incViewCountOfItem(item);
}

void VLStreamingManagerNeighbours::streamingNotSupportedTo(const std::string& receiverName) {
    ::streamingNotSupportedTo(receiverName);
}

void VLStreamingManagerNeighbours::disableSystemIdleTimer() {
    pf::Application::sharedApplication()->setIdleTimerDisabled(true);
}

void VLStreamingManagerNeighbours::enableSystemIdleTimer() {
    if (auto delegate = VLPelloranAppDelegate::sharedInstance()) delegate->enableSystemIdleTimer();
}

double VLStreamingManagerNeighbours::checkForProgressForVideoItem(const VLBaseItem& item) {
    return VLCacheManager::sharedInstance()->checkForProgressForVideoItem(&item);
}

std::shared_ptr<pf::AnalyticsTracker> VLStreamingManagerNeighbours::googleDataFormatTracker() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->googleDataFormatTracker() : nullptr;
}

std::string VLStreamingManagerNeighbours::googleAnalyticsDescriptionForScreen(const std::string& screen) const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->googleAnalyticsDescriptionForScreen(screen) : screen;
}

std::shared_ptr<pf::ViewController> VLStreamingManagerNeighbours::currentViewController() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->currentViewController() : nullptr;
}
