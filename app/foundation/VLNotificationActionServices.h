#pragma once

// What the application delegate's neighbours ask of the notifications'
// redirection: carrying out a notification's action (the open-notifications
// lesson when the application becomes active). The redirection handler
// installs it at launch; until then an action does nothing.

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Object.h"

class VLNotificationActionServices {
public:
    virtual ~VLNotificationActionServices() = default;
    /// Whether the action was carried out.
    virtual bool performNotificationAction(long action, const pf::ObjectPtr& sender) = 0;
};

using VLNotificationActionServicesProvider = VLServiceProvider<VLNotificationActionServices>;
