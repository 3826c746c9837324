/*
 * Adds, completes and removes the application's stored notifications, going through
 * persistenceHandler_ with the application delegate's managed object context. New records are
 * built from given texts, from templates looked up by identifier type, or from activity data, and
 * most changes end in an interface refresh. sharedInstance() publishes the manager, starts
 * observation and then seeds the first notifications, in that order. From then on, changes of the
 * device id and the service state arrive in observeValueForKeyPath, move to the main thread and
 * there clear the old device's records, set up tasks or rerun the getting-started flow. Property
 * changes on stored objects are saved later, by a block that saveAndUpdate queues on the main
 * queue.
 */
#include "app/notifications/VLNotificationsManager.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/NSObject+PlistAdditions.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/notifications/VLActivityNotification.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLFlowNotification.h"
#include "app/notifications/VLMessageNotification.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Thread.h"

namespace {

// A function-local static is built on first use, so the mutex exists even when another static's
// constructor asks for the manager.
std::mutex& notifManagerSlotMutex() {
    static std::mutex m;
    return m;
}

// Hands out a reference to the slot itself, so callers must hold notifManagerSlotMutex() for as
// long as they read or write through it.
std::shared_ptr<VLNotificationsManager>& notifManagerSlot() {
    static std::shared_ptr<VLNotificationsManager> slot;
    return slot;
}

/// The property-list form of an adder's parameters: an array joined, a string as it is.
std::optional<std::string> notifStoredParameters(const pf::Value& parameters) {
    // No parameters gives nullopt, and the adder then leaves the key out of the record instead of
    // storing an empty text.
    if (!parameters.hasValue()) return std::nullopt;
    pf::Value storable = plistStorableVersion(parameters);
    if (const pf::Array* entries = storable.array()) return joinNotificationList(*entries);
    if (const std::string* text = storable.string()) return *text;
    // A value that is neither an array nor a string after conversion is dropped in the same way.
    return std::nullopt;
}

// Finished means that no more progress will come, not that it went well: a failed or cancelled
// activity is stored as complete too.
bool notifIsFinishedStatus(long status) {
    return status == kVLActivityStatusTypeCancelled || status == kVLActivityStatusTypeFailed ||
           status == kVLActivityStatusTypeComplete;
}

}  // namespace

// MARK: - Creation

VLNotificationsManager::VLNotificationsManager() = default;

// Removal passes this, since shared_from_this() can no longer be used in a destructor. After
// resetSharedInstance the connection is already released and the call does nothing.
VLNotificationsManager::~VLNotificationsManager() {
    stopObserving();
}

std::shared_ptr<VLNotificationsManager> VLNotificationsManager::sharedInstance() {
    std::shared_ptr<VLNotificationsManager> manager;
    {
        std::lock_guard lock(notifManagerSlotMutex());
        // Whoever finds the slot filled returns at once, which includes calls made during seeding.
        // Another thread can thus receive the manager before its first notifications are stored.
        if (notifManagerSlot()) return notifManagerSlot();
        manager = std::make_shared<VLNotificationsManager>();
        // Must precede the seeding below: a nested sharedInstance() call then finds this object
        // instead of creating and seeding a second one.
        notifManagerSlot() = manager;
    }
    // Outside the lock: seeding reaches the shared instance through the seams.
    manager->startObserving();
    manager->setupInitialNotifications();
    return manager;
}

// Never creates the manager, so the result is null before the first sharedInstance() call and
// after a reset. Use it where asking must not trigger seeding.
std::shared_ptr<VLNotificationsManager> VLNotificationsManager::existingInstance() {
    std::lock_guard lock(notifManagerSlotMutex());
    return notifManagerSlot();
}

void VLNotificationsManager::resetSharedInstance() {
    std::shared_ptr<VLNotificationsManager> old;
    {
        std::lock_guard lock(notifManagerSlotMutex());
        // The swap empties the slot under the lock, while stopping the observation and possibly
        // destroying the manager happen after it is released. Other holders of the pointer keep
        // the old object alive, but it no longer observes.
        old.swap(notifManagerSlot());
    }
    if (old) old->stopObserving();
}

// The manager must already be owned by a shared_ptr, as shared_from_this() throws otherwise; that
// is why the constructor does not call this.
void VLNotificationsManager::startObserving() {
    // The connection is kept so that stopObserving removes the observers from the very object they
    // were added to, even if the neighbours later return another one.
    observedConnection_ = VLNotificationsNeighbours()->connectionManager();
    if (!observedConnection_) return;
    // Both values are requested because the change handlers compare old with new to ignore
    // notifications that change nothing.
    const unsigned options = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    kvoProxyAddObserver(observedConnection_, shared_from_this(), kVLUID, options, nullptr);
    kvoProxyAddObserver(observedConnection_, shared_from_this(), kVLServiceOK, options, nullptr);
}

void VLNotificationsManager::stopObserving() {
    if (!observedConnection_) return;
    kvoProxyRemoveObserver(observedConnection_, this, kVLUID);
    kvoProxyRemoveObserver(observedConnection_, this, kVLServiceOK);
    // Clearing the pointer makes a second call harmless, which matters because both the reset and
    // the destructor get here.
    observedConnection_.reset();
}

// Looked up on each call and not cached, so it follows a change of delegate. The result is null
// when neither source gives a delegate.
pf::ManagedObjectContextPtr VLNotificationsManager::context() const {
    std::shared_ptr<VLPelloranAppDelegate> delegate = VLAppDelegateProvider::current();
    if (!delegate) delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->managedObjectContext() : nullptr;
}

// With no UID this is the empty string, so records added at that time carry a blank device.
std::string VLNotificationsManager::currentDeviceID() const {
    return VLNotificationsNeighbours()->UID().value_or(std::string());
}

std::string VLNotificationsManager::currentDeviceName() const {
    return VLNotificationsNeighbours()->currentDeviceName();
}

// MARK: - Adding

bool VLNotificationsManager::addNotificationWithData(const pf::Dictionary& data) {
    const pf::ManagedObjectContextPtr ctx = context();
    std::shared_ptr<VLGenericNotification> stored;
    // A missing class means a message notification. The dictionaries built by
    // addNotificationWithTitle depend on this, as they set no class key.
    const pf::Value& className = data[kVLNotificationClassKey];
    // Only the notification classes by name: no class is looked up from resource text.
    if (!className.hasValue() || (className.isString() && *className.string() == kVLMessageNotificationIdentifier)) {
        stored = persistenceHandler_.insertMessageNotification(data, ctx, true);
    } else if (className.isString() && *className.string() == kVLActivityNotificationIdentifier) {
        stored = persistenceHandler_.insertActivityNotification(data, ctx, true);
    } else if (className.isString() && *className.string() == kVLFlowNotificationIdentifier) {
        // A flow without a details array is still stored, with an empty list of details.
        const pf::Array* details = data[kVLNotificationFlowDetailsKey].array();
        stored = persistenceHandler_.insertFlowNotification(data, details ? *details : pf::Array{}, ctx, true);
    } else {
        VLFileLog(2, 1, "A notification of class %@ is not stored: it names no notification class", className);
        return false;
    }
    // A failed insert returns before the refresh, so true means both stored and shown to the
    // interface.
    if (!stored) return false;
    updateNotificationsUI();
    return true;
}

// The uniqueness check comes first and may delete an older record of the same type, so it has to
// run before the insert; afterwards it could count or delete the new record itself.
bool VLNotificationsManager::addNotificationWithTitle(const std::optional<std::string>& title,
                                                      const pf::Value& titlePrameters,
                                                      const std::optional<std::string>& message,
                                                      const pf::Value& messageParameters, long type,
                                                      long identifierType, long actionType,
                                                      const std::optional<std::string>& deviceID) {
    if (!checkForUniquenessAndDeleteIfPossibleNotificationsWithIdentifier(identifierType)) return false;
    pf::Dictionary data;
    data.set(kVLNotificationTypeKey, stringFromNotificationType(type));
    data.set(kVLNotificationIdentifierTypeKey, stringFromNotificationIdentifierType(identifierType));
    data.set(kVLNotificationCreationTimeKey, pf::Date::now());
    // Only nullopt selects the current device. An engaged but empty string is stored as given,
    // which is how a caller can ask for a blank device.
    data.set(kVLNotificationDeviceIDKey, deviceID ? *deviceID : currentDeviceID());
    data.set(kVLNotificationTitleKey, title.value_or(std::string()));
    data.set(kVLNotificationMessageKey, message.value_or(std::string()));
    // The parameter keys are present only when there is something to store, while title and
    // message are always set, to an empty text if need be.
    if (auto stored = notifStoredParameters(titlePrameters)) data.set(kVLNotificationTitleParametersKey, *stored);
    if (auto stored = notifStoredParameters(messageParameters)) data.set(kVLNotificationMessageParametersKey, *stored);
    data.set(kVLNotificationActionTypeKey, stringFromNotificationActionType(actionType));
    return addNotificationWithData(data);
}

// Mind the order: this overload takes the message before the title parameters, the full one takes
// the title parameters before the message. The call below swaps them back.
bool VLNotificationsManager::addNotificationWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& message,
                                                      const pf::Value& titleParameters,
                                                      const pf::Value& messageParameters, long type,
                                                      long identifierType) {
    return addNotificationWithTitle(title, titleParameters, message, messageParameters, type, identifierType,
                                    kVLNotificationActionTypeNone, std::nullopt);
}

bool VLNotificationsManager::addNotificationWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& message, long type,
                                                      long identifierType) {
    return addNotificationWithTitle(title, message, pf::Value(), pf::Value(), type, identifierType);
}

// True means the caller may insert. Types that need no uniqueness pass at once; unique types that
// cannot be replaced pass only while none is stored; replaceable ones have their stored records
// deleted first.
bool VLNotificationsManager::checkForUniquenessAndDeleteIfPossibleNotificationsWithIdentifier(long identifierType) {
    if (!notificationIdentifierRequiresUniqueness(identifierType)) return true;
    const pf::ManagedObjectContextPtr ctx = context();
    if (!notificationIdentifierCanBeReplaced(identifierType)) {
        std::optional<VLNotificationList> stored =
            persistenceHandler_.fetchNotificationsForIdentifierType(identifierType, ctx);
        // A fetch without a list lets the insert go ahead, the same reading as in isMissing.
        return !stored || stored->empty();
    }
    // The delete result is the answer, so a delete that reports false also stops the new
    // notification.
    return persistenceHandler_.deleteNotificationsForIdentifierType(identifierType, ctx, true);
}

// Updates in place if it can, otherwise inserts from the template. Example:
// addLowBatteryNotification(20) inserts a record, and a following call with 10 changes that
// record's message parameter to 10 without adding a second one.
bool VLNotificationsManager::addStoredNotificationWIthIdentifier(long identifierType,
                                                                 const std::optional<pf::Array>& titleParameters,
                                                                 const std::optional<pf::Array>& messageParameters) {
    std::optional<VLNotificationList> stored =
        persistenceHandler_.fetchNotificationsForIdentifierType(identifierType, context());
    if (stored && !stored->empty()) {
        // The stored one keeps its device, flags and creation time.
        const std::shared_ptr<VLGenericNotification>& first = stored->front();
        first->setupTitleParametersArray(titleParameters);
        // Message parameters exist on message notifications only. For another class the cast gives
        // null and just the title parameters change.
        if (auto message = std::dynamic_pointer_cast<VLMessageNotification>(first))
            message->setupMessageParametersArray(messageParameters);
        saveAndUpdate();
        return true;
    }
    std::optional<pf::Dictionary> data = dictionaryRepresentationForIdentifierType(identifierType);
    if (!data) return false;
    // Ties the new record to the connected device, so deviceChangedFrom removes it once that
    // device is replaced.
    data->set(kVLNotificationDeviceIDKey, currentDeviceID());
    // When there is nothing to join, the key is not touched and parameters that the template
    // brings along survive.
    if (auto joined = joinNotificationList(titleParameters)) data->set(kVLNotificationTitleParametersKey, *joined);
    if (auto joined = joinNotificationList(messageParameters)) data->set(kVLNotificationMessageParametersKey, *joined);
    return addNotificationWithData(*data);
}

// The arguments win over activityInfo: type, identifier type, completion, activity type and status
// are always overwritten. Creation time, completion time, device and item count are filled in only
// when absent. There is no uniqueness check, so each successful call adds a record.
bool VLNotificationsManager::addActivityNotification(long activityType, long status,
                                                     const pf::Dictionary& activityInfo) {
    pf::Dictionary data = activityInfo;
    data.set(kVLNotificationTypeKey, stringFromNotificationType(kVLNotificationTypeActivity));
    const bool finished = notifIsFinishedStatus(status);
    data.set(kVLNotificationIdentifierTypeKey,
             stringFromNotificationIdentifierType(finished ? kVLNotificationIdentifierTypeCompleteActivity
                                                           : kVLNotificationIdentifierTypeIncompleteActivity));
    // Flag and identifier type come from the same test and must agree: a failed activity gets the
    // complete type and true, an unfinished one the incomplete type and false.
    data.set(kVLNotificationCompleteKey, finished);
    if (!data.contains(kVLNotificationCreationTimeKey)) data.set(kVLNotificationCreationTimeKey, pf::Date::now());
    // An unfinished activity gets no completion time from here, though one already in activityInfo
    // is left in place.
    if (finished && !data.contains(kVLNotificationCompletionTimeKey))
        data.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    if (!data.contains(kVLNotificationDeviceIDKey)) data.set(kVLNotificationDeviceIDKey, currentDeviceID());
    if (!data.contains(kVLNotificationActivityNrOfSourceItemsKey))
        data.set(kVLNotificationActivityNrOfSourceItemsKey, 1);
    data.set(kVLNotificationActivityTypeKey, stringFromActivityType(activityType));
    data.set(kVLNotificationActivityStatusKey, stringFromActivityStatusType(status));
    // Goes straight to the handler because the class is known; the interface refresh of
    // addNotificationWithData is therefore not part of this path.
    return persistenceHandler_.insertActivityNotification(data, context(), true) != nullptr;
}

bool VLNotificationsManager::addFirmwareUpgradeNotification() {
    // The model name is read now and stored as text, so the record keeps it even if another model
    // is connected later.
    return addNotificationWithTitle(kVLUpdate, pf::Value(), kVLConnectDeviceToInternetAlert,
                                    pf::Array{VLNotificationsNeighbours()->connectedZRVModelName()},
                                    kVLNotificationTypeLesson, kVLNotificationIdentifierTypeFirmwareUpdate,
                                    kVLNotificationActionTypeNone, std::nullopt);
}

bool VLNotificationsManager::addZRVDeviceRebootNotification() {
    return addNotificationWithTitle(kVLFirmwareAvailableTitle, pf::Value(), kVLFirmwareAvailableBody, pf::Value(),
                                    kVLNotificationTypeLesson, kVLNotificationIdentifierTypeRebootNeeded,
                                    kVLNotificationActionTypeNone, std::nullopt);
}

bool VLNotificationsManager::addUnsecuredWirelessNetworkNotification() {
    return addNotificationWithTitle(kVLUnsecuredWirelessNetworkTitle, pf::Value(), kVLUnsecuredWirelessNetworkBody,
                                    pf::Value(), kVLNotificationTypeWarning,
                                    kVLNotificationIdentifierTypeSecureWirelessNetwork,
                                    kVLNotificationActionTypeSecureWirelessNetwork, std::nullopt);
}

bool VLNotificationsManager::addUnsecuredWirelessRouterConnectionNotification() {
    return addNotificationWithTitle(std::string(), pf::Value(), kVLUnsecuredWirelessRouterConnectionBody, pf::Value(),
                                    kVLNotificationTypeWarning, kVLNotificationIdentifierTypeSecureRouterConnection,
                                    kVLNotificationActionTypeSecureRouterConnection, std::nullopt);
}

bool VLNotificationsManager::addFerrowynGSCardNotification() {
    return addNotificationWithTitle(kVLFerrowynGSCardTitle, pf::Value(), std::string(), pf::Value(),
                                    kVLNotificationTypeLesson, kVLNotificationIdentifierTypeFerrowynCard,
                                    kVLNotificationActionTypeFerrowynCard, std::nullopt);
}

bool VLNotificationsManager::addSharedFoldersGSCardNotification() {
    return addNotificationWithTitle(kVLSharedFoldersGSCardTitle, pf::Value(), std::string(), pf::Value(),
                                    kVLNotificationTypeLesson, kVLNotificationIdentifierTypeSharedFoldersCard,
                                    kVLNotificationActionTypeSharedFoldersCard, std::nullopt);
}

bool VLNotificationsManager::addFerrowynNotification() {
    return addStoredNotificationWIthIdentifier(kVLNotificationIdentifierTypeFerrowyn, std::nullopt, std::nullopt);
}

bool VLNotificationsManager::addLowBatteryNotification(long batteryLevel) {
    // The level is the message's single parameter. Repeated warnings update the stored record
    // instead of piling up.
    return addStoredNotificationWIthIdentifier(kVLNotificationIdentifierTypeLowBattery, std::nullopt,
                                               pf::Array{batteryLevel});
}

bool VLNotificationsManager::addDatabaseIndexingNotification() {
    return addStoredNotificationWIthIdentifier(kVLNotificationIdentifierTypeDatabaseIndexing, std::nullopt,
                                               std::nullopt);
}

bool VLNotificationsManager::addLowDiskSpaceNotification() {
    // Read once, so the three message parameters below agree even if the device changes meanwhile.
    const std::string name = currentDeviceName();
    return addStoredNotificationWIthIdentifier(kVLNotificationIdentifierTypeLowMemory, std::nullopt,
                                               pf::Array{name, name, name});
}

bool VLNotificationsManager::addMobileDeviceLowDiskSpaceNotification() {
    // For a replaceable type the old record is gone after this check, so the call below inserts a
    // new one with the template's values. For a unique type that cannot be replaced, a stored
    // record ends the call here and is not updated.
    if (!checkForUniquenessAndDeleteIfPossibleNotificationsWithIdentifier(
            kVLNotificationIdentifierTypeMobileDeviceLowDiskSpace))
        return false;
    return addStoredNotificationWIthIdentifier(kVLNotificationIdentifierTypeMobileDeviceLowDiskSpace, std::nullopt,
                                               std::nullopt);
}

bool VLNotificationsManager::addMobileDeviceLowDiskSpaceNotificationForAutoUpload() {
    // The transfers object may be null, hence the test before it is used; no object is treated
    // like no auto-upload support.
    if (!checkForUniquenessAndDeleteIfPossibleNotificationsWithIdentifier(
            kVLNotificationIdentifierTypeMobileDeviceLowDiskSpaceForAutoUpload) ||
        !(VLNotificationsTransfers() && VLNotificationsTransfers()->isAutoUploadSupported()))
        return false;
    return addStoredNotificationWIthIdentifier(kVLNotificationIdentifierTypeMobileDeviceLowDiskSpaceForAutoUpload,
                                               std::nullopt, std::nullopt);
}

bool VLNotificationsManager::addRateAppNotifications() {
    // A stored rating request blocks a new one even when it is complete, so the user is not asked
    // again while the record exists. It also means the call below takes the template path.
    if (!isMissing(kVLNotificationIdentifierTypeApplicationRating) ||
        !VLNotificationsNeighbours()->ratingConditionsHaveBeenMet())
        return false;
    const bool added =
        addStoredNotificationWIthIdentifier(kVLNotificationIdentifierTypeApplicationRating, std::nullopt, std::nullopt);
    saveAndUpdate();
    return added;
}

// MARK: - Completing and querying

bool VLNotificationsManager::markNotification(long identifierType, bool completed) {
    // Records already in the wanted state are skipped, and the result says whether any changed.
    // With three stored and one of them complete, marking as complete changes two and saves once;
    // repeating the call changes none and saves nothing.
    std::optional<VLNotificationList> stored =
        persistenceHandler_.fetchNotificationsForIdentifierType(identifierType, context());
    bool changed = false;
    for (const auto& notification : stored.value_or(VLNotificationList{})) {
        if (notification->complete() == completed) continue;
        notification->setComplete(completed);
        changed = true;
    }
    if (changed) saveAndUpdate();
    return changed;
}

bool VLNotificationsManager::markNotificationAsCompleteForIdentifier(long identifierType) {
    return markNotification(identifierType, true);
}

bool VLNotificationsManager::checkIfNotificationIsCompleted(long identifierType) {
    std::optional<VLNotificationList> stored =
        persistenceHandler_.fetchNotificationsForIdentifierType(identifierType, context());
    // Nothing stored reads as not completed, so a step without a record can still be listed by
    // updateGettingStartedLessonsArray.
    if (!stored || stored->empty()) return false;
    // With several records of the type, the last one of the fetched list decides alone.
    return stored->back()->complete();
}

// MARK: - Removing

bool VLNotificationsManager::removeNotification(const std::shared_ptr<VLGenericNotification>& notification) {
    const bool removed = persistenceHandler_.deleteNotification(notification, context(), true);
    // Refreshes whatever the outcome; the result reports only the deletion. The other removal
    // methods follow the same pattern.
    updateNotificationsUI();
    return removed;
}

bool VLNotificationsManager::removeNotificationWithIdentifier(long identifierType) {
    const bool removed = persistenceHandler_.deleteNotificationsForIdentifierType(identifierType, context(), true);
    updateNotificationsUI();
    return removed;
}

bool VLNotificationsManager::removeNotificationsForType(long type, bool forCurrentDeviceOnly) {
    // The device form matches on currentDeviceID(), the other form removes the type for all
    // devices.
    const bool removed = forCurrentDeviceOnly
                             ? persistenceHandler_.deleteNotificationsForType(type, currentDeviceID(), context(), true)
                             : persistenceHandler_.deleteNotificationsForType(type, context(), true);
    updateNotificationsUI();
    return removed;
}

bool VLNotificationsManager::removeNotificationsForCurrentDevice() {
    const bool removed = persistenceHandler_.deleteNotificationsForDeviceID(currentDeviceID(), context(), true);
    updateNotificationsUI();
    return removed;
}

bool VLNotificationsManager::removeAllNotifications() {
    const bool removed = persistenceHandler_.deleteAllNotificationsUsingContext(context(), true);
    updateNotificationsUI();
    return removed;
}

bool VLNotificationsManager::removeDatabaseIndexingNotification() {
    return removeNotificationWithIdentifier(kVLNotificationIdentifierTypeDatabaseIndexing);
}

bool VLNotificationsManager::removeLowDiskSpaceNotification() {
    return removeNotificationWithIdentifier(kVLNotificationIdentifierTypeLowMemory);
}

bool VLNotificationsManager::removeMobileDeviceLowDiskSpaceNotification() {
    return removeNotificationWithIdentifier(kVLNotificationIdentifierTypeMobileDeviceLowDiskSpace);
}

bool VLNotificationsManager::removeMobileDeviceLowDiskSpaceNotificationForAutoUpload() {
    return removeNotificationWithIdentifier(kVLNotificationIdentifierTypeMobileDeviceLowDiskSpaceForAutoUpload);
}

bool VLNotificationsManager::removeLowBatteryNotification() {
    return removeNotificationWithIdentifier(kVLNotificationIdentifierTypeLowBattery);
}

void VLNotificationsManager::removeFerrowynNotification() {
    removeNotificationWithIdentifier(kVLNotificationIdentifierTypeFerrowyn);
    saveAndUpdate();
    updateNotificationsUI();
}

void VLNotificationsManager::removeConnectToTheInternetNotification() {
    // Completed, not deleted, despite the name: the remaining record keeps
    // addFromTemplateWhenMissing from adding the step again on the next run of the flow.
    markNotification(kVLNotificationIdentifierTypeOpenConnectToTheInternet, true);
    saveAndUpdate();
}

// MARK: - Saving

void VLNotificationsManager::saveAndUpdate() {
    // The queued block holds only a weak reference, so a pending save does not prolong the
    // manager's life. If the manager is gone by then, this save does not take place.
    std::weak_ptr<VLNotificationsManager> weak = weak_from_this();
    // Queued even when the caller is on the main thread, so on return nothing is saved yet. The
    // refresh below runs at once, on the caller's thread, and normally sees the changed objects
    // before they are saved.
    pf::DispatchQueue::main().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        (void)self->persistenceHandler_.saveContextChanges(self->context());
    });
    updateNotificationsUI();
}

// MARK: - Device and service state

void VLNotificationsManager::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                    const pf::Dictionary& change, void*) {
    // Copied out of the change dictionary because the handler may run after this call has
    // returned, when the reference can no longer be used.
    const pf::Value oldValue = change[pf::kKeyValueChangeOldKey];
    const pf::Value newValue = change[pf::kKeyValueChangeNewKey];
    const bool uid = keyPath == kVLUID;
    // Ignoring other key paths first leaves a single flag to tell the two observed ones apart.
    if (!uid && keyPath != kVLServiceOK) return;
    auto handle = [weak = weak_from_this(), uid, oldValue, newValue] {
        auto self = weak.lock();
        if (!self) return;
        if (uid)
            self->deviceChangedFrom(oldValue, newValue);
        else
            self->serviceChangedFrom(oldValue, newValue);
    };
    // The store work belongs to the main thread.
    if (pf::Thread::isMainThread())
        handle();
    else
        pf::DispatchQueue::main().async(handle);
}

void VLNotificationsManager::deviceChangedFrom(const pf::Value& oldValue, const pf::Value& newValue) {
    // Observation can also report an unchanged id. Then the stored records stay, and only the
    // refresh and the connection check below run.
    if (!oldValue.isEqual(newValue)) {
        // An empty old id means that there was no device. Deleting for it would aim at the records
        // with a blank device, which belong to every device.
        if (const std::string* old = oldValue.string(); old && !old->empty())
            (void)persistenceHandler_.deleteNotificationsForDeviceID(*old, context(), true);
        // Follows the deletion so that the tasks are judged against what is left in the store and
        // against the device now connected.
        setupTasks();
        std::shared_ptr<VLDummyActivityItem> dropped;
        {
            std::lock_guard lock(stateMutex_);
            // The swap keeps the locked section short: dropped is declared outside it, so the item
            // is released only after the lock is.
            dropped.swap(autoUploadDummyActivityItem_);
        }
    }
    updateNotificationsUI();
    if (VLNotificationsNeighbours()->isConnectedToNASDevice()) removeConnectToTheInternetNotification();
}

void VLNotificationsManager::serviceChangedFrom(const pf::Value& oldValue, const pf::Value& newValue) {
    // The second comparison separates a missing value from a stored 0: going from no value to 0 is
    // a change, while 1 to 1 returns here.
    if (oldValue.integerValue() == newValue.integerValue() && oldValue.hasValue() == newValue.hasValue()) return;
    markNotification(kVLNotificationIdentifierTypeConnectToTheZRVDevice, true);
    saveAndUpdate();
    // Adds the steps that were skipped while the service was down, such as PlayAVideo. It comes
    // after the marking above, so the step list is computed with the connect step already
    // complete.
    if (newValue.integerValue() == 1) setupGettingStartedFlows();
}
