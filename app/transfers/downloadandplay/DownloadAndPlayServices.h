#pragma once

// What the download-and-play proxy asks of the rest of the application: the
// connection manager (is a NAS connected, turn on the device's own
// download-and-play mode) and the application delegate (the idle timer).
// The relay's reconnect and the alert texts come from the relay streaming
// proxy's neighbours. Installed at launch; tests install fakes.

#include "app/foundation/VLServiceProvider.h"

class DownloadAndPlayNeighbours {
public:
    virtual ~DownloadAndPlayNeighbours() = default;
    /// `isConnectedToNASDevice` of the connection manager.
    virtual bool isConnectedToNASDevice() const = 0;
    /// `enableDownloadAndPlay` of the connection manager.
    virtual void enableDownloadAndPlay() = 0;
    /// `enableSystemIdleTimer` of the application delegate.
    virtual void enableSystemIdleTimer() = 0;
};

using DownloadAndPlayServicesProvider = VLServiceProvider<DownloadAndPlayNeighbours>;

/// Installs the application's neighbours and makes the network manager
/// create this proxy (createProxyManager).
void installDownloadAndPlayServices();
