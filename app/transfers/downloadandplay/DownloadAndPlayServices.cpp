/*
 * Connects the download-and-play proxy to the running application: its questions and orders go to
 * the shared connection manager or the application delegate at the moment of the call, and the
 * network manager gets a factory that makes this proxy.
 */
#include "app/transfers/downloadandplay/DownloadAndPlayServices.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"

namespace {

class AppDownloadAndPlayNeighbours final : public DownloadAndPlayNeighbours {
public:
    bool isConnectedToNASDevice() const override {
        return VLPelloranConnectionManager::sharedInstance()->isConnectedToNASDevice();
    }
    void enableDownloadAndPlay() override { VLPelloranConnectionManager::sharedInstance()->enableDownloadAndPlay(); }
    void enableSystemIdleTimer() override {
        // With no delegate the call does nothing.
        if (auto d = VLPelloranAppDelegate::sharedInstance()) d->enableSystemIdleTimer();
    }
};

}  // namespace

void installDownloadAndPlayServices() {
    DownloadAndPlayServicesProvider::setCurrent(std::make_shared<AppDownloadAndPlayNeighbours>());
    VLNetManager::setProxyManagerFactory([]() -> std::shared_ptr<VLMovieProxy> { return createProxyManager(); });
}
