/*
 * Passes the streaming proxy's calls on to the shared relay and connection managers and, for
 * stopping playback, to the controller's own player, and keeps no state itself. Once installed,
 * the single instance is what VLTCPServer gets from the provider when a device connection fails or
 * its alert is answered.
 */
#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "platform/media/MoviePlayerViewController.h"

bool VLStreamingProxyAppNeighbours::hasSelectedRelayDevice() const {
    return VLRemoteAccessConnectionManager::sharedInstance()->selectedDevice() != nullptr;
}

void VLStreamingProxyAppNeighbours::reconnectWithCompletionHandler(std::function<void(bool success)> completion) {
    VLRemoteAccessConnectionManager::sharedInstance()->reconnectWithCompletionHandler(std::move(completion));
}

std::string VLStreamingProxyAppNeighbours::connectedZRVModelName() const {
    return VLPelloranConnectionManager::sharedInstance()->connectedZRVModelName();
}

std::string VLStreamingProxyAppNeighbours::currentDeviceSSID() const {
    auto device = VLPelloranConnectionManager::sharedInstance()->currentDevice();
    // Without a current device, or with one whose ssid is unset, the result is an empty string, so
    // the alert text can still be formatted.
    return device && device->ssid ? *device->ssid : std::string();
}

void VLStreamingProxyAppNeighbours::stopMoviePlayer(const std::shared_ptr<pf::MoviePlayerViewController>& controller) {
    // The player's end takes its screen away as a movie's end does.
    if (controller && controller->moviePlayer()) controller->moviePlayer()->stop();
}

void installStreamingProxyServices() {
    VLStreamingProxyServicesProvider::setCurrent(std::make_shared<VLStreamingProxyAppNeighbours>());
}
