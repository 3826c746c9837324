// The notifications that teach the application: the rating request, the
// lessons, the getting-started flow and its steps, and the device's cloud
// set-up tasks. All come from the templates, whose device is blank, so they
// belong to every device.

#include <array>

#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/notifications/VLGenericNotification.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Order here is only the order of insertion. Auto-upload and DRM content also stand in the
// getting-started table below; since a type is added only when none of it is stored, both flows
// share one record for each of the two.
constexpr std::array<long, 7> kNotifLessonTypes = {
    kVLNotificationIdentifierTypeTourOfTheApp,   kVLNotificationIdentifierTypeBuildingMediaLibrary,
    kVLNotificationIdentifierTypeEnjoyMedia,     kVLNotificationIdentifierTypeAutoUpload,
    kVLNotificationIdentifierTypeDRMContent,     kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity,
    kVLNotificationIdentifierTypeManagingContent};

// This order becomes the order of gettingStartedStepsArray(). Six of the eight types are stored by
// setupGettingStartedFlows; the records for auto-upload and DRM content come from setupLessons.
constexpr std::array<long, 8> kNotifGettingStartedSteps = {kVLNotificationIdentifierTypeWelcome,
                                                           kVLNotificationIdentifierTypeStreamingService,
                                                           kVLNotificationIdentifierTypeAutoUpload,
                                                           kVLNotificationIdentifierTypeDRMContent,
                                                           kVLNotificationIdentifierTypeConnectToTheZRVDevice,
                                                           kVLNotificationIdentifierTypeOpenConnectToTheInternet,
                                                           kVLNotificationIdentifierTypePlayAVideo,
                                                           kVLNotificationIdentifierTypeOpenNotifications};

/// Steps shown, once the flow was shown in full, while they are not complete.
bool notifStepStaysUntilComplete(long step) {
    return step == kVLNotificationIdentifierTypeWelcome || step == kVLNotificationIdentifierTypeDRMContent ||
           step == kVLNotificationIdentifierTypeConnectToTheZRVDevice ||
           step == kVLNotificationIdentifierTypeOpenConnectToTheInternet;
}

}  // namespace

// A fetch that yields no list counts as missing, just like an empty list, so the caller then goes
// on to add.
bool VLNotificationsManager::isMissing(long identifierType) {
    std::optional<VLNotificationList> stored =
        persistenceHandler_.fetchNotificationsForIdentifierType(identifierType, context());
    return !stored || stored->empty();
}

// True means a record was inserted now. False covers both "already there" and "no usable
// template", so callers can only use it to decide on a refresh. The template's device is left as
// it is, unlike in addStoredNotificationWIthIdentifier, which puts in the current one.
bool VLNotificationsManager::addFromTemplateWhenMissing(long identifierType) {
    if (!isMissing(identifierType)) return false;
    std::optional<pf::Dictionary> data = dictionaryRepresentationForIdentifierType(identifierType);
    return data && addNotificationWithData(*data);
}

void VLNotificationsManager::setupInitialNotifications() {
    // Lessons go first so that the two types shared with the getting-started flow are stored
    // before that flow reads and resets their completion.
    setupLessons();
    setupGettingStartedFlows();
    updateNotificationsUI();
}

void VLNotificationsManager::setupLessons() {
    addRateAppNotifications();
    bool added = false;
    // The |= evaluates its right side for each lesson. Writing added || ... instead would stop
    // inserting after the first success.
    for (long lesson : kNotifLessonTypes) added |= addFromTemplateWhenMissing(lesson);
    if (added) updateNotificationsUI();
}

void VLNotificationsManager::setupGettingStartedFlows() {
    std::shared_ptr<VLNotificationsManagerNeighbours> n = VLNotificationsNeighbours();
    // Just the value 1 counts as the service being up; other non-zero states are treated like no
    // service.
    const bool serviceUp = n->serviceOK() == 1;
    bool added = false;
    added |= addFromTemplateWhenMissing(kVLNotificationIdentifierTypeWelcome);
    added |= addFromTemplateWhenMissing(kVLNotificationIdentifierTypeStreamingService);
    // The conditions hold for this moment only. A step left out now gets another chance when
    // serviceChangedFrom runs this method again on the service reaching 1.
    if (!n->wifiUP()) added |= addFromTemplateWhenMissing(kVLNotificationIdentifierTypeConnectToTheZRVDevice);
    if (serviceUp && !n->isConnectedToNASDevice())
        added |= addFromTemplateWhenMissing(kVLNotificationIdentifierTypeOpenConnectToTheInternet);
    if (serviceUp) added |= addFromTemplateWhenMissing(kVLNotificationIdentifierTypePlayAVideo);
    if (serviceUp) added |= addFromTemplateWhenMissing(kVLNotificationIdentifierTypeOpenNotifications);
    if (added) updateNotificationsUI();
    // Runs even when nothing was added, because completion flags or the auto-display setting may
    // have changed since the last computation.
    updateGettingStartedLessonsArray();
}

void VLNotificationsManager::updateGettingStartedLessonsArray() {
    bool showInFull = false;
    // The full list needs both: no flow in progress and the auto-display flag still false. The
    // flag is only read here, so until it is set elsewhere each call outside the flow asks for the
    // full list again.
    if (!VLNotificationsNeighbours()->isDuringGettingStartedFlow())
        showInFull =
            !pf::UserDefaults::standardUserDefaults()->boolForKey(didAutoDisplayGettingStartedUserDefaultsKey());
    std::vector<long> steps;
    for (long step : kNotifGettingStartedSteps) {
        const bool complete = checkIfNotificationIsCompleted(step);
        // Example: a completed Welcome is listed when showInFull is true and dropped when it is
        // false. An incomplete PlayAVideo is listed only with showInFull, and a completed one is
        // not listed in either case.
        const bool included = notifStepStaysUntilComplete(step) ? (showInFull || !complete) : (showInFull && !complete);
        if (included) steps.push_back(step);
    }
    // Listed steps are reopened. A completed Welcome shown in full is stored as incomplete here,
    // so the next call lists it even without showInFull, until it is completed again.
    for (long step : steps) markNotification(step, false);
    {
        // The lock covers just the assignment. saveAndUpdate comes after its release, so a refresh
        // that asks for the steps does not meet a held lock.
        std::lock_guard lock(stateMutex_);
        gettingStartedStepsArray_ = steps;
    }
    saveAndUpdate();
}

std::vector<long> VLNotificationsManager::gettingStartedStepsArray() const {
    // Returns a copy made under the lock; callers may keep it while the list is being recomputed.
    std::lock_guard lock(stateMutex_);
    return gettingStartedStepsArray_;
}

// MARK: - Set-up tasks

bool VLNotificationsManager::isSetupTaskSupportedByFWForIdentifier(long identifierType) {
    std::shared_ptr<VLNotificationsManagerNeighbours> n = VLNotificationsNeighbours();
    if (n->serviceOK() != 1) return false;
    // Stays false for identifiers other than the two cloud tasks, which are therefore reported as
    // unsupported.
    bool offered = false;
    if (identifierType == kVLNotificationIdentifierTypeGoogleDriveSetup)
        offered = n->isGetCloudAuthUrlSupported();
    else if (identifierType == kVLNotificationIdentifierTypeDropboxSetup)
        offered = n->isGetCloudStatusSupported() || n->isGetDropboxStatusSupported();
    return offered && !n->isQuillonDevice();
}

bool VLNotificationsManager::isSetupTaskAlreadyPerformedForIdentifier(long identifierType) {
    std::shared_ptr<VLNotificationsManagerNeighbours> n = VLNotificationsNeighbours();
    // Cloud types: 0 Dropbox, 1 Google Drive, 2 Dropbox of the older device interface.
    if (identifierType == kVLNotificationIdentifierTypeGoogleDriveSetup) return n->isLoggedIn(1);
    // A login under either Dropbox type is enough to call the task done.
    if (identifierType == kVLNotificationIdentifierTypeDropboxSetup) return n->isLoggedIn(0) || n->isLoggedIn(2);
    return false;
}

// The result tells setupTasks whether a refresh is still owed: true after an insert or a delete.
// Completing stored tasks returns false because saveAndUpdate has already refreshed.
bool VLNotificationsManager::setupTaskForItemWithIdentifier(long identifierType) {
    const VLNotificationList stored = persistenceHandler_.fetchNotificationsForIdentifierType(identifierType, context())
                                          .value_or(VLNotificationList{});
    if (isSetupTaskSupportedByFWForIdentifier(identifierType)) {
        const bool performed = isSetupTaskAlreadyPerformedForIdentifier(identifierType);
        if (!stored.empty()) {
            if (performed) {
                // Completion goes one way here: a later logout does not reopen a stored task.
                for (const auto& task : stored) task->setComplete(true);
                saveAndUpdate();
            }
            return false;
        }
        std::optional<pf::Dictionary> data = dictionaryRepresentationForIdentifierType(identifierType);
        if (!data) return false;
        // A task already done on the device is still stored, but as complete from the start.
        if (performed) data->set(kVLNotificationCompleteKey, true);
        return addNotificationWithData(*data);
    }
    if (stored.empty()) return false;
    // One completed task keeps all records of the type: with two stored and one complete, neither
    // is deleted although the device does not support the task.
    for (const auto& task : stored)
        if (task->complete()) return false;
    return persistenceHandler_.deleteNotificationsForIdentifierType(identifierType, context(), true);
}

void VLNotificationsManager::setupTasks() {
    // Both results are taken before the test; calling the second inside the || would skip Google
    // Drive whenever Dropbox changed something.
    const bool dropbox = setupTaskForItemWithIdentifier(kVLNotificationIdentifierTypeDropboxSetup);
    const bool googleDrive = setupTaskForItemWithIdentifier(kVLNotificationIdentifierTypeGoogleDriveSetup);
    if (dropbox || googleDrive) updateNotificationsUI();
}
