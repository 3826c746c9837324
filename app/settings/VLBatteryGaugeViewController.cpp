/*
 * Shows the battery level and reads or changes the ECO setting through requests that are answered
 * by notifications. viewDidLoad() builds the views and registers the lasting observers; later
 * appearances repaint from the shared managers and ask for a fresh ECO status. A request follows a
 * fixed order: overlay up, one-shot observer added, timeout armed, message sent. The reply handler
 * takes those three down again before it looks at the outcome. A successful change starts a new
 * read, so the switch ends on the status reported back and not on the tap itself.
 */
#include "app/settings/VLBatteryGaugeViewController.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr char kBatteryGaugeTitle[] = "Battery Gauge";
constexpr char kBatteryGaugeSettingsTitle[] = "Settings  >";
constexpr char kBatteryGaugeEcoTitle[] = "ECO mode";

/// A reply whose user info carries an error.
pf::ErrorPtr gaugeErrorOf(const pf::Notification& notification) {
    // batteryStatusFinished() tests this result as a pointer to decide whether to repaint; the two
    // ECO handlers pass it on to the alert.
    return notification.userInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>();
}

// Judges by presence alone: user info with one entry of whatever key means failure, an empty one
// means success. An ECO reply therefore brings no status with it, and the new value is read from
// VLDataManager. The Wi-Fi screen uses the opposite convention, where empty user info is the
// failure.
bool gaugeReplyFailed(const pf::Notification& notification) {
    return !notification.userInfo().empty();
}

}  // namespace

VLBatteryGaugeViewController::~VLBatteryGaugeViewController() {
    // The raw pointer is the key under which armEcoTimeOut() scheduled its block.
    // shared_from_this() can no longer be used in a destructor.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The bar exists only once viewDidLoad() has run, hence the check. Another owner may keep the
    // bar alive longer than this controller, so its way back is cut.
    if (batteryEcoStatusView_) batteryEcoStatusView_->setDelegate(nullptr);
    delegate_.reset();
}

void VLBatteryGaugeViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    view()->setBackgroundColor(pf::Color::clearColor());
    updateTitle();
    batteryProgressView_ = VLBatteryProgressView::create(kBatteryBarFrame);
    view()->addSubview(batteryProgressView_);
    batteryEcoStatusView_ = VLBatteryEcoStatusView::create(kEcoBarFrame);
    // The delegate interface is a second base class beside pf::ViewController, so getting to it
    // from the shared pointer takes a dynamic cast.
    batteryEcoStatusView_->setDelegate(std::dynamic_pointer_cast<VLBatteryEcoStatusViewDelegate>(shared_from_this()));
    view()->addSubview(batteryEcoStatusView_);

    settingsBtn_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    settingsBtn_->setTitleColor(pf::Color::whiteColor(), pf::kControlStateNormal);
    settingsBtn_->titleLabel()->setFont(defaultButtonTextFont());
    settingsBtn_->setContentHorizontalAlignment(pf::ControlContentHorizontalAlignment::Right);
    // The controller owns the button and the button owns the closure. A strong pointer in the
    // closure would close that ring and keep the controller from being destroyed.
    std::weak_ptr<VLBatteryGaugeViewController> weak =
        std::static_pointer_cast<VLBatteryGaugeViewController>(shared_from_this());
    settingsBtn_->addTarget(
        [weak] {
            if (auto self = weak.lock()) self->goToSettings(self->settingsBtn_);
        },
        pf::kControlEventTouchUpInside);
    updateSettingsButton();
    view()->addSubview(settingsBtn_);
    // Comes last because languageChanged() uses the button and both bars without checking them for
    // null.
    registerNotifications();
}

// These two observers stay until the destructor removes them. The ECO observers are not registered
// here: they are added per request and dropped with the reply or the timeout.
void VLBatteryGaugeViewController::registerNotifications() {
    auto center = pf::NotificationCenter::defaultCenter();
    auto self = std::static_pointer_cast<VLBatteryGaugeViewController>(shared_from_this());
    center->addObserver(self, &VLBatteryGaugeViewController::batteryStatusFinished,
                        kVLGetBatteryStatusFinishedNotification);
    center->addObserver(self, &VLBatteryGaugeViewController::languageChanged, kVLLanguageChangedNotification);
}

void VLBatteryGaugeViewController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    const pf::Rect bounds = view()->bounds();
    // Placed here and not in viewDidLoad() because the view may not have its final size at load
    // time. With bounds of 320 by 150 the button gets x = 320 - 180 = 140 and y = 150 - 20 - 10 =
    // 120.
    settingsBtn_->setFrame({bounds.size.width - kSettingsButtonSize.width,
                            bounds.size.height - kSettingsButtonSize.height - kSettingsButtonBottomMargin,
                            kSettingsButtonSize.width, kSettingsButtonSize.height});
    // Values already held are drawn first, so the bars have content while the ECO request is still
    // on its way.
    updateBatteryLabel();
    updateBatteryEcoLabel();
    retrieveUpdatedEconoModeStatus();
}

unsigned long VLBatteryGaugeViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}

void VLBatteryGaugeViewController::updateTitle() {
    setTitle(VLLocalizedString(kBatteryGaugeTitle));
}

void VLBatteryGaugeViewController::updateSettingsButton() {
    settingsBtn_->setTitle(VLLocalizedString(kBatteryGaugeSettingsTitle), pf::kControlStateNormal);
}

// Sends no request: it paints what the connection manager holds at this moment, which is why it
// can serve appearance, battery replies and language changes alike.
void VLBatteryGaugeViewController::updateBatteryLabel() {
    auto manager = VLPelloranConnectionManager::sharedInstance();
    batteryProgressView_->showBatteryProgressFor(manager->batteryStatusChargedPercentage(),
                                                 manager->batteryStatusCharging());
}

void VLBatteryGaugeViewController::updateBatteryEcoLabel() {
    batteryEcoStatusView_->changeEcoInfoText(VLLocalizedString(kBatteryGaugeEcoTitle));
}

void VLBatteryGaugeViewController::updateBatteryEcoSwitch() {
    const auto& item = VLDataManager::sharedInstance()->econoModeOperationStatusItem();
    // A status item that has not been fetched yet counts as off.
    batteryEcoStatusView_->turnEcoSwitch(item && item->ecoModeOperationStatus);
}

void VLBatteryGaugeViewController::batteryStatusFinished(const pf::Notification& notification) {
    // After an error the bar keeps the level it last showed.
    if (gaugeErrorOf(notification)) return;
    updateBatteryLabel();
}

void VLBatteryGaugeViewController::languageChanged(const pf::Notification&) {
    updateTitle();
    updateSettingsButton();
    // The bar's text is built from a translated format, so the level has to be painted again to
    // change its language.
    updateBatteryLabel();
    updateBatteryEcoLabel();
}

void VLBatteryGaugeViewController::armEcoTimeOut() {
    // One timer serves reads and writes, and the newest request gets the full wait. A read armed
    // at 0 s followed by a write at 20 s leaves a single timeout at 55 s, not one at 35 s.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    std::weak_ptr<VLBatteryGaugeViewController> weak =
        std::static_pointer_cast<VLBatteryGaugeViewController>(shared_from_this());
    pf::RunLoop::main().after(kEcoStatusTimeOut, this, [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto center = pf::NotificationCenter::defaultCenter();
        // The block does not know which request went unanswered, so it drops both one-shot
        // observers. A reply that comes later then no longer reaches this screen.
        center->removeObserver(self.get(), kVLEconoModeStatusFinishedNotification);
        center->removeObserver(self.get(), kVLSetEconoModeStatusFinishedNotification);
        self->hideActivityIndicator();
        // Puts the switch back to the last known status, which undoes a tap that was not confirmed
        // in time.
        self->updateBatteryEcoSwitch();
    });
}

void VLBatteryGaugeViewController::retrieveUpdatedEconoModeStatus() {
    // The network manager sends nothing (and so answers nothing) while the service is down or unsupported.
    if (!VLSettingsServiceUp() || !VLAPIVersionsManager::sharedInstance()->isEconoModeStatusSupported()) {
        // With no request there is no reply to wait for, so the stored status is shown at once and
        // no overlay goes up.
        updateBatteryEcoSwitch();
        return;
    }
    displayActivityIndicator();
    auto self = std::static_pointer_cast<VLBatteryGaugeViewController>(shared_from_this());
    // Registered before the request goes out, so that a reply posted during the call itself is not
    // missed.
    pf::NotificationCenter::defaultCenter()->addObserver(
        self, &VLBatteryGaugeViewController::econoModeStatusFinishedNotification,
        kVLEconoModeStatusFinishedNotification);
    armEcoTimeOut();
    VLNetManager::sharedInstance()->econoModeStatus();
}

void VLBatteryGaugeViewController::econoModeStatusFinishedNotification(const pf::Notification& notification) {
    // The observer is good for one reply; the next request adds it again. Leaving it in place
    // would make this handler run twice after the second request.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLEconoModeStatusFinishedNotification);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    hideActivityIndicator();
    if (gaugeReplyFailed(notification)) {
        showAlertForError(gaugeErrorOf(notification));
        return;
    }
    updateBatteryEcoSwitch();
}

void VLBatteryGaugeViewController::batteryEcoModeSwitchChangedValue(bool on) {
    if (!VLSettingsServiceUp() || !VLAPIVersionsManager::sharedInstance()->isEconoModeStatusSupported()) {
        // The user has already moved the switch, but nothing can be sent: it is set back to the
        // stored status.
        updateBatteryEcoSwitch();
        return;
    }
    displayActivityIndicator();
    auto self = std::static_pointer_cast<VLBatteryGaugeViewController>(shared_from_this());
    pf::NotificationCenter::defaultCenter()->addObserver(
        self, &VLBatteryGaugeViewController::setEconoModeStatusFinishedNotification,
        kVLSetEconoModeStatusFinishedNotification);
    armEcoTimeOut();
    VLNetManager::sharedInstance()->setEconoModeStatus(on);
}

// Ends the wait for a change. On success the tapped value is not taken as the result; the status
// is read again, which brings the overlay back until that second reply arrives.
void VLBatteryGaugeViewController::setEconoModeStatusFinishedNotification(const pf::Notification& notification) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLSetEconoModeStatusFinishedNotification);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    hideActivityIndicator();
    if (gaugeReplyFailed(notification)) {
        showAlertForError(gaugeErrorOf(notification));
        auto delegate = VLAppDelegateProvider::current();
        // The cast of a null pointer gives null, so a missing app delegate and a main screen
        // without this interface both skip the dismissal.
        if (auto main = std::dynamic_pointer_cast<VLBatteryGaugeMainScreen>(
                delegate ? delegate->mainViewControllerScreen() : nullptr))
            main->dismissAllPopovers(false);
        return;
    }
    retrieveUpdatedEconoModeStatus();
}

void VLBatteryGaugeViewController::goToSettings(const pf::ObjectPtr&) {
    // Locks the weak delegate into a local, which keeps it alive across the question and the call.
    auto d = delegate();
    if (d && d->respondsToOpenSettingsViewWithPowerViewSelected()) d->openSettingsViewWithPowerViewSelected();
}

void VLBatteryGaugeViewController::displayActivityIndicator() {
    auto navigation = navigationController();
    // Inside a navigation controller the overlay covers that controller's whole view, bar
    // included, so that taps there are held off too.
    auto host = navigation ? navigation->view() : view();
    // Built once, with the host's size at that moment, and reused for later requests. The
    // indicator sits in the middle: a host of 320 by 200 gives (160, 100).
    if (!activityBackgroundView_) {
        activityBackgroundView_ = std::make_shared<pf::View>(host->bounds());
        activityBackgroundView_->setBackgroundColor(activityBackgroundViewColor());
        activityIndicator_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::WhiteLarge);
        activityIndicator_->setCenter({host->bounds().size.width / 2, host->bounds().size.height / 2});
        activityBackgroundView_->addSubview(activityIndicator_);
    }
    // Adding a view that is already a subview moves it to the front and makes no second copy, so a
    // repeated call does no harm.
    host->addSubview(activityBackgroundView_);
    activityIndicator_->startAnimating();
}

void VLBatteryGaugeViewController::hideActivityIndicator() {
    // Null until the first request has shown an overlay. Background and indicator are created
    // together, so one check covers both.
    if (!activityIndicator_) return;
    activityIndicator_->stopAnimating();
    activityBackgroundView_->removeFromSuperview();
}
