#include "app/tablet/VLTabletAppNeighbours.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsViewController.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/playback/VLVideoRemoteStreamingViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIStoryboard_VLAdditions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr char kTabletAppFerrowynCardsShownKey[] = "com.halvorn.pelloran.kVLVLFerrowynGSCardsShownKey";

std::shared_ptr<VLCastingServices> tabletAppCasting() {
    return VLCastingServicesProvider::current();
}

std::shared_ptr<pf::AnalyticsTracker> tabletAppTracker() {
    if (auto app = VLAppDelegateProvider::current()) {
        if (auto tracker = app->googleDataFormatTracker()) return tracker;
    }
    return pf::Analytics::defaultTracker();
}

}  // namespace

// ---- Menus, panel and now playing

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeBrowseMenu() {
    note("makeBrowseMenu");
    return VLBrowseTableViewControlleriPhone::create();
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeNotificationsPanel() {
    note("makeNotificationsPanel");
    return VLNotificationsViewController::create();
}

void VLTabletAppNeighbours::markNotificationsLessonComplete() {
    note("markNotificationsLessonComplete");
    auto manager = VLNotificationsManager::sharedInstance();
    manager->markNotificationAsCompleteForIdentifier(kNotificationsLessonType);
    manager->saveAndUpdate();
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeLocalNowPlaying() {
    note("makeLocalNowPlaying");
    return VLNowPlayingViewControlleriPhone::create();
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeCastRemote() {
    note("makeCastRemote");
    VLRegisterPlaybackScreens();
    auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
    return board ? board->instantiateInitialViewController() : nullptr;
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeVideoRemote() {
    note("makeVideoRemote");
    VLRegisterPlaybackScreens();
    auto board = videoStreamingStoryboard();
    return board ? board->instantiateViewControllerWithIdentifier(kVLVideoRemoteStreamingViewControllerStoryboardID)
                 : nullptr;
}

bool VLTabletAppNeighbours::isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen) {
    return std::dynamic_pointer_cast<VLVideoRemoteStreamingViewController>(screen) != nullptr;
}

bool VLTabletAppNeighbours::isCastConnected() {
    auto cast = tabletAppCasting();
    return cast && cast->isConnected();
}

bool VLTabletAppNeighbours::castHasQueueCapabilities() {
    auto cast = tabletAppCasting();
    return cast && cast->hasQueueCapabilities();
}

bool VLTabletAppNeighbours::castIsPlayingVideo() {
    auto cast = tabletAppCasting();
    return cast && cast->isStreamingMediaVideoContent();
}

// ---- Moments

bool VLTabletAppNeighbours::dismissMomentsModals() {
    note("dismissMomentsModals");
    auto root = VLMainViewController::current();
    return root && ::dismissMomentsModals(root);
}

void VLTabletAppNeighbours::presentMomentsScreen(const std::shared_ptr<pf::ViewController>& root) {
    // The module opens as from any browse screen, the root keeping its timeline; a timeline
    // kept from another device's opening is not shown for this one.
    const auto device = VLPelloranConnectionManager::sharedInstance()->currentDeviceItem();
    const std::string serial = device ? device->serial.value_or("") : std::string();
    auto main = std::dynamic_pointer_cast<VLMainViewController>(root);
    if (main && serial != momentsSerial_) main->momentsTimelineSlot().reset();
    momentsSerial_ = serial;
    VLTabletNeighbours::presentMomentsScreen(root);
    if (auto tracker = tabletAppTracker()) {
        tracker->sendEvent("Activity", "Operation Type: Open Moements Module from menu", "MomentsFeature",
                           std::nullopt);
    }
}

// ---- Getting started, the hosted agent and the device's notifications

void VLTabletAppNeighbours::loadGettingStartedController() {
    note("loadGettingStartedController");
    if (auto app = VLAppDelegateProvider::current()) app->loadGettingStartedController();
}

bool VLTabletAppNeighbours::holdsGettingStartedScreen() {
    note("holdsGettingStartedScreen");
    auto app = VLAppDelegateProvider::current();
    return app && app->isDuringGettingStartedFlow();
}

bool VLTabletAppNeighbours::isHostedAgentSelected() {
    return VLVorrelConnectionManager::sharedInstance()->selectedAgent() != nullptr;
}

void VLTabletAppNeighbours::updateDeviceNotifications() {
    note("updateDeviceNotifications");
    auto connection = VLPelloranConnectionManager::sharedInstance();
    auto manager = VLNotificationsManager::sharedInstance();
    if (connection->isWirelessDeviceNetworkSecured()) {
        manager->removeNotificationWithIdentifier(kSecureWirelessNetworkType);
    } else {
        manager->addUnsecuredWirelessNetworkNotification();
    }
    manager->removeNotificationWithIdentifier(kSecureRouterConnectionType);
    if (connection->isBrisolaDevice() &&
        !pf::UserDefaults::standardUserDefaults()->boolForKey(kTabletAppFerrowynCardsShownKey)) {
        manager->addFerrowynGSCardNotification();
        manager->addSharedFoldersGSCardNotification();
        connection->showFerrowynCardsIfNeededAfterDelay(0);
    } else {
        manager->removeNotificationWithIdentifier(kFerrowynCardType);
        manager->removeNotificationWithIdentifier(kSharedFoldersCardType);
    }
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::momentsViewController() const {
    auto root = VLMainViewController::current();
    return root ? root->momentsTimelineSlot() : nullptr;
}
