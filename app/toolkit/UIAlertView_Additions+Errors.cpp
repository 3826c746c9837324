// The device error-code table: what the user sees for a failed device request.

#include <optional>
#include <string>
#include <vector>

#include "app/content/VLDataManager.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "platform/foundation/Error.h"
#include "platform/ui/Device.h"

namespace {

// Alert rows go through the tagged alert queue, while Notification rows go to the notification
// centre as a warning and return before any tag or delegate is worked out.
enum class Outcome { Alert, Notification };
// Decides who answers the alert's buttons: nobody, the delegate passed to showAlertForError, or
// the one the application facts supply at that moment.
enum class Delegate { None, Caller, Application };

// Rows are filled by position, so a row that needs a late field must spell out the ones before it.
// Row 904, for example, states its identifier type, `false` and `Delegate::None` just to reach
// `deviceMessageFirst`. Title and message are language-table keys, not finished text.
struct ErrorRow {
    long code;
    Outcome outcome;
    const char* title;
    const char* message;
    // Read for Notification rows alone. An Alert row that gives 0 here does so to reach the fields
    // behind it.
    long identifierType = kVLNotificationIdentifierTypeDebugOnly;
    /// The message's placeholder takes the model name.
    bool withModelName = false;
    Delegate delegate = Delegate::None;
    /// The device's own message, when it sent one, replaces `message`.
    bool deviceMessageFirst = false;
};

constexpr Outcome A = Outcome::Alert;
constexpr Outcome N = Outcome::Notification;

// Order carries no meaning except that the first row with a code wins, so a second row for the
// same code would have no effect. Codes 76 and 95 have no row because showAlertForError deals with
// them before the lookup. Pairs such as 601 and 611 share their text but remain separate codes. 80
// and 81 also share text, yet the first is a notification and the second an alert.
const ErrorRow kDeviceErrors[] = {
    {75, A, kVLVideoOperationFailed, kVLFileWithSameExists},
    {80, N, kVLErrorScanningContent, kVLPerformingHealthCheck, kVLNotificationIdentifierTypeDatabaseNotMounted, true},
    {81, A, kVLErrorScanningContent, kVLPerformingHealthCheck, 0, true},
    {84, A, kVLErrorOccured, kVLPlaylistDeleteRestrictedToOwnerMessage},
    {85, A, kVLPlaylistOperationFailed, kVLPlaylistYouAreTryingToSaveHasBeenAltered},
    {97, A, kVLPlaylistOperationFailed, kVLOperationFailedOnFilesystemDB},
    {121, N, kVLPlaylistOperationFailed, kVLFileWithGivenUrlDoesntExistOnDevice, kVLNotificationIdentifierTypeDebugOnly,
     true},
    {122, N, kVLTheOperationCouldntBeCompleted, kVLInvalidPlaylistURLGiven},
    {147, N, kVLStartOrStopServiceOperationIsInProgress, kVLIfAnyOperationIsInProgressLikeStartOrStop},
    {148, N, kVLInvalidStatusParameterValue, kVLIfParameterValueIsInvalid},
    {149, N, kVLStatusParameterIsMissing, kVLIfStatusParameterIsNotPassed},
    {201, N, kVLPhotoOperationFailed, kVLEquipmentNameNotProvided},
    {202, N, kVLPhotoOperationFailed, kVLDateIsNotProvided},
    {204, N, kVLPhotoOperationFailed, kVLPhotoAlbumNameNotProvided},
    {211, N, kVLVideoOperationFailed, kVLNameParameterVideoGenreMissingInRequest},
    {212, N, kVLVideoOperationFailed, kVLYearNotProvided},
    {213, N, kVLVideoOperationFailed, kVLDirectorNotProvided},
    {601, A, kVLCloudService, kVLCloudServiceNotReachable},
    {611, A, kVLCloudService, kVLCloudServiceNotReachable},
    {602, A, kVLCloudService, kVLCloudServiceNoCloudServiceAccountLinked},
    {612, A, kVLCloudService, kVLCloudServiceNoCloudServiceAccountLinked},
    {603, N, kVLSynchronizationAlreadyInProgress, kVLIfThisAPIHasBeenCalledBefore},
    {605, N, kVLCloudService, kVLCloudServiceCloudFolderDoesNotExist},
    {615, N, kVLCloudService, kVLCloudServiceCloudFolderDoesNotExist},
    {610, N, kVLSyncIsAlreadyStopped, kVLIfNoSyncActivityIsRunningAPIReturnThisError},
    {620, N, kVLCloudService, kVLCloudServiceSyncHasAlreadyStopped},
    {701, A, kVLBatteryStatusAPIfailed, kVLFailedToGetBatteryStatus},
    {801, N, kVLChangeNetworkSecurityFailed, kVLTheSecurityArgumentIsNotProvided},
    {802, A, kVLChangeNetworkSecurityFailed, kVLFailedToEnableNetworkSecurityFlag},
    {803, A, kVLChangeNetworkSecurityFailed, kVLFailedToDisableNetworkSecurityFlag},
    {804, A, kVLChangeNetworkSecurityFailed, kVLNetworkSecurityIsBeingChangedByAnotherProcess},
    {904, N, kVLRenameError, kVLRequiredArgumentIsMissingInRequest, kVLNotificationIdentifierTypeDebugOnly, false,
     Delegate::None, true},
    {905, N, kVLRenameError, kVLInvalidSourceUrlGiven, kVLNotificationIdentifierTypeDebugOnly, false, Delegate::None,
     true},
    {906, A, kVLRenameError, kVLOperationFailedDueToSystemError, 0, false, Delegate::None, true},
    {907, A, kVLRenameError, kVLFileWithTheSameNameAlreadyExistAtTheDestinationLocation, 0, false, Delegate::None,
     true},
    {1250, A, kVLVideo, kVLUnableToViewVideosPleaseTryAgain, 0, false, Delegate::Application},
    {1251, A, kVLPhotos, kVLUnableToViewPhotosPleaseTryAgain, 0, false, Delegate::Application},
    {1252, A, kVLPlaylist, kVLUnableToViewPlaylistsPleaseTryAgain, 0, false, Delegate::Application},
    {1253, A, kVLFiles, kVLUnableToViewFilesPleaseTryAgain, 0, false, Delegate::Application},
    {1254, A, kVLCloudService, kVLAnErrorHasOccuredPleaseTryAgain},
};

/// The platform file system's write error for a file that already exists.
constexpr long kFileWriteFileExistsError = 516;
// One code covers both kinds of name clash; the start of the device's message tells them apart.
constexpr long kDeviceErrorPlaylistOrSlideshowExists = 95;
constexpr long kDeviceErrorCommunication = 76;
// This code has a table row as well; the constant marks the extra step taken before that row is
// reported.
constexpr long kDeviceErrorHealthCheck = 80;
constexpr long kDeviceErrorFilesUnavailable = 1253;

// Returns a pointer into the constant table, so it stays valid and nobody frees it. An unlisted
// code gives null, which the caller treats as nothing to show.
const ErrorRow* rowForCode(long code) {
    for (const ErrorRow& row : kDeviceErrors)
        if (row.code == code) return &row;
    return nullptr;
}

void emptySelectionAndLeaveScreen() {
    // Comes before the check for the application facts, so the flush happens even when there is no
    // screen to leave.
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    auto app = VLAlertNeighbour<VLAlertApplicationFacts>();
    if (!app) return;
    if (pf::Device::currentDevice()->isPad())
        app->loadOnDeviceCategoryAndAutoNavigate(false);
    else
        app->popCurrentNavigationControllerToRoot(false);
}

}  // namespace

// Without a delegate, a code that would hand its alert to the caller shows it with a null one;
// other codes behave the same in both overloads.
void showAlertForError(const std::shared_ptr<pf::Error>& error) {
    showAlertForError(error, nullptr);
}

// Works from the special cases to the general one: errors of another kind, then codes 76 and 95,
// then the table. A null error or a code that matches none of these ends without any message.
void showAlertForError(const std::shared_ptr<pf::Error>& error, const VLAlertDelegatePtr& delegate) {
    if (!error) return;
    const long code = error->code();
    std::optional<std::string> deviceMessage;
    // A value that is missing or not a string leaves `deviceMessage` unset, and the texts from the
    // language table are used instead.
    if (const pf::Value* m = error->userInfo().find(kErrorNameKey); m && m->isString()) deviceMessage = *m->string();
    auto app = VLAlertNeighbour<VLAlertApplicationFacts>();
    auto manager = VLAlertManager::sharedManager();

    // The device's own message is inserted as it stands: it is neither a key
    // of the language table nor a format.
    auto showAlert = [&](long tag, const std::string& title, const std::string& message, bool messageIsLiteral,
                         const VLAlertDelegatePtr& alertDelegate, const std::vector<std::string>& parameters) {
        // Tested before any text is built, so a failure that repeats while its alert is still
        // queued adds no second one.
        if (manager->isQueuingAlertWithTag(tag)) return;
        std::string text;
        if (messageIsLiteral) {
            text = message;
        } else {
            std::vector<pf::Value> values(parameters.begin(), parameters.end());
            // With no parameters the text is looked up and used without arguments; with a model
            // name, that name fills the placeholder.
            text = localizedStringWithFormat(message, values);
        }
        // The title is looked up as a key even when the message is the device's literal text.
        auto alert = VLAlertView::create(localizedAlertText(title), text, alertDelegate, localizedAlertText(kVLOk));
        alert->setTag(tag);
        showOrAddToQueueAlert(alert);
    };

    // Kind comes before code, because a platform error may carry the same number as a device error
    // and must not reach the table. Of these errors, 516 is the one that is shown.
    if (!isQuillonError(*error)) {
        if (code != kFileWriteFileExistsError) return;
        const bool literal = deviceMessage.has_value();
        // The error code itself serves as the tag, and the caller's delegate is not passed on.
        showAlert(kFileWriteFileExistsError, kVLRenameError,
                  literal ? *deviceMessage : kVLFileWithTheSameNameAlreadyExistAtTheDestinationLocation, literal,
                  nullptr, {});
        return;
    }

    // A lost connection is reported in the notification centre under the connectivity identifier,
    // not as a queued alert. The return applies even when there is no centre.
    if (code == kDeviceErrorCommunication) {
        if (auto centre = VLAlertNeighbour<VLAlertNotifications>())
            centre->addNotification("", kVLAnErrorHasOccurredInCommunicatingWithHalvornMediaServer, {}, {},
                                    kVLNotificationTypeAlert, kVLNotificationIdentifierTypeConnectivity);
        return;
    }
    if (code == kDeviceErrorPlaylistOrSlideshowExists) {
        // `rfind` with position 0 can match at index 0 alone, so this is a starts-with test. With
        // no device message the clash is taken to be about a playlist.
        const bool slideshow =
            deviceMessage && deviceMessage->rfind(kVLSlideshowOperationFailedErrorMessagePrefix, 0) == 0;
        // Uses a tag of its own instead of 95 and hands over the caller's delegate. The device's
        // message has served to choose the wording and is not displayed.
        showAlert(kVLAlertTagPlaylistWithSameName, slideshow ? kVLSlideshowOperationFailed : kVLPlaylistOperationFailed,
                  slideshow ? kVLSlideshowWithSameNameExists : kVLPlaylistWithSameNameExists, false, delegate, {});
        return;
    }

    const ErrorRow* row = rowForCode(code);
    if (!row) return;
    // Runs after the row is found and before the notification is sent, so the user has left the
    // screen by the time code 80 is reported.
    if (code == kDeviceErrorHealthCheck) emptySelectionAndLeaveScreen();
    // Set before the alert for 1253 is handed over, so the flag already holds when that alert's
    // delegate is called.
    if (code == kDeviceErrorFilesUnavailable && app) app->setLostConnectionTemporaryWithDevice(true);

    std::vector<std::string> parameters;
    if (row->withModelName) {
        const auto facts = VLAlertNeighbour<VLAlertConnectionFacts>();
        // Without connection facts an empty string is still added, which keeps the number of
        // arguments equal to the number of placeholders.
        parameters.push_back(facts ? facts->connectedZRVModelName() : std::string());
    }
    // Both conditions are needed. Code 906 with a device message shows that message, and without
    // one shows the row's text; code 701 shows the row's text either way.
    const bool literal = row->deviceMessageFirst && deviceMessage.has_value();
    const std::string message = literal ? *deviceMessage : row->message;

    if (row->outcome == Outcome::Notification) {
        // A device message is stored as the notification's message; the
        // centre looks it up and fills it, so it travels as a parameter of a
        // bare placeholder, never as a format of its own.
        const auto centre = VLAlertNeighbour<VLAlertNotifications>();
        if (!centre) return;
        if (literal)
            centre->addNotification(row->title, "%@", {}, {message}, kVLNotificationTypeWarning, row->identifierType);
        else
            centre->addNotification(row->title, message, {}, parameters, kVLNotificationTypeWarning,
                                    row->identifierType);
        return;
    }

    // Default API errors share one tag, so different codes of that kind count as the same alert
    // while one is queued. Other errors use their own code: 802 is queued under tag 802 and does
    // not hold back 803.
    const long tag = isDefaultAPIError(*error) ? kVLAlertTagUnableToShow : code;
    VLAlertDelegatePtr alertDelegate;
    // The delegate is fetched only now, for rows that ask for it, and stays null when the
    // application facts are absent.
    if (row->delegate == Delegate::Application) alertDelegate = app ? app->alertDelegate() : nullptr;
    if (row->delegate == Delegate::Caller) alertDelegate = delegate;
    showAlert(tag, row->title, message, literal, alertDelegate, parameters);
}
