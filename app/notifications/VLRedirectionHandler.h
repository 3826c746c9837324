#pragma once

// Opens the screen a notification's action points to. The application
// delegate makes one on first use (through the factory that the program
// installs) and keeps it; the panel reaches it through redirectionHandler().
// Keeps no state; main thread only.

#include <memory>

#include "platform/foundation/Object.h"

namespace pf {
class ViewController;
}

class VLRedirectionHandler : public pf::Object {
public:
    ~VLRedirectionHandler() override = default;
    /// Whether the action was carried out (NO: it stays open). `sender` is
    /// the object that asked; only the rating action's alert uses it.
    virtual bool redirectForNotificationAction(long action, const pf::ObjectPtr& sender);
    /// The current screen: the root screen of the idiom (a navigation
    /// controller's first screen), or none.
    std::shared_ptr<pf::ViewController> currentBaseViewController() const;
    /// The root screens set this while the moments module is shown over them.
    static bool isMomentsScreen(const std::shared_ptr<pf::ViewController>& screen);
    /// NO on the device's access point, or on its Wi-Fi or a router without internet.
    static bool internetConnectionSeemsOK();
    std::string className() const override { return "VLRedirectionHandler"; }
};

/// Has the application delegate make a VLRedirectionHandler on first use,
/// and its neighbours' notification actions go to it.
void VLInstallRedirectionHandler();
void VLUninstallRedirectionHandler();
