#pragma once

// What the relay streaming proxy asks of its neighbours: the relay
// connection (is a device selected, reconnect it), the texts of the
// connection-failed alert, and the movie player its "Close Player" button
// stops. Installed at launch (installStreamingProxyServices); tests install
// fakes. Until one is installed no relay device is selected.

#include <functional>
#include <memory>
#include <string>

#include "app/foundation/VLServiceProvider.h"

namespace pf {
class MoviePlayerViewController;
}

class VLStreamingProxyNeighbours {
public:
    virtual ~VLStreamingProxyNeighbours() = default;
    /// `selectedDevice` of the relay connection manager.
    virtual bool hasSelectedRelayDevice() const = 0;
    /// The relay's `reconnectWithCompletionHandler:`; the completion may come on any thread.
    virtual void reconnectWithCompletionHandler(std::function<void(bool success)> completion) = 0;
    /// `connectedZRVModelName` of the connection manager.
    virtual std::string connectedZRVModelName() const = 0;
    /// The `ssid` of the connection manager's current device.
    virtual std::string currentDeviceSSID() const = 0;
    /// Sends `stop` to the movie player of the controller.
    virtual void stopMoviePlayer(const std::shared_ptr<pf::MoviePlayerViewController>& controller) = 0;
};

/// The application's: the relay and connection managers, the movie player.
class VLStreamingProxyAppNeighbours : public VLStreamingProxyNeighbours {
public:
    bool hasSelectedRelayDevice() const override;
    void reconnectWithCompletionHandler(std::function<void(bool success)> completion) override;
    std::string connectedZRVModelName() const override;
    std::string currentDeviceSSID() const override;
    void stopMoviePlayer(const std::shared_ptr<pf::MoviePlayerViewController>& controller) override;
};

using VLStreamingProxyServicesProvider = VLServiceProvider<VLStreamingProxyNeighbours>;

/// Installs the neighbours the application has (the relay and connection managers).
void installStreamingProxyServices();
