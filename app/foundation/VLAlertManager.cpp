/*
 * Keeps the ordered list of modal alerts, answers queries about it and takes alerts away. Alerts
 * enter through addAlertToQueue, which also arranges to hear when they go, or are adopted from the
 * screen when a discard collects its targets. The discard calls select alerts into a separate
 * vector and pass it through dismissAndRemoveAlerts to dismissOrRemove, which undoes that
 * arrangement before it dismisses and erases. The application delegate's custom-view alert is not
 * taken from the list, so discarding all alerts or those of a delegate handles it as an extra
 * step.
 */
#include "app/foundation/VLAlertManager.h"

#include <algorithm>

#include "app/foundation/NSObject_Additions.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLAlertView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

namespace {

using AlertPtr = VLAlertManager::AlertPtr;

/// The alert view on screen: the first of the visible alerts that is an alert view.
AlertPtr alertViewShownOnScreen() {
    // Visible alerts of other kinds are skipped, so null can also mean that something else is on
    // screen.
    for (const auto& shown : pf::AlertView::visibleAlerts()) {
        if (auto alert = std::dynamic_pointer_cast<pf::AlertView>(shown)) return alert;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<VLAlertManager> VLAlertManager::sharedManager() {
    // Never destroyed: alerts and the application outlive no part of the process.
    static auto* manager = new std::shared_ptr<VLAlertManager>(new VLAlertManager());
    return *manager;
}

bool VLAlertManager::contains(const AlertPtr& alert) const {
    return std::find(alertQueue_.begin(), alertQueue_.end(), alert) != alertQueue_.end();
}

bool VLAlertManager::addAlertToQueue(const AlertPtr& alert) {
    if (!alert || contains(alert)) return false;
    alertQueue_.push_back(alert);
    if (auto own = std::dynamic_pointer_cast<VLAlertView>(alert)) {
        // Observes the separate display state, not the alert; observeValueForKeyPath finds the
        // alert again through it.
        kvoProxyAddObserver(own->displayState(), shared_from_this(), kVLAlertViewIsDisplayedKey, 0, nullptr);
    } else {
        // An alert in its own window says when it goes, so it does not stay listed (and block its kind) after.
        std::weak_ptr<VLAlertManager> weakManager = shared_from_this();
        // The handler is set on the alert itself, so a strong capture could keep the alert alive
        // through its own handler.
        std::weak_ptr<pf::QueuedAlert> weakAlert = alert;
        alert->setAlertDismissalHandler([weakManager, weakAlert] {
            auto manager = weakManager.lock();
            auto gone = weakAlert.lock();
            if (!manager || !gone) return;
            auto found = std::find(manager->alertQueue_.begin(), manager->alertQueue_.end(), gone);
            if (found != manager->alertQueue_.end()) manager->alertQueue_.erase(found);
        });
    }
    return true;
}

// The result depends on the path. Without showing, it is true for any non-null alert, even one
// already listed; for an alert already visible, it tells whether the alert was newly added; after
// presenting, it is true.
bool VLAlertManager::addAlertToQueue(const AlertPtr& alert, bool showIt) {
    if (!alert) return false;
    // Listed before it is presented, so the observer or dismissal handler is in place by the time
    // the alert can go away.
    bool added = addAlertToQueue(alert);
    if (!showIt) return true;
    if (alert->isAlertVisible()) return added;
    alert->presentAlert();
    if (alert->alertTextInputStyle() != pf::AlertViewStyle::Default) {
        auto field = alert->alertFirstTextField();
        if (field && !field->isFirstResponder()) field->becomeFirstResponder();
    }
    return true;
}

// Each check flag switches a filter on, and one alert passing all active filters is enough. For
// tag 7, isQueuingAlertWithTag matches a waiting alert as well as a visible one, while
// isDisplayingAlertWithTag needs a visible one. With both filters off, the answer is whether the
// list has any alert.
bool VLAlertManager::isDisplayingAlertByCheckingTag(bool checkTag, long tag, bool checkVisibility, bool visibleState) {
    for (const AlertPtr& alert : alertQueue_) {
        if (checkTag && alert->alertTag() != tag) continue;
        if (checkVisibility && alert->isAlertVisible() != visibleState) continue;
        return true;
    }
    return false;
}

bool VLAlertManager::isDisplayingAlertWithTag(long tag) {
    return isDisplayingAlertByCheckingTag(true, tag, true, true);
}

bool VLAlertManager::isDisplayingAlert() {
    return isDisplayingAlertByCheckingTag(false, 0, true, true);
}

bool VLAlertManager::isQueuingAlertWithTag(long tag) {
    return isDisplayingAlertByCheckingTag(true, tag, false, false);
}

std::vector<AlertPtr> VLAlertManager::retrieveAllAlertsWithSpecificTag(bool checkTag, long tag, bool checkDelegate,
                                                                       const void* delegate) {
    // An alert shown outside the manager is taken in (but not observed).
    if (auto shown = alertViewShownOnScreen(); shown && !contains(shown)) alertQueue_.push_back(shown);
    // A copy, so that callers can erase from alertQueue_ while walking the result.
    std::vector<AlertPtr> selected;
    for (const AlertPtr& alert : alertQueue_) {
        if (checkTag && alert->alertTag() != tag) continue;
        if (checkDelegate && !alert->isAlertDelegatedTo(delegate)) continue;
        selected.push_back(alert);
    }
    return selected;
}

bool VLAlertManager::dismissAndRemoveAlerts(const std::vector<AlertPtr>& alerts) {
    bool any = false;
    for (const AlertPtr& alert : alerts) {
        if (alert->alertTag() == kVLReestablishingConnectionAlertTag) {
            auto delegate = appDelegate();
            // Without an application delegate to ask, the reconnecting alert stays too.
            if (!delegate || !delegate->canCloseReestablishingConnectionAlert()) continue;
        }
        // The loop goes on after a success: the result says whether at least one alert went, not
        // whether all did. Entries must not be null, since the tag is read first.
        if (dismissOrRemove(alert)) any = true;
    }
    return any;
}

bool VLAlertManager::dismissOrRemove(const AlertPtr& alert) {
    if (!alert) return false;
    // Kept alive through the steps: the list may hold the last reference.
    AlertPtr keep = alert;
    bool queued = contains(alert);
    auto own = std::dynamic_pointer_cast<VLAlertView>(alert);
    // Detached before the dismissal below, so that the display flag turning false there does not
    // lead back into this method.
    if (queued && own) kvoProxyRemoveObserver(own->displayState(), this, kVLAlertViewIsDisplayedKey);
    if (queued && !own) alert->setAlertDismissalHandler(nullptr);
    bool result = false;
    if (alert->isAlertVisible()) {
        alert->dismissAlertWithButtonIndex(alert->alertCancelButtonIndex(), false);
        result = true;
    }
    // Searched afresh because the dismissal can run other code that changes the list, which would
    // invalidate an earlier iterator. An alert that was visible but never listed still gives true.
    auto found = std::find(alertQueue_.begin(), alertQueue_.end(), alert);
    if (found != alertQueue_.end()) {
        alertQueue_.erase(found);
        result = true;
    }
    return result;
}

bool VLAlertManager::discardCustomViewAlert(bool checkDelegate, const void* delegate) {
    auto appDelegateServices = appDelegate();
    if (!appDelegateServices) return false;
    AlertPtr custom = appDelegateServices->customViewAlert();
    if (!custom) return false;
    // The local shared pointer keeps the alert alive through the steps below, even after the
    // application delegate lets go of it.
    if (checkDelegate && !custom->isAlertDelegatedTo(delegate)) return false;
    // `dismissCustomAlertWithAnimation:` NO: button 0 is reported as tapped, then the alert goes.
    custom->reportAlertButtonClicked(0);
    custom->dismissAlertWithButtonIndex(0, false);
    appDelegateServices->setCustomViewAlert(nullptr);
    return true;
}

bool VLAlertManager::discardAlertWithTag(long tag) {
    return dismissAndRemoveAlerts(retrieveAllAlertsWithSpecificTag(true, tag, false, nullptr));
}

bool VLAlertManager::discardAllAlerts() {
    bool any = dismissAndRemoveAlerts(retrieveAllAlertsWithSpecificTag(false, 0, false, nullptr));
    // Called whatever the list gave; joining the two calls with || would skip the custom-view
    // alert once a listed one had gone.
    if (discardCustomViewAlert(false, nullptr)) any = true;
    return any;
}

bool VLAlertManager::discardAlertsWithDelegateIdentity(const void* delegate) {
    bool any = dismissAndRemoveAlerts(retrieveAllAlertsWithSpecificTag(false, 0, true, delegate));
    if (discardCustomViewAlert(true, delegate)) any = true;
    return any;
}

void VLAlertManager::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary&,
                                            void*) {
    if (keyPath != kVLAlertViewIsDisplayedKey) return;
    auto* state = dynamic_cast<VLAlertViewDisplayState*>(object);
    if (!state) return;
    auto alert = state->alertView();
    // Reads the current flag, not the change dictionary, so a change to true does nothing.
    if (alert && !alert->isDisplayed()) dismissOrRemove(alert);
}
