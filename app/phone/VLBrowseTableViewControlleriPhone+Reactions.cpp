// How the browse screen follows the connection, the device, the cast
// devices, the language and the application: the properties it observes from
// the moment its view loads and the notifications it listens to.

#include <filesystem>

#include "app/actionbar/VLActionBarController.h"
#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kBrowseTotalDocumentsKey[] = "totalNumberOfDocuments";
constexpr char kBrowseClientsKey[] = "pelloranClients";
constexpr char kBrowseWifiStatusKey[] = "pelloranWifiStatus";
constexpr char kBrowseBatteryKey[] = "batteryStatusChargedPercentage";
constexpr char kBrowseMarrowindKey[] = "isMarrowindDevice";
constexpr char kBrowseSelectedAgentKey[] = "selectedAgent";
constexpr char kBrowsePelloransKey[] = "pellorans";
constexpr char kBrowseAvailableDevicesKey[] = "numberOfAvailableDevices";
constexpr char kBrowseFerrowynShownKey[] = "com.halvorn.pelloran.kVLVLFerrowynGSCardsShownKey";
constexpr long kBrowseSecureDeviceWarning = 28;
constexpr long kBrowseUnsecuredRouterNotice = 29;
constexpr long kBrowseFerrowynCard = 5;
constexpr long kBrowseSharedFoldersCard = 6;

bool browseChanged(const pf::Dictionary& change) {
    const pf::Value none;
    const pf::Value* now = change.find(pf::kKeyValueChangeNewKey);
    const pf::Value* before = change.find(pf::kKeyValueChangeOldKey);
    return (now ? *now : none) != (before ? *before : none);
}

}  // namespace

void VLBrowseTableViewControlleriPhone::observeSources(bool add) {
    if (!add) {
        for (const auto& [object, key] : observed_) kvoProxyRemoveObserver(object, this, key);
        observed_.clear();
        return;
    }
    auto observer = std::static_pointer_cast<pf::KeyValueObserver>(browseSelf());
    const unsigned both = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    auto watch = [&](const std::shared_ptr<pf::Observable>& object, const char* key, bool oldAndNew) {
        if (!object) return;
        kvoProxyAddObserver(object, observer, key, oldAndNew ? both : 0, nullptr);
        observed_.emplace_back(object, key);
    };
    auto connection = VLPelloranConnectionManager::sharedInstance();
    watch(VLDataManager::sharedInstance(), kBrowseTotalDocumentsKey, false);
    watch(connection, kVLServiceOK, true);
    watch(connection, kBrowseClientsKey, false);
    watch(connection, kVLPelloranSSID, true);
    watch(connection, kBrowseWifiStatusKey, false);
    watch(connection, kVLPelloranIPAddress, true);
    watch(connection, kVLConnectedNetwork, false);
    watch(connection, kBrowseBatteryKey, false);
    watch(connection, kVLIsScanning, true);
    watch(connection, kBrowseMarrowindKey, false);
    watch(VLVorrelConnectionManager::sharedInstance(), kBrowseSelectedAgentKey, false);
    watch(VLBonjourManager::sharedInstance(), kBrowsePelloransKey, false);
    watch(VLVorrelConnectionManager::sharedInstance(), kBrowseAvailableDevicesKey, false);
    watch(VLAppDelegateProvider::current(), kVLMediaItem, false);
}

void VLBrowseTableViewControlleriPhone::addInitialObservers() {
    if (observersAdded_) return;
    observersAdded_ = true;
    observeSources(true);
    auto me = browseSelf();
    auto center = pf::NotificationCenter::defaultCenter();
    std::weak_ptr<VLBrowseTableViewControlleriPhone> weak = me;
    auto on = [&](const char* name, void (VLBrowseTableViewControlleriPhone::*handler)(const pf::Notification&)) {
        center->addObserver(
            me,
            [weak, handler](const pf::Notification& n) {
                if (auto s = weak.lock()) ((*s).*handler)(n);
            },
            name);
    };
    on(kVLLanguageChangedNotification, &VLBrowseTableViewControlleriPhone::languageChanged);
    center->addObserver(
        me,
        [weak](const pf::Notification&) {
            if (auto s = weak.lock()) s->prepareForBackground();
        },
        kVLPrepareForBackgroundNotification);
    center->addObserver(
        me, [](const pf::Notification&) {}, kVLApplicationBecameActiveNotification);
    if (isTabletMenu()) return;
    on(kConnectedToADifferentPelloranNotification,
       &VLBrowseTableViewControlleriPhone::connectedPelloranChangedNotification);
    on(kVLReestablishConnectionFailedNotification,
       &VLBrowseTableViewControlleriPhone::reestablishConnectionFailedNotification);
    on(kVLShowNowPlayingViewNotification, &VLBrowseTableViewControlleriPhone::showNowPlayingNotification);
    on(kVLStreamingDeviceConnectionChangedNotification,
       &VLBrowseTableViewControlleriPhone::chromecastDeviceConnectionChangedNotification);
    on(kVLAvailableStreamingDeviceListChangedNotification,
       &VLBrowseTableViewControlleriPhone::chromecastDeviceListChangedNotification);
}

void VLBrowseTableViewControlleriPhone::removeInitialObservers() {
    if (!observersAdded_) return;
    observersAdded_ = false;
    observeSources(false);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void VLBrowseTableViewControlleriPhone::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                               const pf::Dictionary& change, void* context) {
    // Discovery and the managers change their values on their own queues; the menu is drawn on the main thread.
    if (!pf::Thread::isMainThread()) {
        std::weak_ptr<VLBrowseTableViewControlleriPhone> weak =
            std::static_pointer_cast<VLBrowseTableViewControlleriPhone>(shared_from_this());
        pf::DispatchQueue::main().async([weak, keyPath, change, context] {
            if (auto self = weak.lock()) self->observeValueForKeyPath(keyPath, nullptr, change, context);
        });
        (void)object;
        return;
    }
    if (startUp_) {
        startUp_ = false;
        if (deviceConnectionOK()) reloadData();
    }
    auto connectivity = connectivityView();
    if (keyPath == kVLServiceOK) {
        const bool inWindow = isViewLoaded() && view()->window();
        if (inWindow && browseChanged(change)) {
            if (connectivity) connectivity->updateConnectivityState();
            reloadData();
            if (actionBarProxy_) actionBarProxy_->refreshActionItems();
            auto net = VLNetManager::sharedInstance();
            const bool downloads = net->itemQueue && net->itemQueue->operationCount() > 0;
            if (!deviceConnectionOK() && !isTabletMenu() &&
                VLVorrelConnectionManager::sharedInstance()->selectedAgent() && downloads)
                VLBrowseMenuNeighbours::current()->showConnectionLostWhileDownloadingNotice();
        }
    } else if (keyPath == kBrowseTotalDocumentsKey) {
        reloadData();
    } else if (keyPath == kBrowseWifiStatusKey || keyPath == kVLConnectedNetwork || keyPath == kBrowsePelloransKey ||
               keyPath == kBrowseClientsKey || keyPath == kBrowseAvailableDevicesKey) {
        if (connectivity) {
            connectivity->updateConnectivityState();
            connectivity->updateImages();
        }
    } else if (keyPath == kVLPelloranSSID || keyPath == kVLPelloranIPAddress) {
        if (connectivity) connectivity->updateConnectivityState();
        if (browseChanged(change)) {
            if (actionBarProxy_) actionBarProxy_->actionBarController()->returnMenuItemsToDefault();
            reloadData();
        }
    } else if (keyPath == kVLIsScanning) {
        const pf::Value* now = change.find(pf::kKeyValueChangeNewKey);
        if (browseChanged(change) && now && !now->boolValue()) refreshView();
    }
    if (keyPath != kVLPelloranSSID || isTabletMenu() || !browseChanged(change)) return;
    // The phone is on another device's Wi-Fi.
    auto defaults = pf::UserDefaults::standardUserDefaults();
    if (auto app = VLAppDelegateProvider::current())
        app->setFirstRunDoneForGettingStartedView(defaults->boolForKey(didAutoDisplayGettingStartedUserDefaultsKey()));
    auto connection = VLPelloranConnectionManager::sharedInstance();
    if (defaults->boolForKey(kVLFileFromExternalSourceReceived)) {
        defaults->removeObjectForKey(kVLFileFromExternalSourceReceived);
        defaults->synchronize();
        connection->setShouldAutoNavigate(false);
    } else {
        connection->setShouldAutoNavigate(true);
    }
    auto neighbours = VLBrowseMenuNeighbours::current();
    if (neighbours->deviceWirelessNetworkSecured()) {
        neighbours->removeNotificationsOfType(kBrowseSecureDeviceWarning);
    } else {
        neighbours->addUnsecuredWirelessNetworkNotification();
    }
    neighbours->removeNotificationsOfType(kBrowseUnsecuredRouterNotice);
    if (connection->isBrisolaDevice() && !defaults->boolForKey(kBrowseFerrowynShownKey)) {
        neighbours->addFerrowynGSCardNotification();
        neighbours->addSharedFoldersGSCardNotification();
    } else {
        neighbours->removeNotificationsOfType(kBrowseFerrowynCard);
        neighbours->removeNotificationsOfType(kBrowseSharedFoldersCard);
    }
}

void VLBrowseTableViewControlleriPhone::languageChanged(const pf::Notification&) {
    if (auto back = navigationItem()->backBarButtonItem()) back->setTitle(VLLocalizedString("Browse"));
    if (connectButton_) connectButton_->setTitle(VLLocalizedString("CONNECT"), pf::kControlStateNormal);
    updateConnectivityState();
    reloadData();
    if (actionBarProxy_) actionBarProxy_->refreshActionItems();
}

void VLBrowseTableViewControlleriPhone::connectedPelloranChangedNotification(const pf::Notification&) {
    forcePersistentItemsToBeRemoved();
    auto app = VLAppDelegateProvider::current();
    if (app && app->isDuringGettingStartedFlow()) return;
    hideModalsAndMenues(true);
    updateNavigationBarButtons();
    auto neighbours = VLBrowseMenuNeighbours::current();
    if (neighbours->musicPlaying()) {
        neighbours->stopMusic(false);
        if (app) app->shouldResumeMusic = false;
    }
}

void VLBrowseTableViewControlleriPhone::reestablishConnectionFailedNotification(const pf::Notification&) {
    auto neighbours = VLBrowseMenuNeighbours::current();
    if (neighbours->musicPlaying() || neighbours->musicPaused()) {
        const auto url = neighbours->mediaItemURL();
        std::error_code error;
        const bool local = url && !url->empty() && url->front() == '/' && std::filesystem::exists(*url, error);
        if (!local) neighbours->stopMusic(false);
    }
    if (navigationControllerForScreens_) {
        navigationControllerForScreens_->popToRootViewControllerAnimated(false);
        setContainerShown(false);
    }
    if (auto app = VLAppDelegateProvider::current()) app->setIsReestablishingConnection(false);
    neighbours->cancelAllAutoUploads();
}

void VLBrowseTableViewControlleriPhone::showNowPlayingNotification(const pf::Notification&) {
    hideModalsAndMenues(true);
    showNowPlaying(nullptr);
}

void VLBrowseTableViewControlleriPhone::chromecastDeviceConnectionChangedNotification(const pf::Notification&) {
    auto neighbours = VLBrowseMenuNeighbours::current();
    if (neighbours->imageViewerPresented()) return;
    if (neighbours->dismissMomentsModals()) return;
    hideModalsAndMenues(true);
    if (actionBarProxy_) actionBarProxy_->refreshActionItems();
}

void VLBrowseTableViewControlleriPhone::chromecastDeviceListChangedNotification(const pf::Notification&) {
    if (actionBarProxy_) actionBarProxy_->refreshActionItems();
}
