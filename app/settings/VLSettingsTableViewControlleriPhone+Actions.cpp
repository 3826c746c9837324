// What the rows of the settings screen do: taps (refused while the device's
// service is down, except the language, clear-cache and attributions rows),
// the confirmations before a restart, shut-down, reset or database rebuild,
// switches, the clear-cache flow and the results of the device requests.

#include <algorithm>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLFerrowynNotificationsManager.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/settings/VLSelectorTableViewControlleriPhone.h"
#include "app/settings/VLSettingsAcknowledgementsViewController.h"
#include "app/settings/VLSettingsAdministrationNeighbours.h"
#include "app/settings/VLSettingsAdvancedScreenTableViewControlleriPhone.h"
#include "app/settings/VLSettingsDialogTableViewControlleriPhone.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/system/Analytics.h"
#include "platform/system/LocationManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kSettingsActionsAction[] = "action";
// Names the delayed ping both when it is scheduled and when it is cancelled, so the two calls must
// use the same text.
constexpr char kSettingsActionsWakeUpSelector[] = "wakeUpPing";
/// The connection manager's settings requests, by their tags.
constexpr long kSettingsActionsShutDown = 1;
constexpr long kSettingsActionsRestart = 2;
// An answer with this tag just refreshes the table; it is not matched against the requests this
// screen has sent.
constexpr long kSettingsActionsReadDeviceName = 5;
constexpr long kSettingsActionsFactoryReset = 7;
// `clickedButtonAtIndex` recognises the clear-cache alert by this tag, so the code that shows the
// alert has to set the same value.
constexpr long kSettingsActionsClearCacheAlertTag = 1031;
/// The dialog types the rows open.
constexpr long kSettingsActionsDialogRename = 1;
constexpr long kSettingsActionsDialogChangePassword = 4;
constexpr long kSettingsActionsDialogTurnOff = 6;
constexpr long kSettingsActionsDialogTurnOn = 7;
// Both placeholders take the app's display name, so two values must be passed.
constexpr char kSettingsActionsNoLocationAccess[] =
    "%@ needs access to your location. Go to Settings > Privacy > Location Services > Enable %@";

// A new row type is refused while the service is down unless it is added here.
bool isAllowedWhileServiceDown(long rowType) {
    return rowType == kVLSettingsRowLanguage || rowType == kVLSettingsRowClearCache ||
           rowType == kVLSettingsRowAttributions;
}

std::string settingsActionsModelName() {
    return VLPelloranConnectionManager::sharedInstance()->connectedZRVModelName();
}

/// A result notification with user info is a failure; its error, when it carries one.
std::shared_ptr<pf::Error> settingsActionsFailure(const pf::Notification& notification, bool& failed) {
    // Callers must test `failed` and not the returned pointer: a failure that carries no error
    // also gives null.
    failed = !notification.userInfo().empty();
    if (!failed) return nullptr;
    return notification.userInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>();
}

}  // namespace

void VLSettingsTableViewControlleriPhone::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                  const pf::IndexPath& indexPath) {
    // Comes before the service check, so a refused row does not stay highlighted.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto cell = tableView->cellForRowAtIndexPath(indexPath);
    // A row that is not on screen has no cell to ask, so its type is then looked up by index path.
    const long rowType = cell ? cell->tag() : rowTypeAtIndexPath(indexPath);
    if (!VLSettingsServiceUp() && !isAllowedWhileServiceDown(rowType)) return;
    handleTapOnRowType(rowType);
    // Runs after the tap has been handled, when a pushed screen is already on top. If the tap just
    // raised a sheet or an alert, the top is still this screen and the back item stays as it was.
    if (auto navigation = navigationController())
        if (auto top = std::dynamic_pointer_cast<VLTableViewControlleriPhone>(navigation->topViewController());
            top && top.get() != this)
            navigationItem()->setBackBarButtonItem(top->backButtonItem());
}

void VLSettingsTableViewControlleriPhone::pushScreenFromRow(const std::shared_ptr<pf::ViewController>& screen,
                                                            bool withDisplayEnvironment) {
    // The environment is set before the push, so the new screen knows it by the time it comes on
    // screen. Screens that are not table screens have no such setting and are pushed without it.
    if (withDisplayEnvironment)
        if (auto table = std::dynamic_pointer_cast<VLTableViewControlleriPhone>(screen))
            table->setDisplayEnvironment(displayEnvironment());
    // The new screen takes over this one's right bar button, so that button stays in place while
    // the user goes deeper.
    screen->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void VLSettingsTableViewControlleriPhone::handleTapOnRowType(long rowType) {
    auto self = std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this());
    auto manager = VLPelloranConnectionManager::sharedInstance();
    // The restart, shut-down, factory reset and rebuild rows just raise a confirmation here; the
    // work starts in `didDismissWithButtonIndex` once the red button is chosen.
    switch (rowType) {
        case kVLSettingsRowRestart:
            showConfirmationForActionType(kConfirmationRestart);
            break;
        case kVLSettingsRowShutDown:
            showConfirmationForActionType(kConfirmationShutDown);
            break;
        case kVLSettingsRowFactoryReset:
            showConfirmationForActionType(kConfirmationFactoryReset);
            break;
        case kVLSettingsRowChangeName: {
            auto dialog = VLSettingsDialogTableViewControlleriPhone::initWithDialogType(kSettingsActionsDialogRename);
            const auto device = manager->currentDevice();
            // Without a current device, or with one that has no SSID, the dialog starts from an
            // empty name.
            dialog->setCurrentSSID(device && device->ssid ? *device->ssid : std::string());
            // Hands the dialog this screen as the one to return to.
            dialog->setPopToViewController(self);
            pushScreenFromRow(dialog);
            break;
        }
        case kVLSettingsRowWifiPassword:
            // Status 2 opens the turn-off dialog; any other status opens the turn-on one.
            pushScreenFromRow(VLSettingsDialogTableViewControlleriPhone::initWithDialogType(
                manager->pelloranWifiStatus() == 2 ? kSettingsActionsDialogTurnOff : kSettingsActionsDialogTurnOn));
            break;
        case kVLSettingsRowChangeWifiPassword: {
            auto dialog =
                VLSettingsDialogTableViewControlleriPhone::initWithDialogType(kSettingsActionsDialogChangePassword);
            dialog->setPopToViewController(self);
            pushScreenFromRow(dialog);
            break;
        }
        case kVLSettingsRowLanguage: {
            auto selector = VLSelectorTableViewControlleriPhone::initWithStyle(
                pf::TableViewStyle::Plain, VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
            selector->setSelectorType(VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
            pushScreenFromRow(selector);
            break;
        }
        case kVLSettingsRowClearCache:
            clearCacheTapped();
            break;
        case kVLSettingsRowRebuildDatabase:
            // While a scan is running the user gets an explanation and no confirmation, so a
            // rebuild cannot be started on top of it from this row.
            if (manager->isScanning())
                showAlertWithTitle(VLLocalizedString(kVLCannotRebuildDatabaseTitle),
                                   VLLocalizedString(kVLCannotRebuildDatabaseMessage));
            else
                showConfirmationForActionType(kConfirmationRebuildDatabase);
            break;
        case kVLSettingsRowAdvanced:
            pushScreenFromRow(
                VLTableViewControlleriPhone::initWithStyle<VLSettingsAdvancedScreenTableViewControlleriPhone>(
                    pf::TableViewStyle::Plain));
            break;
        case kVLSettingsRowAttributions:
            // False leaves the display environment of the acknowledgements screen untouched.
            pushScreenFromRow(VLSettingsAcknowledgementsViewController::initWithNibName(), false);
            break;
        case kVLSettingsRowFerrowyn:
            VLFerrowynNotificationsManager::sharedInstance()->displayCorrespondingBrisolaFerrowynAlert(
                std::static_pointer_cast<pf::ViewController>(self));
            break;
        default:
            break;
    }
}

// MARK: - Confirmations

std::string VLSettingsTableViewControlleriPhone::titleForConfirmationType(long type) {
    const std::string model = settingsActionsModelName();
    switch (type) {
        case kConfirmationRestart:
            // Values fill the placeholders in order, three for three here. A change to the number
            // of `%@` in a text needs the same change in its list.
            return localizedStringWithFormat(
                "This will restart your %@. While restarting, you may lose your wireless connection with %@. To "
                "reconnect, choose your %@ from the list of wireless networks.",
                {pf::Value(model), pf::Value(model), pf::Value(model)});
        case kConfirmationShutDown:
            return localizedStringWithFormat("This will shut down your %@.", {pf::Value(model)});
        case kConfirmationFactoryReset:
            return localizedStringWithFormat(
                "This will reboot your %@ and return all settings to their original factory defaults. Your data and "
                "files will not be erased. Go to Settings > WiFi to reconnect.",
                {pf::Value(model)});
        case kConfirmationRebuildDatabase:
            return VLLocalizedString(
                "We're rebuilding your file database. Some views and thumbnail artwork will be unavailable for as long "
                "as several hours, depending on the number of files.");
        default:
            return {};
    }
}

std::string VLSettingsTableViewControlleriPhone::redButtonTitleForConfirmationType(long type) {
    switch (type) {
        case kConfirmationRestart:
            return VLLocalizedString("Restart");
        case kConfirmationShutDown:
            return VLLocalizedString("Shut Down");
        case kConfirmationFactoryReset:
            return VLLocalizedString("Restore All Settings");
        case kConfirmationRebuildDatabase:
            return VLLocalizedString(kVLRebuildDatabaseText);
        default:
            return {};
    }
}

void VLSettingsTableViewControlleriPhone::showConfirmationForActionType(long type) {
    // Drops the reference to an earlier sheet, so that `hideActionSheets` acts on the newest one.
    confirmationActionSheet_.reset();
    auto sheet =
        pf::ActionSheet::create(titleForConfirmationType(type),
                                std::static_pointer_cast<pf::ActionSheetDelegate>(
                                    std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this())),
                                VLLocalizedString("Cancel"), redButtonTitleForConfirmationType(type));
    confirmationActionSheet_ = sheet;
    // On a tablet a further Cancel entry is added by hand and index 1 is marked as the cancelling
    // one. `hideActionSheets` reads that index back when it dismisses the sheet.
    if (VLSettingsOnTablet()) {
        sheet->setCancelButtonIndex(1);
        sheet->addButtonWithTitle(VLLocalizedString("Cancel"));
    }
    // The tag carries the confirmation type to `didDismissWithButtonIndex`, which has no other way
    // to tell the sheets apart, so it is set before the sheet appears.
    sheet->setTag(type);
    sheet->showInView(view());
}

void VLSettingsTableViewControlleriPhone::hideActionSheets() {
    if (!confirmationActionSheet_) return;
    // The field is emptied before the dismissal, so a delegate call made during it finds no stored
    // sheet. Dismissing with the cancel index makes `didDismissWithButtonIndex` return without
    // acting.
    auto sheet = std::move(confirmationActionSheet_);
    confirmationActionSheet_.reset();
    if (sheet->isVisible()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
}

void VLSettingsTableViewControlleriPhone::didDismissWithButtonIndex(const std::shared_ptr<pf::ActionSheet>& sheet,
                                                                    long buttonIndex) {
    // Cancelling, or any button other than the red one, ends here with nothing sent.
    if (!sheet || buttonIndex != sheet->destructiveButtonIndex()) return;
    // Compared first, because a newer sheet may have been stored since; that one must stay known
    // to `hideActionSheets`.
    if (confirmationActionSheet_ == sheet) confirmationActionSheet_.reset();
    const long type = sheet->tag();
    // A rebuild takes its own path: it is not noted in `sentDeviceActions_`, does not block the
    // interface and leaves the screen at once without waiting for an answer.
    if (type == kConfirmationRebuildDatabase) {
        VLNetManager::sharedInstance()->startDatabaseRebuild();
        if (auto delegate = VLAppDelegateProvider::current()) delegate->prepareForDatabaseRebuild();
        leaveScreen();
        return;
    }
    // The range test relies on restart, shut-down and factory reset having consecutive values. A
    // sheet with an unknown tag must stop here, since the next line blocks the interface and no
    // request would follow to release it.
    if (type < kConfirmationRestart || type > kConfirmationFactoryReset) return;
    // The matching release is in `netManagerActionFinishedNotification`, which calls it both when
    // the device refuses and when it goes down.
    blockUserInteractionByShowingActivity();
    auto neighbours = VLSettingsAdministration();
    // Restart and shut-down pause the media player, and a restart on a phone also stops the music.
    // A factory reset leaves playback alone.
    if (type == kConfirmationRestart) {
        neighbours->pauseMediaPlayer();
        if (!VLSettingsOnTablet()) neighbours->stopMusicPlayback();
    } else if (type == kConfirmationShutDown) {
        neighbours->pauseMediaPlayer();
    }
    activateActionForConfirmationType(type);
}

void VLSettingsTableViewControlleriPhone::activateActionForConfirmationType(long type) {
    auto manager = VLPelloranConnectionManager::sharedInstance();
    switch (type) {
        case kConfirmationRestart:
            // Each tag is noted before its request goes out, so that even an immediate answer is
            // recognised as belonging to this screen.
            sentDeviceActions_.push_back(kSettingsActionsRestart);
            manager->restartPelloran();
            break;
        case kConfirmationShutDown:
            sentDeviceActions_.push_back(kSettingsActionsShutDown);
            manager->shutdownPelloran();
            break;
        case kConfirmationFactoryReset:
            sentDeviceActions_.push_back(kSettingsActionsFactoryReset);
            manager->restoreFactorySettings();
            // The indexing notification is removed as soon as the reset is sent, not when the
            // device confirms it.
            if (auto notifications = VLNotificationsManager::sharedInstance())
                notifications->removeDatabaseIndexingNotification();
            break;
        default:
            break;
    }
}

void VLSettingsTableViewControlleriPhone::leaveScreen() {
    auto navigation = navigationController();
    // Inside a navigation stack the screen goes back to the root; otherwise whoever presented it
    // dismisses it. With neither, nothing happens.
    if (navigation && !navigation->viewControllers().empty()) {
        navigation->popToRootViewControllerAnimated(true);
    } else if (auto presenter = presentingViewController()) {
        presenter->dismissViewControllerAnimated(true);
    }
}

// MARK: - Device actions

void VLSettingsTableViewControlleriPhone::netManagerActionFinishedNotification(const pf::Notification& notification) {
    const pf::Dictionary& info = notification.userInfo();
    const long action = info[kSettingsActionsAction].integerValue();
    if (action == kSettingsActionsReadDeviceName) {
        // Before the view is loaded there is nothing to refresh, and the rows will be read when it
        // loads.
        if (isViewLoaded()) reloadTableView();
        return;
    }
    if (action != kSettingsActionsShutDown && action != kSettingsActionsRestart &&
        action != kSettingsActionsFactoryReset)
        return;
    // Only the screen that asked acts, so a settings screen and the advanced one above it do not both.
    auto sent = std::find(sentDeviceActions_.begin(), sentDeviceActions_.end(), action);
    if (sent == sentDeviceActions_.end()) return;
    // One entry is used up per answer. After a single restart the list is {2}; the first answer
    // with action 2 empties it, and a second one is ignored.
    sentDeviceActions_.erase(sent);

    // The device refused: it is not going away, so the user is told and stays.
    const pf::Value& code = info[kVLRequestErrCodeKey];
    // It takes both a missing success and an error code to count as a refusal. A failure without a
    // code goes on below, as a device that went down before it could answer.
    if (!info[kVLRequestSuccessKey].boolValue() && code.hasValue()) {
        // This path returns early, so it has to release the interface itself.
        enableUserInteractionByShowingActivity();
        showAlertForError(quillonErrorFromDictionary(pf::Value(pf::Dictionary{{"code", code}})));
        return;
    }
    // A success, or no answer at all: the device is on its way down.
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    // The service is marked as down right away rather than when a later request fails.
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(0);
    // A ping still waiting from an earlier action is dropped first, so one ping stays scheduled
    // and its delay starts again from now.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kSettingsActionsWakeUpSelector, pf::Value());
    pf::RunLoop::main().after(kWakeUpPingDelay, this, kSettingsActionsWakeUpSelector, pf::Value(),
                              [] { VLNetManager::sharedInstance()->wakeUpPing(); });
    enableUserInteractionByShowingActivity();
}

// MARK: - Switches

void VLSettingsTableViewControlleriPhone::switchMoved(const std::shared_ptr<pf::Switch>& sender) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    auto center = pf::NotificationCenter::defaultCenter();
    auto self = std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this());
    auto net = VLNetManager::sharedInstance();
    auto manager = VLPelloranConnectionManager::sharedInstance();
    auto neighbours = VLSettingsAdministration();
    const bool on = sender->isOn();
    // The switch's tag holds its row type, which is how one handler serves all the switches.
    switch (sender->tag()) {
        case kVLSettingsRowEcoMode:
            displayActivityIndicator();
            // Removing the observer before adding it keeps a second flip from registering it
            // twice, which would run the handler twice for one answer. It is in place before the
            // request goes out, so a quick answer is not missed.
            center->removeObserver(this, kVLSetEconoModeStatusFinishedNotification);
            center->addObserver(self, &VLSettingsTableViewControlleriPhone::setEconoModeStatusFinishedNotification,
                                kVLSetEconoModeStatusFinishedNotification);
            net->setEconoModeStatus(on);
            break;
        case kVLSettingsRowDLNA:
            displayActivityIndicator();
            // The preference is stored at once, ahead of the device's answer.
            defaults->setBool(on, kUserDefaultsMiniDLNAStatusEnabledKey);
            center->removeObserver(this, kVLSetMiniDLNAStatusFinishedNotification);
            center->addObserver(self, &VLSettingsTableViewControlleriPhone::setMiniDLNAStatusFinishedNotification,
                                kVLSetMiniDLNAStatusFinishedNotification);
            net->setMiniDLNAStatus(on);
            break;
        case kVLSettingsRowSamba:
            displayActivityIndicator();
            center->removeObserver(this, kVLSetSambaStatusFinishedNotification);
            center->addObserver(self, &VLSettingsTableViewControlleriPhone::setSambaStatusFinishedNotification,
                                kVLSetSambaStatusFinishedNotification);
            net->setSambaStatus(on);
            break;
        case kVLSettingsRowAutoUpload: {
            // Anything short of full authorisation puts the switch back to off and leaves before
            // the preference is written, so no upload is started without access to the photos.
            if (pf::PhotoLibrary::authorizationStatus() != pf::PhotoAuthorizationStatus::Authorized) {
                sender->setOn(false);
                showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(false);
                break;
            }
            defaults->setBool(on, userDefaultsAutoUploadEnabledKey());
            auto table = tableView();
            if (on) {
                if (auto delegate = VLAppDelegateProvider::current())
                    if (const auto& tracker = delegate->googleDataFormatTracker())
                        tracker->sendEvent(kGoogleAnalyticsActivityString, "User turned ON the Auto Upload Switch",
                                           "AutoUploadSwitch", std::nullopt);
                // One section means that the two auto-upload sections are not shown yet. The data
                // source is replaced between `beginUpdates` and `endUpdates` because the table
                // compares its counts there: 1 section plus the 2 inserted must equal the 3 that
                // the new dictionary gives.
                if (table->numberOfSections() == 1) {
                    table->beginUpdates();
                    dataSourceDictionary_ = getDataSourceDictionary();
                    table->insertSections({1, 2}, pf::TableViewRowAnimation::Fade);
                    table->endUpdates();
                }
                // Going through the camera roll is kept off the main thread. The closure captures
                // `neighbours` and not the screen, so it does not depend on the screen staying
                // open.
                pf::DispatchQueue::global(pf::DispatchQueue::Priority::Background).async([neighbours] {
                    neighbours->autoUploadAllAssetsFromCameraRoll();
                });
            } else {
                // Uploads are cancelled before their files are removed, so that none is left
                // working on a file that has gone.
                neighbours->cancelAllAutoUploads();
                neighbours->removeAllAutouploadFiles();
                defaults->removeObjectForKey(userDefaultsAutoUploadLargeFilesURLArrayKey());
                defaults->synchronize();
                // The reverse of switching on: 3 sections less the 2 deleted must leave the 1 in
                // the rebuilt dictionary. With any other count the table is left alone.
                if (table->numberOfSections() == 3) {
                    table->beginUpdates();
                    dataSourceDictionary_ = getDataSourceDictionary();
                    table->deleteSections({2, 1}, pf::TableViewRowAnimation::Fade);
                    table->endUpdates();
                }
                defaults->removeObjectForKey(userDefaultsAutoUploadCompletedDateKey());
                // Background upload depends on auto upload, so its preference for the connected
                // device is cleared too and the location updates that drive it are stopped.
                defaults->setBool(false, userDefaultsAutoUploadBackgroundKeyForUID(manager->UID()));
                neighbours->stopSignificantLocationChangeUpdates();
                defaults->synchronize();
            }
            break;
        }
        case kVLSettingsRowAutoUploadBackground: {
            if (on) {
                const auto status = pf::LocationManager::authorizationStatus();
                // A user who has not been asked yet is let through, since nothing has been
                // refused. Any other status except `AuthorizedAlways`, or location services being
                // off, ends in the alert.
                if (pf::LocationManager::locationServicesEnabled() &&
                    (status == pf::AuthorizationStatus::AuthorizedAlways ||
                     status == pf::AuthorizationStatus::NotDetermined)) {
                    neighbours->startSignificantChangeUpdates();
                } else {
                    sender->setOn(false, true);
                    const pf::Value name = pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName");
                    // A missing or non-text display name leaves the placeholders empty rather than
                    // stopping the alert.
                    const std::string appName = name.isString() ? name.stringValue() : std::string();
                    showAlertWithTitle("", localizedStringWithFormat(kSettingsActionsNoLocationAccess,
                                                                     {pf::Value(appName), pf::Value(appName)}));
                }
            } else {
                neighbours->stopSignificantLocationChangeUpdates();
            }
            // Reads the switch again instead of using `on`, because a refusal above has just moved
            // it back. With location services off, `on` is true but false is stored.
            defaults->setBool(sender->isOn(), userDefaultsAutoUploadBackgroundKeyForUID(manager->UID()));
            break;
        }
        case kVLSettingsRowKeepLocalMedia:
            // Stored inverted, because the row speaks of keeping media while the key authorises
            // deletion: switched on saves false, switched off saves true.
            defaults->setBool(!on, cameraRollDeletionAuthorisationKey_);
            break;
        default:
            break;
    }
    defaults->synchronize();
}

void VLSettingsTableViewControlleriPhone::switchMoved(const std::shared_ptr<pf::Switch>& sender,
                                                      VLLabelWithDetailSwitchTableViewCell&) {
    // The cell is not needed, since the switch's own tag identifies the row.
    switchMoved(sender);
}

// MARK: - Results of the power requests

void VLSettingsTableViewControlleriPhone::econoModeStatusFinishedNotification(const pf::Notification& notification) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLEconoModeStatusFinishedNotification);
    awaitingEcoModeStatus_ = false;
    // Without a name, this cancels every delayed call registered for this screen. One added
    // elsewhere with this screen as its target would be dropped here too.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    hideActivityIndicator();
    bool failed = false;
    if (auto error = settingsActionsFailure(notification, failed); failed) showAlertForError(error);
    // Reloads after a failure as well, so the rows are drawn again from the data source and do not
    // keep the position the user left a switch in.
    if (isViewLoaded()) reloadTableView();
}

void VLSettingsTableViewControlleriPhone::setEconoModeStatusFinishedNotification(const pf::Notification& notification) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLSetEconoModeStatusFinishedNotification);
    hideActivityIndicator();
    bool failed = false;
    if (auto error = settingsActionsFailure(notification, failed); failed) {
        showAlertForError(error);
        // A refused eco mode change closes the whole settings stack, whereas
        // `serviceSwitchFinished` goes back one screen.
        leaveScreen();
        return;
    }
    // Accepting the change is not taken as proof of the new state: the status is asked for again,
    // and `econoModeStatusFinishedNotification` redraws the rows from the result.
    askForEconoModeStatus();
}

void VLSettingsTableViewControlleriPhone::serviceSwitchFinished(const pf::Notification& notification,
                                                                const char* name) {
    // `name` must be the notification that `switchMoved` registered for, or the observer stays in
    // place.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, name);
    bool failed = false;
    if (auto error = settingsActionsFailure(notification, failed); failed) {
        showAlertForError(error);
        // Hidden here just for the failure. On success the spinner goes on turning through the
        // status request below, until `econoModeStatusFinishedNotification` hides it.
        hideActivityIndicator();
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        return;
    }
    askForEconoModeStatus();
}

void VLSettingsTableViewControlleriPhone::setMiniDLNAStatusFinishedNotification(const pf::Notification& notification) {
    serviceSwitchFinished(notification, kVLSetMiniDLNAStatusFinishedNotification);
}

void VLSettingsTableViewControlleriPhone::setSambaStatusFinishedNotification(const pf::Notification& notification) {
    serviceSwitchFinished(notification, kVLSetSambaStatusFinishedNotification);
}

// MARK: - Clear cache

void VLSettingsTableViewControlleriPhone::clearCacheTapped() {
    // Nothing is deleted yet; `clickedButtonAtIndex` does that once the user agrees. The first
    // cast reaches this class, from which the delegate interface can be reached.
    showClearCacheAlertViewWithDelegate(std::static_pointer_cast<pf::AlertViewDelegate>(
        std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this())));
}

void VLSettingsTableViewControlleriPhone::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alert,
                                                               long buttonIndex) {
    // Other alerts may report to this screen too, so anything without the clear-cache tag is
    // ignored, as is the cancel button.
    if (!alert || alert->tag() != kSettingsActionsClearCacheAlertTag || buttonIndex == alert->cancelButtonIndex())
        return;
    auto neighbours = VLSettingsAdministration();
    neighbours->deleteAllFirmwareItemsFromLocalContent();
    neighbours->cancelAllAutoUploads();
    neighbours->removeAllAutouploadFiles();
    neighbours->clearAllCaches();
    neighbours->clearAllIndexes();
    // The song being played is the one download to spare, so that playback does not lose its file.
    // With no app delegate the value stays empty and names no exception.
    std::optional<std::string> playing;
    if (auto delegate = VLAppDelegateProvider::current()) playing = delegate->URLOfCurrentlyPlayedSong;
    neighbours->deleteDownloadedMovieFilesExceptForURL(playing);
}
