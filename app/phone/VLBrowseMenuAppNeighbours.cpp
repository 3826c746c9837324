#include "app/phone/VLBrowseMenuAppNeighbours.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/moments/VLImportPresentation.h"
#include "app/moments/VLMomentsOpening.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsViewController.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/search/VLAdvSearchMainVC.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLFiltersProxy.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/search/VLNotRotatingNavigationController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLSearchViewController.h"
#include "app/toolkit/UIAlertController_SortOptions.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/viewer/VLImageViewerViewController.h"
#include "platform/foundation/URL.h"
#include "platform/system/Analytics.h"
#include "platform/ui/AlertController.h"

namespace {

/// The screen the menu's services present over: the tablet's main screen when
/// there is one (the menu is in its pop-over there), else the phone's browse screen.
std::shared_ptr<pf::ViewController> menuPresenter() {
    if (auto main = VLMainViewController::current()) return main;
    return VLBrowseTableViewControlleriPhone::current();
}

/// The Done of now playing goes to the browse screen, which forgets the screen it made.
class BrowseNowPlayingDone final : public VLNowPlayingViewControlleriPhoneDelegate {
public:
    bool doneButtonWasPressed() override {
        auto browse = VLBrowseTableViewControlleriPhone::current();
        if (!browse) return false;
        browse->doneButtonWasPressed();
        return true;
    }
};

std::shared_ptr<BrowseNowPlayingDone> nowPlayingDone() {
    static const auto done = std::make_shared<BrowseNowPlayingDone>();
    return done;
}

std::shared_ptr<VLPelloranAppDelegate> player() {
    return VLPelloranAppDelegate::sharedInstance();
}

}  // namespace

// ---- Search and filters

void VLBrowseMenuAppNeighbours::presentAdvancedSearch(unsigned long contentType,
                                                      const std::optional<std::string>& itemPath) {
    auto browse = VLBrowseTableViewControlleriPhone::current();
    auto presenter = menuPresenter();
    if (!browse || !presenter) return;
    const long long searchType = VLAdvSearchProxy::searchTypeForContentType(static_cast<long long>(contentType));
    const pf::URLPtr base = quillonBaseURL();
    const std::string baseURL = base ? base->absoluteString() : std::string();
    if (searchProxy_) {
        searchProxy_->updateWithFilterType(searchType, baseURL, itemPath);
    } else {
        searchProxy_ = VLAdvSearchProxy::initWithFilterType(searchType, baseURL, itemPath);
    }
    searchProxy_->delegate = std::static_pointer_cast<VLAdvancedSearchDelegate>(browse);
    if (advancedSearchScreen_) {
        advancedSearchScreen_->setupUIAdaptation();
    } else {
        advancedSearchScreen_ = VLAdvSearchProxy::advancedSearchRootViewController();
    }
    if (!advancedSearchScreen_) return;
    advancedSearchScreen_->searchProxy = searchProxy_;
    auto navigation = VLAdvSearchProxy::advancedSearchNavigationController();
    if (!navigation) return;
    navigation->setViewControllers({advancedSearchScreen_}, false);
    presenter->presentViewController(navigation, true, nullptr);
}

std::shared_ptr<pf::ViewController> VLBrowseMenuAppNeighbours::simpleSearchScreen() {
    if (!simpleSearch_) simpleSearch_ = VLSearchViewController::create();
    return simpleSearch_;
}

long VLBrowseMenuAppNeighbours::filterTypeForContent(long activeControllerType) const {
    return VLFiltersUtilities::filterTypeForContent(activeControllerType);
}

void VLBrowseMenuAppNeighbours::displayMetadataFilters(long filterType) {
    if (filterType <= 0) return;
    if (auto presenter = menuPresenter())
        (void)displayMetadataFiters(presenter, filterType, VLFiltersProxy::create(filterType));
}

// ---- Moments and a picked document

void VLBrowseMenuAppNeighbours::presentMoments(bool) {
    if (auto browse = VLBrowseTableViewControlleriPhone::current()) (void)VLOpenMomentsModule(browse);
}

bool VLBrowseMenuAppNeighbours::dismissMomentsModals() {
    auto browse = VLBrowseTableViewControlleriPhone::current();
    return browse && ::dismissMomentsModals(browse);
}

std::shared_ptr<pf::ViewController> VLBrowseMenuAppNeighbours::makeImportScreen(const std::string& sourceFileURL) {
    return VLMakeImportController(pf::URL::URLWithString(sourceFileURL), {});
}

void VLBrowseMenuAppNeighbours::showImportToast(const std::shared_ptr<pf::View>& host) {
    VLShowImportToast(host);
}

// ---- Notifications

std::shared_ptr<pf::ViewController> VLBrowseMenuAppNeighbours::makeNotificationsScreen() {
    return VLNotificationsViewController::create();
}

void VLBrowseMenuAppNeighbours::markNotificationsOfTypeComplete(long type) {
    auto manager = VLNotificationsManager::sharedInstance();
    if (manager->markNotificationAsCompleteForIdentifier(type)) manager->saveAndUpdate();
}

void VLBrowseMenuAppNeighbours::removeNotificationsOfType(long type) {
    (void)VLNotificationsManager::sharedInstance()->removeNotificationWithIdentifier(type);
}

void VLBrowseMenuAppNeighbours::addUnsecuredWirelessNetworkNotification() {
    (void)VLNotificationsManager::sharedInstance()->addUnsecuredWirelessNetworkNotification();
}

void VLBrowseMenuAppNeighbours::addFerrowynGSCardNotification() {
    (void)VLNotificationsManager::sharedInstance()->addFerrowynGSCardNotification();
}

void VLBrowseMenuAppNeighbours::addSharedFoldersGSCardNotification() {
    (void)VLNotificationsManager::sharedInstance()->addSharedFoldersGSCardNotification();
}

void VLBrowseMenuAppNeighbours::showConnectionLostWhileDownloadingNotice() {
    showConnectionLostWhileDownloadingAlertView();
}

bool VLBrowseMenuAppNeighbours::deviceWirelessNetworkSecured() const {
    return VLPelloranConnectionManager::sharedInstance()->isWirelessDeviceNetworkSecured();
}

// ---- Playback

std::shared_ptr<pf::ViewController> VLBrowseMenuAppNeighbours::makeNowPlayingScreen() {
    auto screen = VLNowPlayingViewControlleriPhone::create();
    screen->setDelegate(nowPlayingDone());
    return screen;
}

bool VLBrowseMenuAppNeighbours::musicPlaying() const {
    auto app = player();
    return app && app->isPlaying();
}

bool VLBrowseMenuAppNeighbours::musicPaused() const {
    auto app = player();
    return app && app->isPaused();
}

std::optional<std::string> VLBrowseMenuAppNeighbours::mediaItemURL() const {
    auto app = player();
    if (!app || !app->mediaItem()) return std::nullopt;
    const pf::Value& url = (*app->mediaItem())["url"];
    if (!url.isString()) return std::nullopt;
    return url.stringValue();
}

void VLBrowseMenuAppNeighbours::stopMusic(bool resumeLater) {
    auto app = player();
    if (!app) return;
    app->stop();
    app->shouldResumeMusic = resumeLater;
}

bool VLBrowseMenuAppNeighbours::imageViewerPresented() const {
    for (auto shown = menuPresenter() ? menuPresenter()->presentedViewController() : nullptr; shown;
         shown = shown->presentedViewController()) {
        if (std::dynamic_pointer_cast<VLImageViewerViewController>(shown)) return true;
        if (auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(shown))
            if (std::dynamic_pointer_cast<VLImageViewerViewController>(navigation->topViewController())) return true;
    }
    return false;
}

bool VLBrowseMenuAppNeighbours::moviePlayerPresented() const {
    auto app = player();
    return app && app->keyWindowPresentsMoviePlayer();
}

// ---- Settings and the device

void VLBrowseMenuAppNeighbours::presentWiFiConnections() {
    if (auto presenter = menuPresenter()) (void)displayWifiConnections(presenter, nullptr);
}

void VLBrowseMenuAppNeighbours::presentDeviceSelection() {
    if (auto presenter = menuPresenter()) (void)displayDeviceSelection(presenter, nullptr);
}

void VLBrowseMenuAppNeighbours::presentSettings() {
    if (auto presenter = menuPresenter()) (void)displaySettings(presenter, nullptr);
}

void VLBrowseMenuAppNeighbours::presentBatteryStatus() {
    if (auto presenter = menuPresenter()) (void)displayEcoModeStatus(presenter, nullptr);
}

void VLBrowseMenuAppNeighbours::presentStreamingDeviceList() {
    if (auto presenter = menuPresenter()) (void)showStreamingDeviceListScreen(presenter);
}

void VLBrowseMenuAppNeighbours::presentSortOptions(const pf::ObjectPtr& sender) {
    auto presenter = menuPresenter();
    if (!presenter) return;
    if (auto sheet = sortingOptionsAlert(sender, pf::AlertControllerStyle::ActionSheet))
        presenter->presentViewController(sheet, true, nullptr);
}

void VLBrowseMenuAppNeighbours::openWebFileManager(const std::string& link) {
    if (auto presenter = menuPresenter()) (void)presentFerrowyn(presenter, link);
}

void VLBrowseMenuAppNeighbours::cancelAllAutoUploads() {
    VLNetManager::sharedInstance()->cancelAllAutoUploads();
}

bool VLBrowseMenuAppNeighbours::gettingStartedScreensAvailable() const {
    // Once per app version, and not while the flow already runs.
    auto app = VLAppDelegateProvider::current();
    return app && !app->firstRunDoneForGettingStartedView() && !app->isDuringGettingStartedFlow();
}

void VLBrowseMenuAppNeighbours::sendEvent(const std::string& category, const std::string& action,
                                          const std::string& label) {
    std::shared_ptr<pf::AnalyticsTracker> tracker;
    if (auto app = VLAppDelegateProvider::current()) tracker = app->googleDataFormatTracker();
    if (!tracker) tracker = pf::Analytics::defaultTracker();
    if (tracker) tracker->sendEvent(category, action, label, std::nullopt);
}
