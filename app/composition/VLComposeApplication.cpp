#include "app/composition/VLComposeApplication.h"

#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "app/casting/VLStreamingDeviceListNeighbours.h"
#include "app/casting/VLStreamingManager.h"
#include "app/casting/VLStreamingManagerInstall.h"
#include "app/cloudsync/VLCloudSyncInstall.h"
#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/cloudsync/VLCloudSyncNeighbours.h"
#include "app/composition/VLAppExtensionsInstall.h"
#include "app/composition/VLApplicationAlertFacts.h"
#include "app/composition/VLApplicationServices.h"
#include "app/composition/VLRequiredServices.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLDownloadRecordQueries.h"
#include "app/phone/VLPlaylistPickerScreensiPhone.h"
#include "app/search/VLAdvSearchPlayerNeighbours.h"
#include "app/settings/VLSettingsAdministrationNeighbours.h"
#include "app/settings/VLWebStaticContentViewControlleriPhone.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLComposeServices.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/moments/VLImportNeighbours.h"
#include "app/moments/VLMediaLibraryAlbums.h"
#include "app/moments/VLMediaLibraryInstall.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLGettingStartedLessonsInstall.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/phone/VLBrowseMenuAppNeighbours.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/playback/VLMediaPlayerInstall.h"
#include "app/playback/VLRelayStreamingProxyInstall.h"
#include "app/search/VLFiltersServices.h"
#include "app/tablet/VLTabletInstall.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/transfers/VLOperationServicesInstall.h"
#include "app/transfers/VLTransfersInstall.h"
#include "app/transfers/downloadandplay/DownloadAndPlayServices.h"
#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"
#include "app/viewer/VLImageViewerInstall.h"
#include "app/viewer/VLVorrelDownloadServices.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/FreeTypeMetrics.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

/// The device before the window, whose size follows the idiom; the tablet's root turns in landscape only.
void composeDevice(VLApplicationIdiom idiom) {
    if (idiom != VLApplicationIdiom::tablet) return;
    auto device = pf::Device::currentDevice();
    device->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    device->setModel("iPad");
    device->setName("Test Tablet");
    device->setOrientation(pf::DeviceOrientation::LandscapeLeft);
    pf::Application::sharedApplication()->setStatusBarOrientation(pf::InterfaceOrientation::LandscapeRight, false);
}

}  // namespace

std::shared_ptr<VLPelloranAppDelegate> VLComposeApplication(VLApplicationIdiom idiom) {
    composeDevice(idiom);
    // Plain labels break their lines on the faces they are drawn with, so a drawn line fits its label.
    pf::Label::setLayoutMetrics(pf::dejaVuMetrics());
    VLPelloranAppDelegate::initialize();

    // Their entities join the object model, and the managers the seams, before the launch makes either.
    VLInstallNotificationCentre();
    VLInstallTransfers();
    VLInstallRatingPrompt();
    VLInstallRedirectionHandler();
    VLInstallGettingStartedLessons();
    // The relay devices the bridge lists go into the history the extensions read.
    installDeviceHistoryForRemoteAccess();

    // The delegate and the services it offers the floors below.
    auto delegate = std::make_shared<VLPelloranAppDelegate>();
    delegate->setWindow(pf::Window::create(pf::Screen::mainScreen()->bounds()));
    VLComposeServices(delegate);
    VLInstallTransfersDataManagerServices();
    VLTransfersFollowApplication(delegate);
    // The file operations' batches and selection are the data manager's lists.
    VLInstallDataManagerBatches();
    // The performer's uploads reach the network manager's.
    VLInstallOperationServices();

    // The screens' floor behind the seams the services declare. The tablet's
    // root factory first: the phone's wraps the one installed before it.
    VLAlertApplicationFactsProvider::setCurrent(std::make_shared<VLApplicationAlertFacts>(delegate));
    VLInstallApplicationServices(delegate);
    VLNavigationBarThemeServicesProvider::setCurrent(std::make_shared<VLApplicationNavigationBarTheme>());
    VLCellEnvironmentProvider::setCurrent(std::make_shared<VLCellAppEnvironment>());
    VLActionBarEnvironmentProvider::setCurrent(std::make_shared<VLActionBarAppEnvironment>());
    VLDownloadRecordQueriesProvider::setCurrent(std::make_shared<VLDownloadRecordAppQueries>());
    VLPlaylistPickerScreensProvider::setCurrent(std::make_shared<VLPlaylistPickerScreensiPhone>());
    VLImageViewerNeighboursProvider::setCurrent(std::make_shared<VLImageViewerAppNeighbours>());
    VLAdvSearchPlayerNeighboursProvider::setCurrent(std::make_shared<VLAdvSearchPlayerAppNeighbours>());
    VLGettingStartedNeighboursProvider::setCurrent(std::make_shared<VLGettingStartedAppNeighbours>());
    VLNotificationsManagerNeighboursProvider::setCurrent(std::make_shared<VLNotificationsManagerAppNeighbours>());
    VLRatewellNeighboursProvider::setCurrent(std::make_shared<VLRatewellAppNeighbours>());
    VLSettingsAdministrationNeighboursProvider::setCurrent(std::make_shared<VLSettingsAdministrationAppNeighbours>());
    VLCloudAuthorizationHandOffProvider::setCurrent(std::make_shared<VLCloudAuthorizationAppHandOff>());
    VLCloudSyncNeighboursProvider::setCurrent(std::make_shared<VLCloudSyncAppNeighbours>());
    VLTransferEnvironmentProvider::setCurrent(std::make_shared<VLTransferAppEnvironment>());
    installBaseScreenRouting();
    installTabletRootScreen();
    installPhoneBrowseScreens();
    // The browse menu, the phone's root and the tablet's menu, reaches the screens around it.
    VLBrowseMenuNeighboursProvider::setCurrent(std::make_shared<VLBrowseMenuAppNeighbours>());
    VLInstallFiltersServices();
    // The action bar's catalogue sits above the delegate's library: the sort titles read it through its seam.
    VLActionBarCatalogue::install();
    installMediaPlayer(delegate);
    VLInstallImageViewer();
    VLInstallVorrelDownloadServices();
    // The photo library's screens, which the local-content browsers open by storyboard name.
    VLRegisterMediaLibraryStoryboard();
    VLInstallMediaLibraryServices();
    VLMomentsSetNeighbours(std::make_shared<VLMomentsAppNeighbours>());
    VLImportWidgets::install(std::make_shared<VLImportAppWidgets>());
    VLImportEnvironment::install(std::make_shared<VLImportAppEnvironment>());
    VLStreamingDeviceListNeighbours::install(std::make_shared<VLStreamingDeviceListAppNeighbours>());
    installStreamingProxyServices();
    VLInstallRelayStreamingProxy();
    installDownloadAndPlayServices();
    VLInstallStreamingManager();
    // The cloud sync behind the connection's and the network manager's cloud seams.
    VLInstallCloudSync();
    // The share sheets and document menus offer the application's own extensions.
    VLInstallAppExtensions();
    return delegate;
}

std::vector<std::string> VLCheckComposition() {
    std::vector<std::string> missing;
    VLForEachRequiredService([&missing](const VLRequiredService& service) {
        if (service.implementation.empty()) {
            VLReportMissingService(service.name);
            missing.push_back(service.name);
        } else if (service.standIn) {
            VLFileLog(VLLogLevelError, VLLogContextSys, "Required service %@ answers with a placeholder (%@)",
                      service.name, service.implementation);
            missing.push_back(service.name);
        }
    });
    return missing;
}
