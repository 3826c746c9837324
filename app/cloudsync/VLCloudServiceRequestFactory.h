#pragma once

// The network manager's cloud request objects: the request classes by name,
// each behind the network manager's request interface, which starts a call
// by its selector with its arguments and hears the class's one callback.
// Installed at launch through VLCloudRequestFactoryProvider.

#include <memory>
#include <string>

#include "app/connection/VLDeviceStatusNeighbours.h"

class VLCloudServiceRequestFactory : public VLCloudRequestFactory {
public:
    /// "VLCloudStatusAPI", "VLCloudAuthAPI", "VLCloudDisableAPI", "VLCloudGetSyncFoldersAPI",
    /// "VLCloudSetSyncFoldersAPI", "VLCloudSyncStartStopAPI", "VLCloudSyncStatusAPI",
    /// "VLCloudGetRootFoldersAPI"; none for another name.
    std::shared_ptr<VLCloudRequest> makeRequest(const std::string& className) override;
};
