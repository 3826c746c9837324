/*
 * An alert view that makes itself its own delegate and passes the callbacks on to the delegate it
 * was given. Standing in between lets it drop its application-state observers and update its
 * display flag as the alert goes away. The flag lives in a separate observable state object, which
 * the alert manager watches to unlist the alert. Creation takes two steps, because the swap needs
 * a shared pointer to the alert and a constructor cannot supply one; the create functions do both.
 */
#include "app/foundation/VLAlertView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIConstants.h"

pf::Value VLAlertViewDisplayState::valueForKey(const std::string& key) const {
    if (key == kVLAlertViewIsDisplayedKey) return isDisplayed_;
    return pf::Observable::valueForKey(key);
}

VLAlertView::VLAlertView(std::string title, std::string message, const std::shared_ptr<pf::AlertViewDelegate>& delegate,
                         std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : pf::AlertView(std::move(title), std::move(message), delegate, std::move(cancelButtonTitle),
                    std::move(otherButtonTitles)) {}

std::shared_ptr<VLAlertView> VLAlertView::create(std::string title, std::string message,
                                                 const std::shared_ptr<pf::AlertViewDelegate>& delegate,
                                                 std::string cancelButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
    // The platform's initialiser takes the first other title; the rest follow the swap.
    std::vector<std::string> first;
    if (!otherButtonTitles.empty()) first.push_back(otherButtonTitles.front());
    // For the titles A, B and C, the constructor gets A alone and completeCreation adds B and C.
    // Only the local copy is moved from, so otherButtonTitles is still whole for the second step.
    auto alert = std::make_shared<VLAlertView>(std::move(title), std::move(message), delegate,
                                               std::move(cancelButtonTitle), std::move(first));
    alert->completeCreation(otherButtonTitles);
    return alert;
}

void VLAlertView::completeCreation(const std::vector<std::string>& otherButtonTitles) {
    // The state needs its link to the alert before the first flag change, since an observer
    // receives only the state and gets the alert from it.
    displayState_->alertView_ = me();
    handleDelegateSwap();
    for (std::size_t i = 1; i < otherButtonTitles.size(); ++i) addButtonWithTitle(otherButtonTitles[i]);
}

std::shared_ptr<VLAlertView> VLAlertView::createWithFrame(const pf::Rect& frame) {
    auto alert =
        std::make_shared<VLAlertView>(std::string(), std::string(), nullptr, std::string(), std::vector<std::string>{});
    alert->setFrame(frame);
    // Sets up the same link and swap as completeCreation, but there are no further titles to add.
    alert->displayState_->alertView_ = alert;
    alert->handleDelegateSwap();
    return alert;
}

VLAlertView::~VLAlertView() {
    removeInitialObservers();
}

std::shared_ptr<VLAlertView> VLAlertView::me() {
    return self<VLAlertView>();
}

void VLAlertView::handleDelegateSwap() {
    std::shared_ptr<pf::AlertViewDelegate> mine = me();
    if (!mine) return;
    auto current = delegate();
    // Makes a repeated call harmless: without this test the alert would record itself as the real
    // delegate and forward callbacks to itself.
    if (current == mine) return;
    realDelegate_ = current;
    // The cast to void gives the address of the complete object, whichever base the pointer has.
    // VLAlertManager takes the identity of polymorphic delegates the same way, so the two
    // addresses compare equal.
    realDelegateIdentity_ = current ? dynamic_cast<const void*>(current.get()) : nullptr;
    setDelegate(mine);
}

void VLAlertView::show() {
    // Registered at show, not at creation, so an alert that only waits in the queue does not react
    // to application state changes.
    addInitialObservers();
    pf::AlertView::show();
    displayState_->setIsDisplayed(true);
}

void VLAlertView::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    // Whoever drops it on the way (the alert queue) may hold the last reference.
    auto keep = me();
    removeInitialObservers();
    // Observers run before the base dismissal, so the manager can unlist the alert at this point;
    // that is when the last outside reference may go and keep is needed.
    displayState_->setIsDisplayed(false);
    pf::AlertView::dismissWithClickedButtonIndex(buttonIndex, animated);
}

void VLAlertView::dismiss(bool animated) {
    dismissWithClickedButtonIndex(cancelButtonIndex(), animated);
}

void VLAlertView::dismiss() {
    dismiss(false);
}

bool VLAlertView::alertViewCancel(const std::shared_ptr<pf::AlertView>& alertView) {
    removeInitialObservers();
    if (auto real = realDelegate()) real->alertViewCancel(alertView);
    // True whether or not there is a real delegate; the delegate's own result is not used.
    return true;
}

void VLAlertView::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    if (auto real = realDelegate()) real->clickedButtonAtIndex(alertView, buttonIndex);
}

void VLAlertView::willDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    removeInitialObservers();
    if (auto real = realDelegate()) real->willDismissWithButtonIndex(alertView, buttonIndex);
}

void VLAlertView::didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    removeInitialObservers();
    if (auto real = realDelegate()) real->didDismissWithButtonIndex(alertView, buttonIndex);
    // Set after the real delegate has been told. If the alert went without passing through
    // dismissWithClickedButtonIndex, this is where the flag turns false and the manager learns of
    // it.
    displayState_->setIsDisplayed(false);
}

std::optional<bool> VLAlertView::alertViewShouldEnableFirstOtherButton(
    const std::shared_ptr<pf::AlertView>& alertView) {
    auto real = realDelegate();
    if (!real) return true;
    // Missing answers count as yes: the button is disabled only when a real delegate explicitly
    // returns false.
    return real->alertViewShouldEnableFirstOtherButton(alertView).value_or(true);
}

void VLAlertView::applicationActiveStateChange(const pf::Notification&) {
    // Leaving the foreground closes the alert as if cancelled, without animation. The reconnecting
    // alert is exempt and stays up.
    if (tag() != kVLReestablishingConnectionAlertTag) dismiss();
}

void VLAlertView::addInitialObservers() {
    auto mine = me();
    if (!mine) return;
    // Clears earlier registrations first, so showing twice does not register the alert twice and a
    // notification is handled once.
    removeInitialObservers();
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(mine, &VLAlertView::applicationActiveStateChange, pf::kApplicationWillResignActiveNotification);
    center->addObserver(mine, &VLAlertView::applicationActiveStateChange,
                        pf::kApplicationDidEnterBackgroundNotification);
}

void VLAlertView::removeInitialObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    // Uses the raw this because the destructor also calls here, when a shared pointer to the alert
    // can no longer be had.
    center->removeObserver(this, pf::kApplicationWillResignActiveNotification);
    center->removeObserver(this, pf::kApplicationDidEnterBackgroundNotification);
}

bool VLAlertView::isAlertDelegatedTo(const void* identity) const {
    if (pf::AlertView::isAlertDelegatedTo(identity)) return true;
    // After the swap the base class knows only the alert itself as delegate, so the original one
    // is matched here. The null test matters: without a real delegate the stored identity is null,
    // and a null argument would match it.
    return identity && identity == realDelegateIdentity_;
}
