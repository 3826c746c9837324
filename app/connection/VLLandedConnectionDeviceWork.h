#pragma once

// The connection manager's device work as the landed parts do it: the API
// list and the gates read from it on the API versions manager, and the
// restore and stop of the file-operation queue on the network manager. The
// application installs it at launch; what it does not override keeps the
// base's answers until its part lands.

#include <memory>

#include "app/connection/VLConnectionNeighbours.h"

class VLLandedConnectionDeviceWork : public VLConnectionDeviceWork {
public:
    // API versions.
    bool hasAvailableAPIs() const override;
    void clearAvailableAPIs() override;
    void getAPIVersions() override;
    bool isScannerStatusSupported() const override;
    bool isGetHostnameAPIAvailable() const override;
    // File-operation queue.
    void restoreFileOperations() override;
    void cancelFileOperationsAndProgressWithoutRemovingDBEntry() override;
};

/// Installs the landed device work (and the API versions manager's gates) for the connection manager.
void VLInstallLandedConnectionDeviceWork();
