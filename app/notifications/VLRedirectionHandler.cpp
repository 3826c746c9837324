#include "app/notifications/VLRedirectionHandler.h"

#include "app/core/VLPelloranAppDelegate.h"

bool VLRedirectionHandler::redirectForNotificationAction(long, const pf::ObjectPtr&) {
    // The screens of the actions are not wired yet: nothing opens.
    return false;
}

void VLInstallRedirectionHandler() {
    VLPelloranAppDelegate::setRedirectionHandlerFactory([] { return std::make_shared<VLRedirectionHandler>(); });
}

void VLUninstallRedirectionHandler() { VLPelloranAppDelegate::setRedirectionHandlerFactory(nullptr); }
