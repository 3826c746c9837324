/*
 * Walks the user through connecting by showing one of two screens, chosen from the connection
 * state. The choice is made when the controller appears and again on each wake-up result, and
 * current_ remembers the screen so that a repeated choice changes nothing. Closing goes through
 * the page delegate, and disappearing marks the lesson complete.
 */
#include "app/notifications/VLConnectToInternetLessonsViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedPageDelegate.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/settings/VLConnectToViewControlleriPhone.h"
#include "app/settings/VLZRVConnectionsTableViewController.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr unsigned long kConnectToInternetLessonCode = 65;
constexpr long kConnectLessonControllerType = 11;
constexpr char kFinishedGettingDevicesFor[] = "FinishedGettingDevicesFor";

}  // namespace

// Ends the observation that viewDidLoad began.
VLConnectToInternetLessonsViewController::~VLConnectToInternetLessonsViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void VLConnectToInternetLessonsViewController::viewDidLoad() {
    pf::NavigationController::viewDidLoad();
    pf::NotificationCenter::defaultCenter()->addObserver(self<VLConnectToInternetLessonsViewController>(),
                                                         &VLConnectToInternetLessonsViewController::wakeUpResult,
                                                         kVLNetManWakeUpResultNotification);
}

void VLConnectToInternetLessonsViewController::viewWillAppear(bool animated) {
    pf::NavigationController::viewWillAppear(animated);
    displayScreenDependingOnConenctionType(pf::ObjectPtr());
    sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(
        self<pf::ViewController>(), kConnectToInternetLessonCode, kConnectLessonControllerType);
}

void VLConnectToInternetLessonsViewController::viewDidDisappear(bool animated) {
    pf::NavigationController::viewDidDisappear(animated);
    auto manager = VLNotificationsManager::sharedInstance();
    // Marked whichever screen was reached, even if none was shown for lack of Wi-Fi. The mark is
    // set before saveAndUpdate so that the save can include it.
    manager->markNotificationAsCompleteForIdentifier(kRepresentedType);
    manager->saveAndUpdate();
}

void VLConnectToInternetLessonsViewController::wakeUpResult(const pf::Notification&) {
    displayScreenDependingOnConenctionType(pf::ObjectPtr());
}

// Without Wi-Fi the present screen stays. With it, a serviceOK of exactly 1 leads to the connect
// screen and any other value to the device list.
void VLConnectToInternetLessonsViewController::displayScreenDependingOnConenctionType(const pf::ObjectPtr&) {
    auto connection = VLPelloranConnectionManager::sharedInstance();
    if (!connection->wifiUP()) return;
    if (connection->serviceOK() == 1) {
        // Wake-up results can arrive repeatedly; returning here keeps the screen in use instead of
        // replacing it with a new one.
        if (std::dynamic_pointer_cast<VLConnectToViewControlleriPhone>(current_)) return;
        show(VLConnectToViewControlleriPhone::initWithNibName(VLConnectToViewControlleriPhone::kNibName),
             kWifiListButtonTag);
        setModalPresentationStyle(pf::ModalPresentationStyle::FormSheet);
        return;
    }
    if (std::dynamic_pointer_cast<VLZRVConnectionsTableViewController>(current_)) return;
    show(VLZRVConnectionsTableViewController::create(), kDeviceListButtonTag);
    // Posted only when the device list is newly shown, since the early return above skips it while
    // the list is already up.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kFinishedGettingDevicesFor, nullptr,
                                                                  pf::Dictionary{{"key", "GettingStartedDone"}});
}

// Makes the given screen the only one on the stack, so there is no way back to the one before, and
// gives it a Close button whose tag tells the two screens apart.
void VLConnectToInternetLessonsViewController::show(const std::shared_ptr<pf::ViewController>& screen, long buttonTag) {
    // This controller holds the screen and, through it, the button; a strong pointer in the
    // button's closure would keep them all alive.
    std::weak_ptr<VLConnectToInternetLessonsViewController> weak = self<VLConnectToInternetLessonsViewController>();
    auto close =
        std::make_shared<pf::BarButtonItem>(VLLocalizedString(kVLCloseText), pf::BarButtonItemStyle::Plain, [weak] {
            if (auto me = weak.lock()) me->dismissModals(pf::ObjectPtr());
        });
    close->setTag(buttonTag);
    screen->navigationItem()->setRightBarButtonItem(close);
    current_ = screen;
    setViewControllers({screen});
    setTitle(screen->title());
}

void VLConnectToInternetLessonsViewController::dismissModals(const pf::ObjectPtr&) {
    // The controller does not dismiss itself, so without a delegate the Close button has no
    // effect.
    if (auto pages = delegate()) pages->dismissModals(pf::ObjectPtr());
}
