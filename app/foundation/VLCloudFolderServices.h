#pragma once

// What the cloud-folder helpers read of the data manager (the selected
// partition) and of the cloud-service manager (the root folders the device
// reported). Installed through VLServiceProvider<VLCloudFolderServices>.

#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLCloudFolderServices {
public:
    virtual ~VLCloudFolderServices() = default;

    /// The relative URL of the selected partition, percent-encoded as the
    /// device reports it; empty when the device reported none.
    virtual std::string selectedPartition() const = 0;
    /// The device URL of a cloud service's root folder (type 0 and 2 Dropbox,
    /// 1 Google Drive) as last reported; none or empty when not yet known.
    virtual std::optional<std::string> cloudRootFolderUrlForType(long cloudType) const = 0;
};

using VLCloudFolderServicesProvider = VLServiceProvider<VLCloudFolderServices>;
