#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"

namespace {

class AppStreamingProxyNeighbours final : public VLStreamingProxyNeighbours {
public:
    bool hasSelectedRelayDevice() const override {
        return VLRemoteAccessConnectionManager::sharedInstance()->selectedDevice() != nullptr;
    }
    void reconnectWithCompletionHandler(std::function<void(bool success)> completion) override {
        VLRemoteAccessConnectionManager::sharedInstance()->reconnectWithCompletionHandler(std::move(completion));
    }
    std::string connectedZRVModelName() const override {
        return VLPelloranConnectionManager::sharedInstance()->connectedZRVModelName();
    }
    std::string currentDeviceSSID() const override {
        auto device = VLPelloranConnectionManager::sharedInstance()->currentDevice();
        return device && device->ssid ? *device->ssid : std::string();
    }
};

}  // namespace

void installStreamingProxyServices() {
    VLStreamingProxyServicesProvider::setCurrent(std::make_shared<AppStreamingProxyNeighbours>());
}
