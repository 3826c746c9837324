#pragma once

// The in-app notification centre as the launch, the lessons, the firmware
// assistant and the connection manager's device work reach it where their
// own neighbour interfaces mix it with other services. The centre lives in a
// library these cannot name; it installs its implementation through
// VLServiceProvider at launch. Until then nothing is stored or counted.

#include <memory>

#include "app/foundation/VLServiceProvider.h"

class VLNotificationCentreServices {
public:
    virtual ~VLNotificationCentreServices() = default;

    // The application delegate.
    /// Makes the notifications manager (once).
    virtual void createNotificationsManager() {}
    virtual void removeFerrowynNotification() {}
    /// Whether the stored notification of the identifier type is complete; NO when none is stored.
    virtual bool checkIfNotificationIsCompleted(long identifierType) const {
        (void)identifierType;
        return false;
    }

    // Lessons.
    virtual void markNotificationAsCompleted(long identifierType, bool completed) {
        (void)identifierType, (void)completed;
    }

    // Firmware notices: 26 an update is due, 27 the device must restart.
    virtual void addFirmwareUpgradeNotification() {}
    virtual void addZRVDeviceRebootNotification() {}
    virtual void removeNotificationWithIdentifier(long identifierType) { (void)identifierType; }

    // The connection manager's device work.
    virtual void setupTasks() {}
    virtual void addLowBatteryNotification(long percentage) { (void)percentage; }
    virtual void removeLowBatteryNotification() {}
    virtual void removeDatabaseIndexingNotification() {}
};

using VLNotificationCentreServicesProvider = VLServiceProvider<VLNotificationCentreServices>;

/// The installed centre, or one that does nothing.
inline std::shared_ptr<VLNotificationCentreServices> VLNotificationCentre() {
    if (auto installed = VLNotificationCentreServicesProvider::current()) return installed;
    static const std::shared_ptr<VLNotificationCentreServices> nothing =
        std::make_shared<VLNotificationCentreServices>();
    return nothing;
}
