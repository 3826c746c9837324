#include "app/casting/VLStreamingManagerNeighbours.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/ui/Application.h"

long VLStreamingManagerAppNeighbours::connectionType() const {
    return VLPelloranConnectionManager::sharedInstance()->connectionType();
}

long VLStreamingManagerAppNeighbours::connectedZRVType() const {
    return VLPelloranConnectionManager::sharedInstance()->connectedZRVType();
}

long VLStreamingManagerAppNeighbours::currentDeviceNetworkType() const {
    auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice();
    return device ? device->deviceNetworkType() : 0;
}

bool VLStreamingManagerAppNeighbours::isGetNetworkInformationSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isGetNetworkInformationSupported();
}

bool VLStreamingManagerAppNeighbours::isCommunicatingWithRemoteNAS() const {
    return VLRemoteAccessConnectionManager::sharedInstance()->isCommunicatingWithRemoteNAS();
}

void VLStreamingManagerAppNeighbours::getAdvancedStatusNetworkInformation() {
    VLNetManager::sharedInstance()->getAdvancedStatusNetworkInformation();
}

void VLStreamingManagerAppNeighbours::incViewCountOfItem(const pf::Value& item) {
    VLNetManager::sharedInstance()->incViewCountOfItem(item);
}

void VLStreamingManagerAppNeighbours::streamingNotSupportedTo(const std::string& receiverName) {
    ::streamingNotSupportedTo(receiverName);
}

void VLStreamingManagerAppNeighbours::disableSystemIdleTimer() {
    pf::Application::sharedApplication()->setIdleTimerDisabled(true);
}

void VLStreamingManagerAppNeighbours::enableSystemIdleTimer() {
    if (auto delegate = VLPelloranAppDelegate::sharedInstance()) delegate->enableSystemIdleTimer();
}

double VLStreamingManagerAppNeighbours::checkForProgressForVideoItem(const VLBaseItem& item) {
    return VLCacheManager::sharedInstance()->checkForProgressForVideoItem(&item);
}

std::shared_ptr<pf::AnalyticsTracker> VLStreamingManagerAppNeighbours::googleDataFormatTracker() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->googleDataFormatTracker() : nullptr;
}

std::string VLStreamingManagerAppNeighbours::googleAnalyticsDescriptionForScreen(const std::string& screen) const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->googleAnalyticsDescriptionForScreen(screen) : screen;
}

std::shared_ptr<pf::ViewController> VLStreamingManagerAppNeighbours::currentViewController() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->currentViewController() : nullptr;
}
