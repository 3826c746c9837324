#pragma once

// Opens the screen a notification's action points to. The application
// delegate makes one on first use (through the factory that the program
// installs) and keeps it; the panel reaches it through redirectionHandler().

#include <memory>

#include "platform/foundation/Object.h"

class VLRedirectionHandler : public pf::Object {
public:
    ~VLRedirectionHandler() override = default;
    /// Whether the action was carried out; `sender` is the acting screen.
    virtual bool redirectForNotificationAction(long action, const pf::ObjectPtr& sender);
    std::string className() const override { return "VLRedirectionHandler"; }
};

/// Has the application delegate make a VLRedirectionHandler on first use.
void VLInstallRedirectionHandler();
void VLUninstallRedirectionHandler();
