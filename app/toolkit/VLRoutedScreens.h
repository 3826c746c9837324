#pragma once

// Stand-ins of the modal screens the router presents, made and configured as
// the router makes them (class, initialiser, resource name and the
// properties it sets), until the subsystems that own them land and replace
// each with the real screen. They record how they were made.

#include <memory>
#include <optional>
#include <string>

#include "app/notifications/VLAutoUploadFilePicker.h"
#include "app/notifications/VLGSConnectDeviceToDriveViewController.h"
#include "app/notifications/VLGettingStartedDRMContentCard.h"
#include "app/notifications/VLGettingStartedFerrowynContentCard.h"
#include "app/notifications/VLGettingStartedSharedFoldersCard.h"
#include "app/notifications/VLSecureWirelessNetworkController.h"
#include "app/notifications/VLStreamingServiceController.h"
#include "app/phone/VLViewControlleriPhone.h"
#include "app/settings/VLConnectToViewControlleriPhone.h"
#include "app/settings/VLRemoteAccessLoginViewController.h"
#include "app/settings/VLRemoteAccessTableViewController.h"
#include "app/settings/VLScannerStatusTableViewController.h"
#include "app/settings/VLWebStaticContentViewControlleriPhone.h"
#include "app/settings/VLSettingsUpdateFWForCloudServicesViewController.h"
#include "app/settings/VLZRVConnectionsTableViewController.h"
#include "app/tablet/VLFavoritesRootViewsTableViewController.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/Object.h"

/// How a routed screen was created.
class VLRoutedScreen : public VLBackgroundPlaybackViewController {
public:
    /// "init", "initWithStyle:", "initWithNibName:bundle:" or "storyboard".
    std::string initializer = "init";
    /// The table style of `initWithStyle:`.
    long style = -1;
    /// The interface file of `initWithNibName:bundle:` ("" for nil), or the storyboard name.
    std::string resourceName;
    /// The storyboard identifier the screen was instantiated under.
    std::string storyboardIdentifier;
    bool displayEnvironment = false;
    void setDisplayEnvironment(bool on) { displayEnvironment = on; }

    template <class T>
    static std::shared_ptr<T> initWithStyle(long s) {
        auto vc = std::make_shared<T>();
        vc->initializer = "initWithStyle:";
        vc->style = s;
        return vc;
    }
    template <class T>
    static std::shared_ptr<T> initWithNibName(const std::string& nib) {
        auto vc = std::make_shared<T>();
        vc->initializer = "initWithNibName:bundle:";
        vc->resourceName = nib;
        return vc;
    }
    template <class T>
    static std::shared_ptr<T> fromStoryboard(const std::string& storyboard, const std::string& identifier) {
        auto vc = std::make_shared<T>();
        vc->initializer = "storyboard";
        vc->resourceName = storyboard;
        vc->storyboardIdentifier = identifier;
        return vc;
    }
};

/// What the router sets on the filters module's root controller.
class VLFiltersModuleRoot {
public:
    virtual ~VLFiltersModuleRoot() = default;
    virtual void setCurrentFilterType(long filterType) = 0;
    virtual void setFiltersProxy(const pf::ObjectPtr& proxy) = 0;
};
