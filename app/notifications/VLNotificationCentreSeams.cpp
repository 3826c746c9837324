// The notifications manager behind the seams the lower libraries declare for
// it. Until the application delegate makes the manager (its launch calls
// createNotificationsManager) the seams do what they did before: nothing.
// Store work belongs to the main thread; a call from another thread is
// handed to the main queue.

#include <functional>

#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLFerrowynNotificationsManager.h"
#include "app/notifications/VLNotificationModel.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/toolkit/UIAlertController_AlertViews.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Thread.h"

namespace {

/// Runs `work` with the manager, if one was made, on the main thread.
void notifWithManager(std::function<void(VLNotificationsManager&)> work) {
    // The manager is looked up when the block runs, not when it is queued, so one made in the
    // meantime still gets the work. With no manager the work is dropped without a sign to the
    // caller.
    auto run = [work = std::move(work)] {
        if (auto manager = VLNotificationsManager::existingInstance()) work(*manager);
    };
    // On the main thread the work is finished when this returns; from any other thread it is only
    // queued. Since queued work outlives the caller's frame, everything it captures must be held
    // by value.
    if (pf::Thread::isMainThread())
        run();
    else
        pf::DispatchQueue::main().async(run);
}

// Wraps each string as an array element in the given order; an empty list gives an empty array,
// which addNotification avoids passing on.
pf::Array notifParameterArray(const std::vector<std::string>& parameters) {
    pf::Array array;
    for (const std::string& parameter : parameters) array.push_back(parameter);
    return array;
}

// One object answers for five interfaces. It has no fields of its own: each call goes to the
// manager or to a free function, so the same instance can be handed to every one of the five
// providers.
class NotifCentreSeams final : public VLActivityNotifications,
                               public VLAlertNotifications,
                               public VLDeviceStatusNotices,
                               public VLNotificationsStateSource,
                               public VLNotificationCentreServices {
public:
    // ---- The file operations' activity records.
    void addActivityNotification(long activityType, long status, const pf::Dictionary& activityInfo) override {
        // The activity dictionary is copied into the block because the caller's reference may be
        // gone by the time it runs. The panel is refreshed only when the manager reports that it
        // added a record.
        notifWithManager([activityType, status, activityInfo](VLNotificationsManager& manager) {
            if (manager.addActivityNotification(activityType, status, activityInfo)) manager.updateNotificationsUI();
        });
    }
    void updateNotificationsUI() override {
        // Counting starts on any thread.
        if (auto manager = VLNotificationsManager::existingInstance()) manager->updateNotificationsUI();
    }
    // The leading :: is needed here and in the other conversions of the same name: without it the
    // call would find this member and recurse without end.
    long activityTypeFromFileOperationType(long operationType) const override {
        return ::activityTypeFromFileOperationType(operationType);
    }
    std::string stringFromActivityType(long activityType) const override {
        return ::stringFromActivityType(activityType);
    }
    // Built on the calling thread without asking for a manager, so it also works before
    // createNotificationsManager has run.
    pf::Value dummyActivityItem(long activityType, long status, double progress,
                                const pf::Dictionary& activityUserInfo) const override {
        return pf::Value(
            VLDummyActivityItem::dummyActivityItemWithType(activityType, status, progress, activityUserInfo));
    }
    pf::Dictionary convertDictionaryForActivityNotification(const pf::Dictionary& dictionary) const override {
        return ::convertDictionaryForActivityNotification(dictionary);
    }

    // ---- The alert catalogue's notices.
    void addNotification(const std::string& title, const std::string& message,
                         const std::vector<std::string>& titleParameters,
                         const std::vector<std::string>& messageParameters, long type, long identifierType) override {
        // An empty parameter list is passed as a null value, not as an empty array; a list of two
        // strings becomes an array of two.
        pf::Value titles = titleParameters.empty() ? pf::Value() : pf::Value(notifParameterArray(titleParameters));
        pf::Value messages =
            messageParameters.empty() ? pf::Value() : pf::Value(notifParameterArray(messageParameters));
        // Captures by copy, as title and message are references that may be dead when the main
        // queue reaches the block.
        notifWithManager([=](VLNotificationsManager& manager) {
            (void)manager.addNotificationWithTitle(title, message, titles, messages, type, identifierType);
        });
    }

    // ---- The device notices.
    void addLowDiskSpaceNotification() override {
        notifWithManager([](VLNotificationsManager& m) { (void)m.addLowDiskSpaceNotification(); });
    }
    void removeLowDiskSpaceNotification() override {
        notifWithManager([](VLNotificationsManager& m) { (void)m.removeLowDiskSpaceNotification(); });
    }
    void addDatabaseIndexingNotification() override {
        notifWithManager([](VLNotificationsManager& m) { (void)m.addDatabaseIndexingNotification(); });
    }
    void removeDatabaseIndexingNotification() override {
        notifWithManager([](VLNotificationsManager& m) { (void)m.removeDatabaseIndexingNotification(); });
    }
    void addUnsecuredWirelessRouterConnectionNotification() override {
        notifWithManager([](VLNotificationsManager& m) { (void)m.addUnsecuredWirelessRouterConnectionNotification(); });
    }
    void removeNotificationWithIdentifier(long identifierType) override {
        notifWithManager(
            [identifierType](VLNotificationsManager& m) { (void)m.removeNotificationWithIdentifier(identifierType); });
    }

    // ---- The badge button.
    std::optional<pf::Dictionary> lastNotificationsState() const override {
        // The caller needs the answer at once, so this asks the manager on the calling thread
        // instead of queueing. No manager gives nullopt.
        auto manager = VLNotificationsManager::existingInstance();
        return manager ? manager->lastNotificationsState() : std::nullopt;
    }

    // ---- The application delegate, the lessons, the firmware notices and the device work.
    void createNotificationsManager() override { (void)VLNotificationsManager::sharedInstance(); }
    void removeFerrowynNotification() override {
        notifWithManager([](VLNotificationsManager& m) { m.removeFerrowynNotification(); });
    }
    // Also answered on the calling thread. Before the manager exists the answer is false, the same
    // as for a notification that isn't completed.
    bool checkIfNotificationIsCompleted(long identifierType) const override {
        auto manager = VLNotificationsManager::existingInstance();
        return manager && manager->checkIfNotificationIsCompleted(identifierType);
    }
    // Called off the main thread, this returns before the mark is made, so
    // checkIfNotificationIsCompleted asked straight afterwards may still give the old answer.
    void markNotificationAsCompleted(long identifierType, bool completed) override {
        notifWithManager([identifierType, completed](VLNotificationsManager& m) {
            (void)m.markNotification(identifierType, completed);
        });
    }
    void addFirmwareUpgradeNotification() override {
        notifWithManager([](VLNotificationsManager& m) { (void)m.addFirmwareUpgradeNotification(); });
    }
    void addZRVDeviceRebootNotification() override {
        notifWithManager([](VLNotificationsManager& m) { (void)m.addZRVDeviceRebootNotification(); });
    }
    // Does not make the manager: unless createNotificationsManager has come first, the request is
    // lost and not kept for later.
    void setupTasks() override {
        notifWithManager([](VLNotificationsManager& m) { m.setupTasks(); });
    }
    void addLowBatteryNotification(long percentage) override {
        notifWithManager([percentage](VLNotificationsManager& m) { (void)m.addLowBatteryNotification(percentage); });
    }
    void removeLowBatteryNotification() override {
        notifWithManager([](VLNotificationsManager& m) { (void)m.removeLowBatteryNotification(); });
    }
};

/// The confirmation of the NAS file-manager offer hands its "Go" to the offer.
class NotifFerrowynOffer final : public VLFileBrowserOffer {
public:
    // Runs on the calling thread and goes to a different manager, so whether
    // VLNotificationsManager exists plays no part.
    void handleFerrowynConfirmationAction(const std::shared_ptr<pf::ViewController>& presenter) override {
        VLFerrowynNotificationsManager::sharedInstance()->handleFerrowynConfirmationAction(presenter);
    }
    // Null while there is no application delegate, so callers must check the result.
    std::shared_ptr<pf::ViewController> currentViewController() const override {
        auto delegate = VLAppDelegateProvider::current();
        return delegate ? delegate->currentViewController() : nullptr;
    }
};

}  // namespace

// The entity adder is registered before any provider is set, so the notification entities are
// already announced to the object model when the first call can come through a seam. The manager
// itself is not made here; that waits for createNotificationsManager.
void VLInstallNotificationCentre() {
    VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
    auto seams = std::make_shared<NotifCentreSeams>();
    VLActivityNotificationsProvider::setCurrent(seams);
    VLAlertNotificationsProvider::setCurrent(seams);
    VLDeviceStatusNoticesProvider::setCurrent(seams);
    VLNotificationsStateSourceProvider::setCurrent(seams);
    VLNotificationCentreServicesProvider::setCurrent(seams);
    VLFileBrowserOfferProvider::setCurrent(std::make_shared<NotifFerrowynOffer>());
}

// Undoes the installation with the entity adder last, so no provider offers the seams once the
// entities are withdrawn. Blocks already queued still run, as they hold their own arguments and
// not the seam object. A seam added to the installation needs its line here too.
void VLUninstallNotificationCentre() {
    VLActivityNotificationsProvider::setCurrent(nullptr);
    VLAlertNotificationsProvider::setCurrent(nullptr);
    VLDeviceStatusNoticesProvider::setCurrent(nullptr);
    VLNotificationsStateSourceProvider::setCurrent(nullptr);
    VLNotificationCentreServicesProvider::setCurrent(nullptr);
    VLFileBrowserOfferProvider::setCurrent(nullptr);
    VLRemoveObjectModelEntityAdder(VLAddNotificationModelEntities);
}
