/*
 * Decides whether the offer is shown, picks the alert that fits the NAS and runs the attempt that
 * follows a confirmation. An attempt asks the API versions manager for a token. The manager's link
 * callback then starts one HTTP request, whose pieces are gathered until the end and parsed into
 * the final link. The connection callbacks compare their connection with linkConnection_, so
 * clearing that member is what silences an abandoned request. isAuthenticated_ marks an attempt
 * that has its link and makes later link callbacks do nothing. The overlay's closing ends the
 * attempt from the user's side.
 */
#include "app/notifications/VLFerrowynNotificationsManager.h"

#include <mutex>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIAlertController_AlertViews.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URLRequest.h"
#include "platform/ui/Window.h"

namespace {

constexpr char kFerrowynOfferClass[] = "VLFerrowynNotificationsManager";

// Guards the instance pointer only; the manager's own members have no lock and rely on the main
// thread.
std::mutex ferrowynOfferMutex;
std::shared_ptr<VLFerrowynNotificationsManager> ferrowynOfferInstance;

// The message goes in as an argument, not as the format, so a percent sign in it is printed and
// not read as a placeholder.
void ferrowynOfferLog(std::string_view method, const std::string& message) {
    VLFileLogFrom(kFerrowynOfferClass, method, 1, 1, "%@", message);
}

// Takes the result of URL parsing directly, so null is a normal input and gives false. Schemes are
// compared in lower case: "HTTPS" passes, "ftp" does not, and neither does an http address without
// a host.
bool isWebAddress(const pf::URLPtr& url) {
    if (!url) return false;
    const std::string scheme = pf::lowercaseString(url->scheme().value_or(""));
    const std::optional<std::string> host = url->host();
    return (scheme == "http" || scheme == "https") && host && !host->empty();
}

}  // namespace

std::shared_ptr<VLFerrowynNotificationsManager> VLFerrowynNotificationsManager::sharedInstance() {
    std::shared_ptr<VLFerrowynNotificationsManager> made;
    {
        std::lock_guard lock(ferrowynOfferMutex);
        if (ferrowynOfferInstance) return ferrowynOfferInstance;
        made = ferrowynOfferInstance = std::make_shared<VLFerrowynNotificationsManager>();
    }
    // Done after the lock is released: the mutex is not recursive, so a call back into
    // sharedInstance() from here would otherwise block forever. Only the call that made the
    // instance gets this far.
    VLAPIVersionsManager::sharedInstance()->setFerrowynDelegate(made);
    return made;
}

void VLFerrowynNotificationsManager::resetSharedInstance() {
    std::shared_ptr<VLFerrowynNotificationsManager> old;
    {
        std::lock_guard lock(ferrowynOfferMutex);
        // The instance is taken out under the lock and wound down outside it. The local pointer
        // keeps it alive until its request, overlay and presenter have been let go.
        old.swap(ferrowynOfferInstance);
    }
    if (!old) return;
    old->cancelLinkRequest();
    old->hideFerrowynActivityIndicator();
    old->presenter_.reset();
}

VLFerrowynNotificationsManager::~VLFerrowynNotificationsManager() {
    if (linkConnection_) linkConnection_->cancel();
}

// MARK: - Whether the offer is shown

bool VLFerrowynNotificationsManager::shouldDisplayFerrowynOption() const {
    // The checks narrow step by step: a known firmware version, a signed-in relay and a reachable
    // internet are needed in every case. A remote session then suffices, while a local connection
    // must pass the further checks below.
    const std::optional<std::string> version = VLAPIVersionsManager::sharedInstance()->brisolaFWVersion();
    if (!version || version->empty()) return false;
    auto relay = VLRemoteAccessConnectionManager::sharedInstance();
    if (relay->state() != VLRemoteAccessConnectionManager::SignedIn) return false;
    auto connection = VLPelloranConnectionManager::sharedInstance();
    if (!connection->internetReachable()) return false;
    if (relay->isCommunicatingWithRemoteNAS()) return true;
    if (!connection->isConnectedToNASDevice()) return false;
    const std::optional<VLCurrentDevice> device = connection->currentDevice();
    // On the local network the device is looked up by its ssid among those the relay knows;
    // without a name or a UID for it there is no offer.
    const std::optional<std::string> name = device ? device->ssid : std::nullopt;
    if (!name || !relay->getUIDForLANRADeviceWithName(*name)) return false;
    return connection->serviceOK() != 0;
}

// The order matters, as the first lack found decides the answer: with old firmware the app is not
// looked at, and a missing app is reported before an outdated one.
VLFerrowynNotificationsManager::FirmwareClass VLFerrowynNotificationsManager::firmwareClass() {
    auto apis = VLAPIVersionsManager::sharedInstance();
    if (isBrisolaFWOld(apis->brisolaFWVersion().value_or(""))) return FirmwareClass::oldFirmware;
    if (!apis->isFerrowynAppInstalled()) return FirmwareClass::newWithoutFerrowyn;
    if (!apis->isFerrowynAppMobileFriendly()) return FirmwareClass::newWithOldFerrowyn;
    return FirmwareClass::ready;
}

// MARK: - Alerts

std::shared_ptr<pf::ViewController> VLFerrowynNotificationsManager::presenterOrRoot() const {
    // The screen given at confirmation wins over the app's current one. The result can be null
    // when there is no app delegate, so callers test it before presenting.
    if (presenter_) return presenter_;
    auto delegate = VLAppDelegateProvider::current();
    return delegate ? delegate->currentViewController() : nullptr;
}

void VLFerrowynNotificationsManager::displayCorrespondingBrisolaFerrowynAlert(
    const std::shared_ptr<pf::ViewController>& sender) {
    constexpr char kUpdateTitle[] = "Update your Fenwold";
    std::shared_ptr<pf::AlertController> alert;
    // Three of the classes only inform the user; ready alone offers the way on, through an action
    // sheet that is also handed the sender.
    switch (firmwareClass()) {
        case FirmwareClass::oldFirmware:
            alert = alertControllerWithTitle(
                VLLocalizedString(kUpdateTitle),
                VLLocalizedString("To use Ferrowyn, update Fenwold in Device Manager and make sure Ferrowyn has been "
                                  "installed."));
            break;
        case FirmwareClass::newWithoutFerrowyn:
            alert = alertControllerWithTitle(VLLocalizedString(kUpdateTitle),
                                             VLLocalizedString("Ferrowyn is not available. Go to App Manager to "
                                                               "install it."));
            break;
        case FirmwareClass::newWithOldFerrowyn:
            alert = alertControllerWithTitle(VLLocalizedString(kUpdateTitle),
                                             VLLocalizedString("Ferrowyn must be updated. Go to App Manager to "
                                                               "update it."));
            break;
        case FirmwareClass::ready:
            alert = actionSheetForFerrowynWithTitle("Ferrowyn", "You will be directed to a web browser for Ferrowyn.",
                                                    sender);
            break;
    }
    std::shared_ptr<pf::ViewController> shownBy = sender;
    if (!shownBy) {
        auto delegate = VLAppDelegateProvider::current();
        shownBy = delegate ? delegate->currentViewController() : nullptr;
    }
    if (alert && shownBy) shownBy->presentViewController(alert, true);
}

void VLFerrowynNotificationsManager::presentErrorAlert() {
    // The offer's own error: its title and message are shown as they are.
    auto alert = alertControllerWithTitle(kErrorTitle, kErrorMessage);
    if (auto shownBy = presenterOrRoot()) shownBy->presentViewController(alert, true);
}

// MARK: - An attempt

void VLFerrowynNotificationsManager::handleFerrowynConfirmationAction(
    const std::shared_ptr<pf::ViewController>& presenter) {
    // Cleared first, because ferrowynLinkChanged ignores its callbacks while this is true; a
    // second attempt after a successful one would never get past that check.
    isAuthenticated_ = false;
    presenter_ = presenter;
    cancelLinkRequest();
    auto apis = VLAPIVersionsManager::sharedInstance();
    // weak_from_this gives an empty pointer unless a shared_ptr owns this object, so the manager
    // has to be made through sharedInstance() or make_shared.
    apis->setFerrowynDelegate(weak_from_this());
    // Old link data is reset before the token is asked for, so that the reset cannot wipe what the
    // new request brings. The overlay also goes up first, so even an immediate answer finds it
    // there to hide.
    apis->resetFerrowynInfo();
    showFerrowynActivityIndicator();
    apis->requestForFerrowynAuthToken();
}

// The link passed in is ignored; the current one is read from the API versions manager. A missing
// or empty link just returns, leaving the attempt open for a later callback.
void VLFerrowynNotificationsManager::ferrowynLinkChanged(const std::string&) {
    ferrowynOfferLog("ferrowynLinkChanged:", "Ferrowyn link changed notification");
    if (isAuthenticated_) return;
    const std::optional<std::string> link = VLAPIVersionsManager::sharedInstance()->getFerrowynLink();
    if (!link || link->empty()) return;
    const pf::URLPtr url = pf::URL::URLWithString(*link);
    if (!isWebAddress(url)) {
        ferrowynOfferLog("ferrowynLinkChanged:", "The link is no web address");
        return;
    }
    // A later callback of the same attempt asks again; only one request runs.
    cancelLinkRequest();
    auto request = pf::URLRequest::requestWithURL(url);
    // A cached answer to the same address could carry a link from an earlier attempt, so the local
    // cache is bypassed.
    request->setCachePolicy(pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    // Only the host is logged; the path and query of the link stay out of the log.
    ferrowynOfferLog("ferrowynLinkChanged:", pf::format("Requesting the link from %@", url->host().value_or("")));
    linkConnection_ = pf::URLConnection::create(request, shared_from_this(), true);
}

// Can be called with no request running. Buffer and status are cleared along with the connection,
// so the next request starts from nothing.
void VLFerrowynNotificationsManager::cancelLinkRequest() {
    if (linkConnection_) linkConnection_->cancel();
    linkConnection_.reset();
    linkAnswer_.clear();
    linkStatus_ = 0;
}

void VLFerrowynNotificationsManager::didReceiveResponse(pf::URLConnection& connection,
                                                        const pf::HTTPURLResponsePtr& response) {
    // After a cancel linkConnection_ is null or a newer connection, so late callbacks of the old
    // one stop here.
    if (&connection != linkConnection_.get()) return;
    // A missing response counts as status 0, which didFinishLoading treats as an answer without a
    // link. The buffer restarts with each response, so only the body of the last one is kept.
    linkStatus_ = response ? response->statusCode() : 0;
    linkAnswer_.clear();
}

void VLFerrowynNotificationsManager::didReceiveData(pf::URLConnection& connection, const pf::Data& data) {
    if (&connection != linkConnection_.get()) return;
    // Tested before the piece is added, so the buffer never exceeds the limit of 65536 bytes: with
    // 65000 held, a piece of 536 still fits and one of 537 fails the answer.
    if (linkAnswer_.size() + data.size() > kMaximumLinkAnswerSize) {
        ferrowynOfferLog("connection:didReceiveData:", "The link answer is too long");
        linkAnswerFailed();
        return;
    }
    linkAnswer_.insert(linkAnswer_.end(), data.begin(), data.end());
}

void VLFerrowynNotificationsManager::didFinishLoading(pf::URLConnection& connection) {
    if (&connection != linkConnection_.get()) return;
    // Body and status move into locals and the members are reset before anything is presented, so
    // whatever starts a new request later finds a clean state. The reset may drop the last
    // reference to the connection, so the parameter is not used after it.
    const pf::Data body = std::move(linkAnswer_);
    const long status = linkStatus_;
    linkConnection_.reset();
    linkAnswer_.clear();
    linkStatus_ = 0;
    if (isAuthenticated_) return;
    // The body is parsed only for status 200; with any other status even a well-formed link in it
    // is ignored.
    const std::optional<std::string> link =
        status == kLinkAnswerStatusOK ? finalLinkFromAnswer(body) : std::optional<std::string>();
    if (!link) {
        ferrowynOfferLog("connection:didReceiveData:", pf::format("No link in the answer (status %ld)", status));
        presentErrorAlert();
        return;
    }
    // Set before the link is stored, so a link callback arriving from here on does not start
    // another request.
    isAuthenticated_ = true;
    VLAPIVersionsManager::sharedInstance()->setFinalFerrowynLink(*link);
    // The overlay was put into the window, so it is taken away before the page is presented.
    hideFerrowynActivityIndicator();
    if (auto shownBy = presenterOrRoot()) presentFerrowyn(shownBy, *link);
    ferrowynOfferLog("connection:didReceiveData:", "Received the link to ferrowyn");
}

// isAuthenticated_ stays false here, so a further link callback can still start a new request
// under the same overlay.
void VLFerrowynNotificationsManager::didFailWithError(pf::URLConnection& connection, const pf::ErrorPtr& error) {
    if (&connection != linkConnection_.get()) return;
    // No answer: the overlay stays until the user closes it.
    ferrowynOfferLog("connection:didFailWithError:",
                     pf::format("The link request failed: %@ %ld", error ? error->domain() : std::string(),
                                error ? error->code() : 0L));
    linkConnection_.reset();
    linkAnswer_.clear();
    linkStatus_ = 0;
}

// Cancelling first makes the remaining pieces and the finish callback fail the connection check,
// so the user gets one alert for one answer.
void VLFerrowynNotificationsManager::linkAnswerFailed() {
    cancelLinkRequest();
    presentErrorAlert();
}

std::optional<std::string> VLFerrowynNotificationsManager::finalLinkFromAnswer(const pf::Data& body) {
    // With fragments allowed a bare string or number parses too; the dictionary test then turns it
    // away. An object whose "data" is not a string, such as {"data": 5}, also gives none.
    const pf::Value answer = pf::JSON::JSONObjectWithData(body, pf::kJSONReadingFragmentsAllowed);
    if (!answer.isDictionary()) return std::nullopt;
    const pf::Value& data = answer["data"];
    if (!data.isString()) return std::nullopt;
    const std::string link =
        pf::stringByTrimmingCharactersInSet(data.stringValue(), pf::CharacterSet::whitespaceAndNewlineCharacterSet());
    if (!isWebAddress(pf::URL::URLWithString(link))) return std::nullopt;
    return data.stringValue();
}

// MARK: - The waiting overlay

void VLFerrowynNotificationsManager::showFerrowynActivityIndicator() {
    // An overlay still held from an earlier call is reused, which keeps repeated calls from
    // stacking several.
    if (!overlay_) {
        overlay_ = VLCountdownActivityOverlayView::create(pf::Rect{});
        overlay_->setStyle(2);
        overlay_->setActivityDelegate(shared_from_this());
        overlay_->activityOverlayLabel()->setText(VLLocalizedString(kWaitingText));
    }
    auto delegate = VLAppDelegateProvider::current();
    // Without an app delegate or window nothing is put on screen, but the overlay is still made
    // and kept.
    if (auto window = delegate ? delegate->window() : nullptr) overlay_->showActivityOverlayInView(window, "");
    overlay_->displayCLoseButton();
    // Written again after the show call, so that the waiting text is the last one set on the
    // label.
    overlay_->activityOverlayLabel()->setText(VLLocalizedString(kWaitingText));
}

void VLFerrowynNotificationsManager::hideFerrowynActivityIndicator() {
    if (!overlay_) return;
    overlay_->hideActivityOverlay();
    overlay_->removeFromSuperview();
    // Dropping the overlay makes the next show build a new one and makes a second hide do nothing.
    overlay_.reset();
}

void VLFerrowynNotificationsManager::countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) {
    // Only the current overlay is forgotten; the attempt is ended whichever overlay closes. The
    // parameter may be gone after this reset, so it is not touched again.
    if (overlay_.get() == &overlay) overlay_.reset();
    cancelLinkRequest();
    auto apis = VLAPIVersionsManager::sharedInstance();
    // Requests are cancelled before the link data is reset, so that none of them fills it again
    // afterwards.
    apis->cancelFerrowynRequests();
    apis->resetFerrowynInfo();
}
