#pragma once

// What the screen router reads of the connection manager, the API table,
// the application delegate, the filters module and cloud sync. Installed
// through VLServiceProvider<VLScreenRouterServices>; until then the service
// is down, nothing is supported, there is no internet and no getting-started
// screen, so the entries with preconditions refuse.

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

class VLScreenRouterServices {
public:
    virtual ~VLScreenRouterServices() = default;

    // Connection manager.
    /// 1 while the device's service is up.
    virtual long serviceOK() const { return 0; }
    virtual bool isAPMode() const { return false; }
    virtual bool wifiMode() const { return false; }
    virtual bool internetReachable() const { return false; }
    virtual bool isConnectedThroughRouter() const { return false; }
    virtual bool isBrisolaDevice() const { return false; }

    // API versions.
    virtual bool isEconoModeStatusSupported() const { return false; }
    virtual bool isScannerStatusSupported() const { return false; }
    virtual bool isRevisionOfAPI(const std::string& api, const std::string& minimum) const {
        (void)api, (void)minimum;
        return false;
    }

    // Application delegate.
    virtual bool shouldPostponeDisplayingModals() const { return false; }
    /// The getting-started screens' controller, or none.
    virtual std::shared_ptr<pf::ViewController> gettingStartedViewController() const { return nullptr; }
    virtual bool isDuringGettingStartedFlow() const { return false; }

    // Filters module and cloud sync.
    /// The root controller of the filters module, a new one each time; none
    /// while no module is installed.
    virtual std::shared_ptr<pf::ViewController> filtersModuleRootViewController() const {
        auto factory = VLFiltersModuleFactoryProvider::current();
        return factory ? factory->filtersModuleRootViewController() : nullptr;
    }
    /// The English name of a cloud service type (the router localises it):
    /// 0 and 2 Dropbox, 1 Google Drive, 3 Cloud Storage, none for others.
    virtual std::string cloudNameFromType(long cloudType) const {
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
};

using VLScreenRouterServicesProvider = VLServiceProvider<VLScreenRouterServices>;
