#pragma once

// What the content tables read of their neighbours beyond the connection
// (VLConnectionServices, VLWebServiceConnection) and the API gates
// (VLWebServiceFeatureGates): the cloud-sync manager's sign-in state and the
// API-versions manager's revision checks.
// Installed through VLServiceProvider<VLContentServices> at launch; a missing
// one is reported, and then no cloud service counts as signed in.

#include <memory>
#include <string>

#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/webservice/VLWebServiceServices.h"

class VLContentServices {
public:
    virtual ~VLContentServices() = default;
    /// Whether the cloud service (0 Dropbox, 1 Google Drive) is available on
    /// the device and signed in.
    virtual bool isLoggedIn(long cloudType) const = 0;
    /// The API-versions manager: the device's revision of the API is at
    /// least the given one.
    virtual bool isRevisionOfAPI(const std::string& api, const std::string& revision) const = 0;
};

using VLContentServicesProvider = VLServiceProvider<VLContentServices>;

/// The installed services; a missing one is reported, then answers no.
std::shared_ptr<VLContentServices> contentServices();
// The installed services, or ones that know nothing.
std::shared_ptr<VLWebServiceConnection> contentConnection();
std::shared_ptr<VLWebServiceFeatureGates> contentGates();
/// The connection services, or none while none is installed.
std::shared_ptr<VLConnectionServices> contentConnectionServices();
