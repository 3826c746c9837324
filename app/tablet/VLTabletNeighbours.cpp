#include "app/tablet/VLTabletNeighbours.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLDocumentsContentHandler.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/content/VLMusicContentHandler.h"
#include "app/content/VLPhotosContentHandler.h"
#include "app/content/VLRecentsContentHandler.h"
#include "app/content/VLSearchContentHandler.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/moments/VLImportPresentation.h"
#include "app/moments/VLMediaLibraryAlbums.h"
#include "app/moments/VLMomentsOpening.h"
#include "app/notifications/VLAutoUploadController.h"
#include "app/notifications/VLConnectToInternetLessonsViewController.h"
#include "app/notifications/VLGSConnectDeviceToDriveViewController.h"
#include "app/notifications/VLGSWelcomeViewController.h"
#include "app/notifications/VLGettingStartedDRMContentCard.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/notifications/VLStreamingServiceController.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLDocumentsCategoryViewController.h"
#include "app/tablet/VLFavoritesCollectionViewController.h"
#include "app/tablet/VLFileOperationOverlayViewController.h"
#include "app/tablet/VLFavoritesCollectionViewController.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLMoviesCategoryViewController.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "app/tablet/VLPhotosCategoryViewController.h"
#include "app/tablet/VLRecentlyViewedCategoryViewController.h"
#include "app/tablet/VLSearchViewController.h"
#include "app/phone/VLItemListPlayDispatcher.h"
#include "app/search/VLFiltersProxy.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/URL.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

/// The in-app notification of the play-a-video lesson.
constexpr long kPlayAVideoNotificationType = 9;

/// The content type a root-screen type lists.
unsigned long contentTypeOfRootType(long type) {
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

}  // namespace

std::shared_ptr<VLContentHandler> makeContentHandlerForContentType(unsigned long type) {
    switch (type) {
        case 1:
        case 33:
        case 34:
        case 35:
        case 36:
            return VLVideoContentHandler::create();
        case 4:
        case 37:
            return VLDocumentsContentHandler::create();
        case 7:
            return VLFolderContentHandler::create();
        case 8:
            return VLLocalContentHandler::create();
        case 12:
            return VLRecentsContentHandler::create();
        case 13:
            return VLSearchContentHandler::create();
        default:
            break;
    }
    if (isMusicContent(type)) return VLMusicContentHandler::create();
    if (isPhotoContent(type)) return VLPhotosContentHandler::create();
    return VLContentHandler::create();
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeCategoryScreen(long activeControllerType) {
    note("makeCategoryScreen " + std::to_string(activeControllerType));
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
    if (type == 0) return pf::ViewController::create();
    auto screen = VLCategoryViewController::create();
    screen->displayProxy()->setContentType(type);
    screen->setFetchContentHandler(makeContentHandlerForContentType(type));
    return screen;
}

std::shared_ptr<VLItemPlayDispatcher> VLTabletNeighbours::makePlayDispatcher(
    const std::shared_ptr<VLPlayDisplatcherDelegate>& answers) {
    return std::make_shared<VLItemListPlayDispatcher>(answers);
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeFileOperationOverlay(
    const std::shared_ptr<VLBatchOperation>& batch) {
    note("makeFileOperationOverlay");
    auto overlay = VLFileOperationOverlayViewController::create();
    overlay->setCurrentBatchOperation(batch);
    return overlay;
}

void VLTabletNeighbours::presentPlayAVideoLesson(const std::shared_ptr<pf::ViewController>& over,
                                                 const pf::Rect& cutOut) {
    note("presentPlayAVideoLesson");
    if (over) presentPlayAVideoControllerWithFrameOfCutOut(over, cutOut);
}

void VLTabletNeighbours::markPlayAVideoLessonComplete() {
    note("markPlayAVideoLessonComplete");
    VLNotificationsManager::sharedInstance()->markNotification(kPlayAVideoNotificationType, true);
}

bool VLTabletNeighbours::dismissMomentsModals() {
    note("dismissMomentsModals");
    return facts.momentsModalUp;
}

void VLTabletNeighbours::presentMomentsScreen(const std::shared_ptr<pf::ViewController>& presenter) {
    note("presentMomentsScreen");
    if (auto main = std::dynamic_pointer_cast<VLMainViewController>(presenter))
        (void)VLOpenMomentsModule(presenter, &main->momentsTimelineSlot());
    else if (presenter)
        (void)VLOpenMomentsModule(presenter);
}

void VLTabletNeighbours::dismissMomentsScreen(bool animated) {
    note(std::string("dismissMomentsScreen ") + (animated ? "YES" : "NO"));
    (void)VLCloseMomentsModule(animated);
}

void VLTabletNeighbours::loadGettingStartedController() {
    note("loadGettingStartedController");
}

bool VLTabletNeighbours::holdsGettingStartedScreen() {
    note("holdsGettingStartedScreen");
    return facts.holdsGettingStartedScreen;
}

bool VLTabletNeighbours::isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen) {
    (void)screen;
    return false;
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeBrowseMenu() {
    note("makeBrowseMenu");
    return pf::ViewController::create();
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeNotificationsPanel() {
    note("makeNotificationsPanel");
    return pf::ViewController::create();
}

void VLTabletNeighbours::markNotificationsLessonComplete() {
    note("markNotificationsLessonComplete");
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeLocalNowPlaying() {
    note("makeLocalNowPlaying");
    return pf::ViewController::create();
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeCastRemote() {
    note("makeCastRemote");
    return pf::NavigationController::create(pf::ViewController::create());
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeVideoRemote() {
    note("makeVideoRemote");
    return pf::ViewController::create();
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeSimpleSearch() {
    note("makeSimpleSearch");
    return VLSearchViewController::create();
}

bool VLTabletNeighbours::isAdvancedSearchSupported() {
    return facts.advancedSearchSupported || VLAPIVersionsManager::sharedInstance()->isAdvancedSearchSupported();
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeImportController() {
    note("makeImportController");
    return VLMakeImportController(nullptr, {});
}

void VLTabletNeighbours::handOverPickedFile(const std::shared_ptr<pf::ViewController>& importController,
                                            const std::string& url) {
    note("handOverPickedFile");
    VLSetImportSourceFileURL(importController, pf::URL::URLWithString(url));
}

void VLTabletNeighbours::showToast(const std::shared_ptr<pf::View>& in, const std::string& title,
                                   const std::string& message) {
    note("showToast " + title + " / " + message);
    VLShowImportToast(in, title, message);
}

void VLTabletNeighbours::displayMetadataFilters(const std::shared_ptr<pf::ViewController>& root, long filterType,
                                                const std::shared_ptr<VLFiltersProxy>& proxy) {
    note("displayMetadataFilters " + std::to_string(filterType));
    if (root) (void)displayMetadataFiters(root, filterType, std::static_pointer_cast<pf::Object>(proxy));
}

long VLTabletNeighbours::filterTypeForContent(long activeControllerType) {
    note("filterTypeForContent " + std::to_string(activeControllerType));
    return VLFiltersUtilities::filterTypeForContent(activeControllerType);
}

std::shared_ptr<pf::ViewController> VLTabletNeighbours::makeGettingStartedPage(long step) {
    note("makeGettingStartedPage " + std::to_string(step));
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

std::vector<long> VLTabletNeighbours::gettingStartedSteps() {
    return VLNotificationsManager::sharedInstance()->gettingStartedStepsArray();
}

bool VLTabletNeighbours::isNotificationCompleted(long identifierType) {
    return VLNotificationsManager::sharedInstance()->checkIfNotificationIsCompleted(identifierType);
}

void VLTabletNeighbours::redirectForNotificationAction(long action, const std::shared_ptr<pf::ViewController>& sender) {
    note("redirectForNotificationAction " + std::to_string(action));
    auto app = VLAppDelegateProvider::current();
    if (!app) return;
    if (auto handler = app->redirectionHandler()) handler->redirectForNotificationAction(action, sender);
}

void VLTabletNeighbours::reportScreenView(unsigned long contentType, long activeControllerType) {
    note("reportScreenView " + std::to_string(contentType) + " " + std::to_string(activeControllerType));
}

std::shared_ptr<VLTabletNeighbours> tabletNeighbours() {
    if (auto installed = VLTabletNeighboursProvider::current()) return installed;
    static const auto fallback = std::make_shared<VLTabletNeighbours>();
    return fallback;
}
