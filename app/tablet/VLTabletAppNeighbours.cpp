/*
 * Connects the tablet screens to the rest of the application: the methods build screens, query
 * shared managers or pass requests on to the module concerned. The application delegate, the
 * casting service and the root screen are looked up at call time rather than held, so when one is
 * absent the answer is false, null or no action. The one thing kept between calls is the serial of
 * the device for which the moments module was last opened. The moments methods share the root
 * screen's timeline slot: opening passes its address on, and the getter reads it.
 */
#include "app/tablet/VLTabletAppNeighbours.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/moments/VLImportPresentation.h"
#include "app/moments/VLMediaLibraryAlbums.h"
#include "app/moments/VLMomentsOpening.h"
#include "app/notifications/VLAutoUploadController.h"
#include "app/notifications/VLConnectToInternetLessonsViewController.h"
#include "app/notifications/VLGSConnectDeviceToDriveViewController.h"
#include "app/notifications/VLGSWelcomeViewController.h"
#include "app/notifications/VLGettingStartedDRMContentCard.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsViewController.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/notifications/VLStreamingServiceController.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemListPlayDispatcher.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/playback/VLVideoRemoteStreamingViewController.h"
#include "app/search/VLFiltersProxy.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLDocumentsCategoryViewController.h"
#include "app/tablet/VLFavoritesCollectionViewController.h"
#include "app/tablet/VLFileOperationOverlayViewController.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLMoviesCategoryViewController.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "app/tablet/VLPhotosCategoryViewController.h"
#include "app/tablet/VLRecentlyViewedCategoryViewController.h"
#include "app/tablet/VLSearchViewController.h"
#include "app/toolkit/UIStoryboard_VLAdditions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

// Read by updateDeviceNotifications; while it is true the two NAS cards are not added. The text
// must stay exactly as it is, doubled letters included, because a changed key would no longer find
// the stored value.
constexpr char kTabletAppFerrowynCardsShownKey[] = "com.halvorn.pelloran.kVLVLFerrowynGSCardsShownKey";

/// The content type a root-screen type lists.
unsigned long contentTypeOfRootType(long type) {
    // The two numberings agree from 1 to 4 and then part: root type 5 becomes content type 7, 6
    // becomes 8 and 8 becomes 12. The result 0 means no content type, which is what 7, 9 and
    // unknown numbers get.
    switch (type) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 3;
        case 4:
            return 4;
        case 5:
            return 7;
        case 6:
            return 8;
        case 8:
            return 12;
        default:
            return 0;
    }
}

// May be null, so the three cast queries below test the pointer first and answer false without a
// service.
std::shared_ptr<VLCastingServices> tabletAppCasting() {
    return VLCastingServicesProvider::current();
}

// Prefers the application's own tracker. The default one is used both when there is no application
// delegate and when the delegate has no tracker, and callers still test the result.
std::shared_ptr<pf::AnalyticsTracker> tabletAppTracker() {
    if (auto app = VLAppDelegateProvider::current()) {
        if (auto tracker = app->googleDataFormatTracker()) return tracker;
    }
    return pf::Analytics::defaultTracker();
}

}  // namespace

// ---- Category screens, their play dispatcher, the operation overlay and the play-a-video lesson

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeCategoryScreen(long activeControllerType) {
    // One screen class serves both folder types: 5 gets the flag false and 6 gets it true. The
    // flag is set before the screen is returned, so callers receive it already configured.
    if (activeControllerType == 5 || activeControllerType == 6) {
        auto folders = VLFolderCategoryViewController::create();
        folders->setIsLocalContent(activeControllerType == 6);
        return folders;
    }
    switch (activeControllerType) {
        case 1:
            return VLMoviesCategoryViewController::create();
        case 2:
            return VLMusicCategoryViewController::create();
        case 3:
            return VLPhotosCategoryViewController::create();
        case 4:
            return VLDocumentsCategoryViewController::create();
        case 8:
            return VLRecentlyViewedCategoryViewController::create();
        case 9:
            return VLFavoritesCollectionViewController::create();
        case 7: {
            // The storyboard is registered before it is looked up by name. If the board or its
            // albums scene is not found, the case breaks out to the fallback below instead of
            // returning null.
            VLRegisterMediaLibraryStoryboard();
            auto board = pf::Storyboard::storyboardWithName(kVLMediaLibraryStoryboardName);
            if (auto albums = board
                                  ? board->instantiateViewControllerWithIdentifier(kVLMediaLibraryAlbumsSceneIdentifier)
                                  : nullptr) {
                return albums;
            }
            break;
        }
        default:
            break;
    }
    const unsigned long type = contentTypeOfRootType(activeControllerType);
    // Reached, for example, by type 0 or 10, and by type 7 when its albums scene was not found.
    // The caller gets an empty controller it can still show, not a null pointer.
    if (type == 0) return pf::ViewController::create();
    auto screen = VLCategoryViewController::create();
    screen->displayProxy()->setContentType(type);
    screen->setFetchContentHandler(makeContentHandlerForContentType(type));
    return screen;
}

std::shared_ptr<VLItemPlayDispatcher> VLTabletAppNeighbours::makePlayDispatcher(
    const std::shared_ptr<VLPlayDisplatcherDelegate>& answers) {
    return std::make_shared<VLItemListPlayDispatcher>(answers);
}

// The batch is set before the overlay is handed out; a null batch is passed on unchanged.
std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeFileOperationOverlay(
    const std::shared_ptr<VLBatchOperation>& batch) {
    auto overlay = VLFileOperationOverlayViewController::create();
    overlay->setCurrentBatchOperation(batch);
    return overlay;
}

void VLTabletAppNeighbours::presentPlayAVideoLesson(const std::shared_ptr<pf::ViewController>& over,
                                                    const pf::Rect& cutOut) {
    if (over) presentPlayAVideoControllerWithFrameOfCutOut(over, cutOut);
}

// Goes through the manager's markNotification in one call, whereas the notifications lesson below
// marks its type and then saves explicitly.
void VLTabletAppNeighbours::markPlayAVideoLessonComplete() {
    VLNotificationsManager::sharedInstance()->markNotification(kPlayAVideoLessonType, true);
}

// ---- Menus, panel, now playing, search and import

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeBrowseMenu() {
    return VLBrowseTableViewControlleriPhone::create();
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeNotificationsPanel() {
    return VLNotificationsViewController::create();
}

void VLTabletAppNeighbours::markNotificationsLessonComplete() {
    auto manager = VLNotificationsManager::sharedInstance();
    // Marking and saving are two separate calls here, in this order, so that saveAndUpdate runs
    // with the lesson already marked.
    manager->markNotificationAsCompleteForIdentifier(kNotificationsLessonType);
    manager->saveAndUpdate();
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeLocalNowPlaying() {
    return VLNowPlayingViewControlleriPhone::create();
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeCastRemote() {
    // Screens are registered before the storyboard is asked for by name, here and in
    // makeVideoRemote. Both return null when the board is not found, so callers must check before
    // presenting.
    VLRegisterPlaybackScreens();
    auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
    return board ? board->instantiateInitialViewController() : nullptr;
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeVideoRemote() {
    VLRegisterPlaybackScreens();
    // Unlike the cast remote, which is its board's initial controller, this screen is fetched by
    // identifier.
    auto board = videoStreamingStoryboard();
    return board ? board->instantiateViewControllerWithIdentifier(kVLVideoRemoteStreamingViewControllerStoryboardID)
                 : nullptr;
}

bool VLTabletAppNeighbours::isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen) {
    // The test is on the runtime type, so a subclass also counts, and a null screen gives false.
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

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeSimpleSearch() {
    return VLSearchViewController::create();
}

bool VLTabletAppNeighbours::isAdvancedSearchSupported() {
    return VLAPIVersionsManager::sharedInstance()->isAdvancedSearchSupported();
}

// Built with no arguments of substance; the picked file follows in a separate call to
// handOverPickedFile, which needs the controller returned here.
std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeImportController() {
    return VLMakeImportController(nullptr, {});
}

void VLTabletAppNeighbours::handOverPickedFile(const std::shared_ptr<pf::ViewController>& importController,
                                               const std::string& url) {
    // The address arrives as a string and is turned into a URL object here.
    VLSetImportSourceFileURL(importController, pf::URL::URLWithString(url));
}

void VLTabletAppNeighbours::showToast(const std::shared_ptr<pf::View>& in, const std::string& title,
                                      const std::string& message) {
    VLShowImportToast(in, title, message);
}

// ---- Filters

void VLTabletAppNeighbours::displayMetadataFilters(const std::shared_ptr<pf::ViewController>& root, long filterType,
                                                   const std::shared_ptr<VLFiltersProxy>& proxy) {
    // Does nothing without a root. The callee takes a plain pf::Object, hence the cast, which
    // shares ownership and leaves a null proxy null.
    if (root) (void)displayMetadataFiters(root, filterType, std::static_pointer_cast<pf::Object>(proxy));
}

long VLTabletAppNeighbours::filterTypeForContent(long activeControllerType) {
    return VLFiltersUtilities::filterTypeForContent(activeControllerType);
}

// ---- Moments

bool VLTabletAppNeighbours::dismissMomentsModals() {
    auto root = VLMainViewController::current();
    // The leading :: is required: inside this method the plain name finds the member, which takes
    // no arguments, and not the free function that takes the root. Without a root screen the
    // answer is false.
    return root && ::dismissMomentsModals(root);
}

void VLTabletAppNeighbours::presentMomentsScreen(const std::shared_ptr<pf::ViewController>& root) {
    // The module opens as from any browse screen, the root keeping its timeline; a timeline
    // kept from another device's opening is not shown for this one.
    const auto device = VLPelloranConnectionManager::sharedInstance()->currentDeviceItem();
    // No device, or a device without a serial, counts as the empty string, so going from a known
    // device to none is also a change.
    const std::string serial = device ? device->serial.value_or("") : std::string();
    auto main = std::dynamic_pointer_cast<VLMainViewController>(root);
    // Must run before the module opens, since the opening is given this same slot. With serial A
    // stored, opening for A keeps the timeline; opening for B empties the slot first, and B is
    // then stored for the next comparison.
    if (main && serial != momentsSerial_) main->momentsTimelineSlot().reset();
    momentsSerial_ = serial;
    // Only the main screen has a slot to lend. Any other root opens the module without one, and a
    // null root opens nothing.
    if (main)
        (void)VLOpenMomentsModule(root, &main->momentsTimelineSlot());
    else if (root)
        (void)VLOpenMomentsModule(root);
    if (auto tracker = tabletAppTracker()) {
        tracker->sendEvent("Activity", "Operation Type: Open Moements Module from menu", "MomentsFeature",
                           std::nullopt);
    }
}

void VLTabletAppNeighbours::dismissMomentsScreen(bool animated) {
    (void)VLCloseMomentsModule(animated);
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::momentsViewController() const {
    auto root = VLMainViewController::current();
    // Reads the same slot that presentMomentsScreen lends to the module; null without a root
    // screen or while the slot is empty.
    return root ? root->momentsTimelineSlot() : nullptr;
}

// ---- Getting started, the hosted agent and the device's notifications

void VLTabletAppNeighbours::loadGettingStartedController() {
    if (auto app = VLAppDelegateProvider::current()) app->loadGettingStartedController();
}

bool VLTabletAppNeighbours::holdsGettingStartedScreen() {
    auto app = VLAppDelegateProvider::current();
    // False when there is no application delegate.
    return app && app->isDuringGettingStartedFlow();
}

std::shared_ptr<pf::ViewController> VLTabletAppNeighbours::makeGettingStartedPage(long step) {
    // Numbers without a case, among them 5, 6, 9 and 10, give null, so a caller walking through
    // the steps must be ready to skip one.
    switch (step) {
        case 1:
            return VLGSWelcomeViewController::create();
        case 2:
            return VLStreamingServiceController::create();
        case 3:
            return VLAutoUploadController::create();
        case 4:
            return VLGettingStartedDRMContentCard::create();
        case 7:
            return VLGSConnectDeviceToDriveViewController::create();
        case 8:
            return VLConnectToInternetLessonsViewController::create();
        default:
            return nullptr;
    }
}

std::vector<long> VLTabletAppNeighbours::gettingStartedSteps() {
    return VLNotificationsManager::sharedInstance()->gettingStartedStepsArray();
}

bool VLTabletAppNeighbours::isNotificationCompleted(long identifierType) {
    return VLNotificationsManager::sharedInstance()->checkIfNotificationIsCompleted(identifierType);
}

void VLTabletAppNeighbours::redirectForNotificationAction(long action,
                                                          const std::shared_ptr<pf::ViewController>& sender) {
    // The request is dropped silently when there is no application delegate or it has no
    // redirection handler.
    auto app = VLAppDelegateProvider::current();
    if (!app) return;
    if (auto handler = app->redirectionHandler()) handler->redirectForNotificationAction(action, sender);
}

bool VLTabletAppNeighbours::isHostedAgentSelected() {
    return VLVorrelConnectionManager::sharedInstance()->selectedAgent() != nullptr;
}

void VLTabletAppNeighbours::updateDeviceNotifications() {
    auto connection = VLPelloranConnectionManager::sharedInstance();
    auto manager = VLNotificationsManager::sharedInstance();
    // Both outcomes are handled, so calling this again after the network's state changes withdraws
    // or adds the warning accordingly.
    if (connection->isWirelessDeviceNetworkSecured()) {
        manager->removeNotificationWithIdentifier(kSecureWirelessNetworkType);
    } else {
        manager->addUnsecuredWirelessNetworkNotification();
    }
    // Removed on every call, whatever the state of the connection.
    manager->removeNotificationWithIdentifier(kSecureRouterConnectionType);
    // Both conditions must hold for the cards to appear. A Brisola device whose flag is already
    // true takes the other branch, as does any other device, so cards left from an earlier device
    // are withdrawn.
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

// ---- Analytics

void VLTabletAppNeighbours::reportScreenView(unsigned long contentType, long activeControllerType) {
    // The first argument is left null; the callee gets just the two type numbers, content type
    // before root type.
    sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(nullptr, contentType, activeControllerType);
}
