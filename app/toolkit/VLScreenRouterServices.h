#pragma once

// What the screen router reads of the connection manager, the API table,
// the application delegate, the filters module and cloud sync. The
// composition installs it through VLServiceProvider<VLScreenRouterServices>;
// without it (a composition fault, reported) the entries with preconditions refuse.

#include <memory>
#include <string>

#include "app/foundation/VLServiceProvider.h"

namespace pf {
class ViewController;
}

/// Makes the filters module's root controller; the filters module installs it at launch.
class VLFiltersModuleFactory {
public:
    virtual ~VLFiltersModuleFactory() = default;
    virtual std::shared_ptr<pf::ViewController> filtersModuleRootViewController() const = 0;
};

using VLFiltersModuleFactoryProvider = VLServiceProvider<VLFiltersModuleFactory>;

/// The English name of a cloud service type: 0 and 2 Dropbox, 1 Google Drive,
/// 3 Cloud Storage, "" for others.
inline std::string VLCloudNameFromType(long cloudType) {
    switch (cloudType) {
        case 0:
        case 2:
            return "Dropbox";
        case 1:
            return "Google Drive";
        case 3:
            return "Cloud Storage";
        default:
            return "";
    }
}

class VLScreenRouterServices {
public:
    virtual ~VLScreenRouterServices() = default;

    // Connection manager.
    /// 1 while the device's service is up.
    virtual long serviceOK() const = 0;
    virtual bool isAPMode() const = 0;
    virtual bool wifiMode() const = 0;
    virtual bool internetReachable() const = 0;
    virtual bool isConnectedThroughRouter() const = 0;
    virtual bool isBrisolaDevice() const = 0;

    // API versions.
    virtual bool isEconoModeStatusSupported() const = 0;
    virtual bool isScannerStatusSupported() const = 0;
    virtual bool isRevisionOfAPI(const std::string& api, const std::string& minimum) const = 0;

    // Application delegate.
    virtual bool shouldPostponeDisplayingModals() const = 0;
    /// The getting-started screens' controller, or none.
    virtual std::shared_ptr<pf::ViewController> gettingStartedViewController() const = 0;
    virtual bool isDuringGettingStartedFlow() const = 0;

    // Filters module and cloud sync.
    /// The root controller of the filters module, a new one each time.
    virtual std::shared_ptr<pf::ViewController> filtersModuleRootViewController() const = 0;
    /// The English name of a cloud service type (the router localises it).
    virtual std::string cloudNameFromType(long cloudType) const = 0;
};

using VLScreenRouterServicesProvider = VLServiceProvider<VLScreenRouterServices>;
