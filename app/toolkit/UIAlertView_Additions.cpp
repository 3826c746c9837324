/*
 * Builds the app's alerts and passes them to the alert queue or, for some connection events, to
 * the notification centre. Most functions localise their texts and go through queueAlert or
 * showAlertWithTitle, which can skip a tag already queued, and then through showOrAddToQueueAlert,
 * which adds the consent state. Facts about the device and the application are asked for at each
 * call. The consent alert takes a separate path: it is shown directly, tracked by a weak pointer,
 * and its answer empties the queue. Between calls the code remembers the last device reported as
 * unresponsive, that pointer, an access-denied flag and a stored date per device for the captive
 * portal.
 */
#include "app/toolkit/UIAlertView_Additions.h"

#include <string>
#include <vector>

#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLTelemetryAlertView.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

/// The unreachable preferred device the not-responding alert was last queued for.
std::optional<std::string>& connectionNotEstablishedAlertViewShownForUID() {
    // Created on first use and returned by reference, so callers assign to it and reset it in
    // place.
    static std::optional<std::string> uid;
    return uid;
}

/// The consent alert while it is on screen: it never enters the queue.
std::weak_ptr<VLTelemetryAlertView>& telemetryAlert() {
    // Weak, so remembering the alert does not keep it alive; `lock` gives null once it has been
    // destroyed.
    static std::weak_ptr<VLTelemetryAlertView> alert;
    return alert;
}

/// A captive-portal showing counts once per device for this long.
constexpr double kCaptivePortalRepeatInterval = 86400;

// The alerts' facts and the notification centre: a missing one is a composition
// fault (reported by name), and then each alert takes the answer given with its question.
std::shared_ptr<VLAlertConnectionFacts> connection() {
    return VLAlertConnectionFactsProvider::required();
}
std::shared_ptr<VLAlertApplicationFacts> application() {
    return VLAlertApplicationFactsProvider::required();
}
std::shared_ptr<VLAlertNotifications> notifications() {
    return VLAlertNotificationsProvider::required();
}

// `T` is deduced from the fallback as well as used for the answer, so the fallback must have the
// exact type wanted. That is why callers write `1L` or a typed empty optional.
template <class T, class Ask>
T connectionAsk(Ask ask, T otherwise) {
    const auto facts = connection();
    return facts ? ask(*facts) : otherwise;
}

// A null result gives an alert that no delegate answers; the alert is still shown.
VLAlertDelegatePtr applicationAlertDelegate() {
    const auto facts = application();
    return facts ? facts->alertDelegate() : nullptr;
}

// Title and message are keys here, each with its own parameters, unlike the alert helpers below,
// which expect finished text. Without a centre nothing is sent.
void addAlertNotification(const std::string& title, const std::string& message,
                          const std::vector<std::string>& titleParameters,
                          const std::vector<std::string>& messageParameters, long type, long identifierType) {
    if (auto centre = notifications())
        centre->addNotification(title, message, titleParameters, messageParameters, type, identifierType);
}
std::shared_ptr<VLAlertManager> queue() {
    return VLAlertManager::sharedManager();
}

std::string L(const std::string& key) {
    return localizedAlertText(key);
}
/// A localised format filled with run-time values, each inserted as text.
std::string LF(const std::string& key, const std::vector<std::string>& arguments) {
    std::vector<pf::Value> values(arguments.begin(), arguments.end());
    return localizedStringWithFormat(key, values);
}
// Falls back to an empty name, so a message that mentions the model can still be built when the
// connection facts are absent.
std::string modelName() {
    return connectionAsk([](const VLAlertConnectionFacts& c) { return c.connectedZRVModelName(); }, std::string());
}

/// The common recipe: skip while an alert of the tag is queued, then build and hand over.
void queueAlert(long tag, const std::string& title, const std::string& message, const VLAlertDelegatePtr& delegate,
                const std::string& cancel, const std::vector<std::string>& others = {}, bool skipIfQueued = true) {
    // Callers that pass `skipIfQueued` as false accept several alerts with the same tag in the
    // queue. Title, message and buttons must arrive already localised, since nothing is looked up
    // here.
    if (skipIfQueued && queue()->isQueuingAlertWithTag(tag)) return;
    auto alert = VLAlertView::create(title, message, delegate, cancel, others);
    alert->setTag(tag);
    showOrAddToQueueAlert(alert);
}

}  // namespace

std::string localizedAlertText(const std::string& key) {
    return VLLocalizedString(key);
}

void showAlertWithTitle(const std::string& title, const std::string& message, const VLAlertDelegatePtr& delegate,
                        long tag) {
    // Tag 0 means untagged and skips the test, so unrelated untagged alerts do not hold each other
    // back.
    if (tag != 0 && queue()->isQueuingAlertWithTag(tag)) return;
    auto alert = VLAlertView::create(title, message, delegate, L(kVLOk));
    alert->setTag(tag);
    showOrAddToQueueAlert(alert);
}

// Uses tag 0, so two calls in a row hand over two alerts.
void showAlertWithTitle(const std::string& title, const std::string& message) {
    showAlertWithTitle(title, message, nullptr, 0);
}

void showOrAddToQueueAlert(const std::shared_ptr<pf::QueuedAlert>& alert) {
    // A telemetry state of -1 passes false to the queue and any other state passes true. Without
    // connection facts the fallback of 1 counts as an ordinary state, so alerts are not held back
    // for want of an answer.
    const long telemetry = connectionAsk([](const VLAlertConnectionFacts& c) { return c.telemetryState(); }, 1L);
    queue()->addAlertToQueue(alert, telemetry != -1);
}

// Goes by tag, not by pointer, so the queue cannot tell this alert from another with the same tag.
// The button index and the animation flag have no effect, and a null alert is ignored.
void dismissOrRemoveFromQueueAlert(const std::shared_ptr<pf::QueuedAlert>& alert, long clickedButtonIndex,
                                   bool animated) {
    (void)clickedButtonIndex, (void)animated;
    if (alert) queue()->discardAlertWithTag(alert->alertTag());
}

// Looks at the direct subviews of each window in order and returns the first alert view. One
// nested deeper is not found.
std::shared_ptr<pf::AlertView> getUIAlertViewIfShown() {
    for (const auto& window : pf::Application::sharedApplication()->windows()) {
        for (const auto& view : window->subviews()) {
            if (auto alert = std::dynamic_pointer_cast<pf::AlertView>(view)) return alert;
        }
    }
    return nullptr;
}

std::shared_ptr<pf::QueuedAlert> shownTelemetryAlertView() {
    auto alert = telemetryAlert().lock();
    // The object can outlive its time on screen, so being alive is not enough and visibility is
    // tested too.
    return alert && alert->isAlertVisible() ? alert : nullptr;
}

// Clears what is held in memory. The captive-portal dates in the user defaults and the alerts
// already in the queue stay as they are.
void resetAlertCatalogueState() {
    connectionNotEstablishedAlertViewShownForUID().reset();
    telemetryAlert().reset();
    didShowAccessDeniedAlert() = false;
}

// Returned by reference, so callers both read and set the flag. It lasts until the process ends or
// resetAlertCatalogueState clears it.
bool& didShowAccessDeniedAlert() {
    static bool shown = false;
    return shown;
}

void telemetryAlertAnswered(long buttonIndex) {
    // Button 0 is consent and any other index is stored as a refusal. Without connection facts the
    // answer is not stored, but the queue is still emptied below.
    if (auto facts = connection()) facts->setTelemetry(buttonIndex == 0);
    // Alerts held during the question are dropped unseen, as the queue never
    // shows a held alert later; the log keeps which kinds went.
    std::string tags;
    // The tags must be collected before discardAllAlerts empties the list. Visible alerts are left
    // out of the log because the user did see them.
    for (const auto& alert : queue()->alertQueue()) {
        if (alert->isAlertVisible()) continue;
        // The separator is added from the second tag on, so tags 12 and 40 become "12, 40".
        tags += (tags.empty() ? "" : ", ") + std::to_string(alert->alertTag());
    }
    if (!tags.empty())
        VLFileLog(VLLogLevelInfo, VLLogContextSys, "Alerts held during the consent question discarded: %@", tags);
    queue()->discardAllAlerts();
}

// Connection and device reachability.

void showAlertDisconnectedFromDeviceAndConnectedToDevice(const std::optional<std::string>& oldDeviceName,
                                                         const std::optional<std::string>& newDeviceName) {
    // The message takes both names, so with either one missing nothing is sent.
    if (!oldDeviceName || !newDeviceName) return;
    addAlertNotification(kVLConnectionWarning, kVLZRVDisconnectionMessage, {}, {*oldDeviceName, *newDeviceName},
                         kVLNotificationTypeAlert, kVLNotificationIdentifierTypeConnectivity);
}

void showConnectionLostWhileDownloadingAlertView() {
    addAlertNotification("", kVLDownloadPausedDueToConnection, {}, {}, kVLNotificationTypeWarning,
                         kVLNotificationIdentifierTypeConnectivity);
}

void showConnectionLostWithMediaServerAlertView() {
    // The loss is reported only if the service state was 1 until now. The fallback of 0 makes
    // absent facts count as not connected, so the queue is left alone in that case.
    if (connectionAsk([](const VLAlertConnectionFacts& c) { return c.serviceOK(); }, 0L) != 1) return;
    // Alerts that were waiting are dropped before the loss is announced.
    queue()->discardAllAlerts();
    addAlertNotification("", kVLZRVConnectionLostMessage, {}, {}, kVLNotificationTypeWarning,
                         kVLNotificationIdentifierTypeConnectivity);
}

void showReestablishingConnectionAlertWithDelegate(const VLAlertDelegatePtr& delegate) {
    // Asks whether the alert is on display, not whether it is queued, unlike the tag tests in most
    // of the other functions.
    if (queue()->isDisplayingAlertWithTag(kVLAlertTagReestablishingConnection)) return;
    auto app = application();
    // No alert while a reconnection is already running or when the user picked the server by hand.
    // Without the application facts neither can be known, so nothing is shown.
    if (!app || app->isReestablishingConnection() || app->isServerManuallySelected()) return;
    if (app->isInBackground()) return;
    const std::string ssid = connectionAsk([](const VLAlertConnectionFacts& c) { return c.currentDeviceSSID(); },
                                           std::optional<std::string>())
                                 .value_or("");
    // The network name is passed twice because the message has two places for it. An unknown name
    // leaves both empty.
    auto alert = VLAlertView::create("", LF(kVLReestablishConnectionMessage, {ssid, ssid}), delegate, L(kVLReset));
    alert->setTag(kVLAlertTagReestablishingConnection);
    showOrAddToQueueAlert(alert);
    // Set after the alert has been handed over, so an early return above leaves the flag
    // unchanged.
    app->setCanCloseReestablishingConnectionAlert(false);
}

// A chain of conditions, any of which ends the call without side effects. Only after the last one
// are other alerts discarded, this one queued and the device remembered.
void showConnectionNotEstablishedAlertView() {
    auto facts = connection();
    auto app = application();
    if (!facts || !app) return;
    const std::optional<std::string> failed = facts->failedToConnectNetwork();
    auto& shownFor = connectionNotEstablishedAlertViewShownForUID();
    if (facts->serviceOK() == 1) return;
    // Stops a repeat for the device last reported. If A fails twice, the second call ends here; if
    // B fails in between, A is reported again, because one device is remembered at a time.
    if (shownFor && !shownFor->empty() && shownFor == failed) return;
    if (isNilOrEmpty(failed)) return;
    // On a cellular connection the alert needs a selected agent or relay device; without either,
    // no alert is due.
    if (facts->dataPlanUP() && !facts->hasSelectedAgent() && !facts->hasSelectedRelayDevice()) return;
    if (queue()->isQueuingAlertWithTag(kVLAlertTagConnectionNotEstablished)) return;
    if (app->isRemoteAccessLoginDisplayed() || app->isAnyPopoverVisible()) return;
    if (!facts->hasFilteredWANDevices() || app->isDuringGettingStartedFlow()) return;
    queue()->discardAllAlerts();
    auto alert = VLAlertView::create("", L(kVLZRVUnresponssiveMessage), app->alertDelegate(), L(kVLOk));
    alert->setTag(kVLAlertTagConnectionNotEstablished);
    showOrAddToQueueAlert(alert);
    // Writes through the reference to the shared state. It comes last so that an attempt stopped
    // by a condition above, such as an open popover, can still be reported later.
    shownFor = failed;
}

// With `forget` the same device can trigger the alert again. Without it the alert is withdrawn but
// the device stays remembered, so showConnectionNotEstablishedAlertView keeps quiet about it.
void closeConnectionNotEstablishedAlertView(bool forget) {
    if (forget) connectionNotEstablishedAlertViewShownForUID().reset();
    queue()->discardAlertWithTag(kVLAlertTagConnectionNotEstablished);
}

void showWakeUpFailedAlertViewDelegate(const VLAlertDelegatePtr& delegate) {
    queueAlert(kVLAlertTagWakeUpFailed, "", LF(kVLParameterIsTakingLongerThanExpectedToRespond, {modelName()}),
               delegate, L(kVLOk));
}

// The product name is optional, and a missing one leaves its place in the message empty.
void showIncompatibleProtocolAlertView() {
    showAlertWithTitle(L(kVLUpdate), LF(kVLThisVersionsOfTheApplicationDoesNotSupport, {productName().value_or("")}),
                       nullptr, kVLAlertTagIncompatibleProtocol);
}

// Internet access, Wi-Fi, cellular and routers.

void showInternetConnectivityRequiredAlertWithDelegate(const VLAlertDelegatePtr& delegate) {
    // In AP mode the alert offers Cancel and OK and hints at a mode switch; otherwise it has a
    // single OK. Both use one tag, so a delegate cannot tell them apart by tag. Neither is skipped
    // when one is already queued.
    if (connectionAsk([](const VLAlertConnectionFacts& c) { return c.isAPMode(); }, false)) {
        queueAlert(kVLAlertTagInternetConnectivityRequired, L(kVLNoInternetConnectivity),
                   L(kVLNoInternetConnectivityWithAPToConcurentModeSwitchHintMessage), delegate, L(kVLCancel),
                   {L(kVLOk)}, false);
    } else {
        queueAlert(kVLAlertTagInternetConnectivityRequired, L(kVLNoInternetConnectivity),
                   L(kVLNoInternetConnectivityMessage), delegate, L(kVLOk), {}, false);
    }
}

void showWouldLikeToConnectToInternetAlertView() {
    queueAlert(kVLAlertTagWouldLikeToConnectToInternet, L(kVLConnectToInternet),
               L(kVLConnectToTheInternetConfirmationMessage), applicationAlertDelegate(), L(kVLCancel), {L(kVLOk)});
}

void showConnectedToInternetAlertView() {
    // queueAlert repeats this test; doing it here first avoids asking for facts when the alert is
    // already waiting.
    if (queue()->isQueuingAlertWithTag(kVLAlertTagConnectedToInternet)) return;
    auto facts = connection();
    if (facts->hasSelectedAgent()) return;
    // With no current device the alert still goes out; only a device known to be hardwired stops
    // it.
    if (facts->hasCurrentDevice() && facts->currentDeviceIsHardwired()) return;
    queueAlert(kVLAlertTagConnectedToInternet, L(kVLUpdate), LF(kVLConnectDeviceToInternetAlert, {modelName()}),
               nullptr, L(kVLOk));
}

void showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(const VLAlertDelegatePtr& delegate) {
    auto facts = connection();
    const auto app = application();
    // The question makes sense in one situation: Wi-Fi down, cellular up and cellular use not yet
    // allowed. Once the user has allowed it, later calls end here.
    if (!facts || !app || facts->wifiUP() || !facts->dataPlanUP() || app->allowsCommunicationOverDataPlan()) return;
    queueAlert(kVLAlertTagSwitchingBetweenWiFiAndDataPlan, "", L(kVLCellularNetworkConnectionMessage), delegate,
               L(kVLCancel), {L(kVLOk)});
}

// Does not check the network itself, so the caller decides when the question applies.
void showResumeDownloadAlert(const VLAlertDelegatePtr& delegate) {
    queueAlert(kVLAlertTagResumeDownload, L(kVLResumeDownload), L(kVLCellularNetworkConnectionMessage), delegate,
               L(kVLCancel), {L(kVLResume), L(kVLPauseDownload)});
}

void showCaptivePortalAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    if (queue()->isQueuingAlertWithTag(kVLAlertTagCaptivePortal)) return;
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::string uid =
        connectionAsk([](const VLAlertConnectionFacts& c) { return c.UID(); }, std::optional<std::string>())
            .value_or("");
    // One dictionary holds the last showing for each device, keyed by UID, so a showing for one
    // device does not silence another.
    std::optional<pf::Dictionary> stored = defaults->dictionaryForKey(kUserDefaultsCaptivePortalKey);
    // Starting from 1970 makes a device without a stored date pass the interval test. An entry
    // that is not a date is ignored in the same way.
    pf::Date last = pf::Date::dateWithTimeIntervalSince1970(0);
    if (stored) {
        if (const pf::Value* entry = stored->find(uid); entry && entry->date()) last = *entry->date();
    }
    const pf::Date now = pf::Date::now();
    // The comparison is strict: exactly 86400 seconds after the last showing is still too early,
    // and 86401 is enough.
    if (!(now.timeIntervalSinceDate(last) > kCaptivePortalRepeatInterval)) return;
    queueAlert(kVLAlertTagCaptivePortal, L(kVLCaptivePortal), L(kVLYouMightBeInsideACaptivePortal), delegate,
               L(kVLCancel), {L(kVLAuthenticate)});
    // Starts from the stored dictionary because the whole object is written back; a fresh one
    // would erase the dates of the other devices.
    pf::Dictionary dates = stored.value_or(pf::Dictionary());
    dates.set(uid, pf::Value(now));
    defaults->setObject(pf::Value(std::move(dates)), kUserDefaultsCaptivePortalKey);
    defaults->synchronize();
}

void showConnectToPublicRouterAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    queueAlert(kVLAlertTagConnectToPublicRouter, "", LF(kVLRouterConnectionMessage, {modelName()}), delegate,
               L(kVLCancel), {L(kVLConnectAndTurnOffAccess), L(kVLConnectWithFullAccess)});
}

void showConnectionToRouterFailed() {
    if (queue()->isQueuingAlertWithTag(kVLAlertTagConnectionToRouterFailed)) return;
    // A failure is reported only while a join is being monitored. Absent facts count as no
    // monitoring.
    if (!connectionAsk([](const VLAlertConnectionFacts& c) { return c.isMonitoringJoinNetwork(); }, false)) return;
    queueAlert(kVLAlertTagConnectionToRouterFailed, L(kVLConnectionFailed), L(kVLReEnterPassword), nullptr, L(kVLOk));
}

void showForgetNetworkAlertForNetworkName(const std::string& networkName, const VLAlertDelegatePtr& delegate) {
    // Forget takes the cancel button's place and Cancel is among the others, the reverse of the
    // neighbouring alerts. A delegate that goes by button position must allow for this.
    queueAlert(kVLAlertTagForgetNetwork, "", LF(kVLForgetToStopAutomaticallyJoiningThisNetwork, {networkName}),
               delegate, L(kVLForget), {L(kVLCancel)});
}

void streamingNotSupportedTo(const std::string& receiverName) {
    const bool newFirmware =
        connectionAsk([](const VLAlertConnectionFacts& c) { return c.firmwareIsEqualOrGreaterThanQiullon(); }, false);
    const std::string message = newFirmware ? LF(kVLStreamingNeedsFirmwareUpdate, {modelName()})
                                            : LF(kVLStreamingNeedsSameNetwork, {deviceName(), receiverName});
    // Tag 0 with the queue test switched off means each call hands over an alert, even if the same
    // message is already waiting.
    queueAlert(0, "", message, nullptr, L(kVLOk), {}, false);
}

// Device settings.

void showForgotPasswordAlertView() {
    showAlertWithTitle(L(kVLForgotPassword), LF(kVLIfYouHaveForgottenYourPasswordPress, {modelName()}), nullptr,
                       kVLAlertTagForgotPassword);
}
// Shares its tag with showSSIDHasSpecialCharsAlertView, so while either is queued the other is
// skipped.
void showPasswordHasSpecialCharsAlertView() {
    showAlertWithTitle(L(kVLInvalidCharacters), L(kVLPasswordCannotIncludeSpecialCharacters), nullptr,
                       kVLAlertTagSpecialCharacters);
}
void showSSIDHasSpecialCharsAlertView() {
    showAlertWithTitle(L(kVLInvalidCharacters), LF(kVLNameCannotIncludeSpecialCharacters, {modelName()}), nullptr,
                       kVLAlertTagSpecialCharacters);
}
// The empty, too long and too short name alerts share one tag, so at most one of them is queued
// through these functions at a time.
void showEmptySSIDFieldAlertView() {
    showAlertWithTitle(L(kVLChangeName), LF(kVLEnterANewName, {modelName()}), nullptr, kVLAlertTagSSIDLength);
}
void showSSIDTooManyCharactersAlertView() {
    showAlertWithTitle(L(kVLTooManyCharacters), LF(kVLTheNameMustNotExceedThirtyTwoCharacters, {modelName()}), nullptr,
                       kVLAlertTagSSIDLength);
}
void showSSIDNotEnoughCharactersAlertView() {
    showAlertWithTitle(L(kVLNotEnoughCharacters), LF(kVLTheNameMustContainAtLeastFourCharacters, {modelName()}),
                       nullptr, kVLAlertTagSSIDLength);
}
void showSSIDsDoNotMatchAlertView() {
    showAlertWithTitle(L(kVLChangeName), LF(kVLTheNamesEnteredDoNotMatch, {modelName()}), nullptr,
                       kVLAlertTagSSIDsDoNotMatch);
}
// Untagged, so unlike the other name alerts it is not skipped when repeated.
void showSameSSIDAlertView() {
    showAlertWithTitle("", L(kVLSameSSIDMessage), nullptr, 0);
}
void showEmptyOldPasswordFieldAlertView() {
    showAlertWithTitle(L(kVLChangePassword), L(kVLEnterTheOldPasswordBeforeProceeding), nullptr,
                       kVLAlertTagEmptyOldPassword);
}
// An empty password is reported with the minimum-length text, under a tag of its own.
void showEmptyPasswordFieldAlertView() {
    showAlertWithTitle(L(kVLNotEnoughCharacters), L(kVLYourPasswordMustContainAtLeastEightCharacters), nullptr,
                       kVLAlertTagEmptyPassword);
}
void showPasswordsDoNotMatchAlertView() {
    showAlertWithTitle(L(kVLPasswordsDoNotMatch), L(kVLPleaseTryAgain), nullptr, kVLAlertTagPasswordsDoNotMatch);
}

void showReconnectInstructionAlertViewSSID(const std::optional<std::string>& networkName,
                                           const VLAlertDelegatePtr& delegate, long tag) {
    // Must come before the discard below, which would remove the queued alert and make this test
    // pointless. Tag 0 gets no exemption here, although showAlertWithTitle grants one.
    if (queue()->isQueuingAlertWithTag(tag)) return;
    queue()->discardAllAlerts();
    const std::string model = modelName();
    // Both texts take two values. Without a network name the model name fills both places: for a
    // model M the values are M and M, and with network "Home" they are M and "Home".
    const std::string message = isNilOrEmpty(networkName)
                                    ? LF(kVLYouWillTemporarilyLoseTheWiFiToReconnectChooseYour, {model, model})
                                    : LF(kVLYouWillTemporarilyLoseTheWiFiToReconnectChoose, {model, *networkName});
    showAlertWithTitle(L(kVLDisconnecting), message, delegate, tag);
}

void showClearCacheAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    queueAlert(kVLAlertTagClearCache, L(kVLClearCache), L(kVLClearCacheConfirmationMessage), delegate, L(kVLCancel),
               {L(kVLOk)});
}

// Remote access, analytics and usage-data consent.

void showSignOutFromRemoteAccess(const std::string& serviceName, const std::string& accountName,
                                 const VLAlertDelegatePtr& delegate) {
    // The service name must come before the account name, as the arguments fill the message in
    // order.
    queueAlert(kVLAlertTagSignOutFromRemoteAccess, "",
               LF(kVLSignOutFromRemoteAccessAccount, {serviceName, accountName}), delegate, L(kVLCancel), {L(kVLOk)});
}

void showConnectToANetworkDirectlyAlertView() {
    showAlertWithTitle("", L(kVLConnectDirectToNetwork), nullptr, kVLAlertTagConnectToANetworkDirectly);
}

void showGoogleAnalyticsAlert() {
    // The buttons use their own text keys instead of the usual Cancel and OK ones, and the answer
    // goes to the application's delegate.
    queueAlert(kVLAlertTagGoogleAnalytics, L(kGoogleAnalyticsAlertTitle), L(kGoogleAnalyticsAlertMessage),
               applicationAlertDelegate(), L(kUIAlertButtonCancel), {L(kUIAlertButtonOK)});
}

void showTelemetryAlertView() {
    auto facts = connection();
    if (!facts->isGetTelemetrySupported()) return;
    // Both tests are needed: the alert is shown directly and does not pass through the queue, so
    // the tag test alone would miss one already on screen.
    if (shownTelemetryAlertView() || queue()->isQueuingAlertWithTag(kVLAlertTagTelemetry)) return;
    const std::string brand = productName().value_or("");
    // The ordinary title and message hold no words; the real title, text and link label are passed
    // separately at the end. Allow is the first button, in line with telemetryAlertAnswered, which
    // reads index 0 as consent.
    auto alert = VLTelemetryAlertView::create(
        "", "\n\n\n\n\n\n", facts->consentDelegate(), L(kVLAllow), L(kVLDoNotAllow), L(kVLTelemetryAlertTitle),
        LF(kVLTelemetryAlertMessage, {brand}), LF(kVLTelemetryAlertLink, {brand}));
    alert->setTag(kVLAlertTagTelemetry);
    // Remembered before it is shown, so shownTelemetryAlertView can find it as soon as it is
    // visible. The local pointer ends with this function, and what is stored here does not keep
    // the alert alive.
    telemetryAlert() = alert;
    alert->show();
}
