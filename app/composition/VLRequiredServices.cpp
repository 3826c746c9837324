/*
 * Walks a fixed list of service providers and hands the caller one record for each, telling what
 * is installed at the moment of the call. Each entry goes through the same template, which asks
 * the provider for its name and its current object, reads the object's type and judges by that
 * type's name whether it is an implementation or a placeholder. The callback runs synchronously in
 * list order and also gets the entries with nothing installed. No result is kept between walks, so
 * a walk made before the seams are filled reports them as empty.
 */
#include "app/composition/VLRequiredServices.h"

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/casting/VLStreamingDeviceListNeighbours.h"
#include "app/cloudsync/VLCloudSyncNeighbours.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLFerrowynNeighbours.h"
#include "app/connection/VLFirmwareNeighbours.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/connection/VLRemoteAccessEnvironment.h"
#include "app/content/VLContentRequests.h"
#include "app/content/VLContentServices.h"
#include "app/content/VLDataManagerServices.h"
#include "app/content/VLOperationServices.h"
#include "app/content/VLPlaylistOperationHandler.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLItemServices.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/core/VLMediaPlayerHooks.h"
#include "app/core/VLPhotoFeedServices.h"
#include "app/foundation/VLActionBarServices.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLCloudFolderServices.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLNotificationActionServices.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/foundation/VLRatingPromptServices.h"
#include "app/moments/VLImportNeighbours.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "app/netmanager/VLAutoUploadEvents.h"
#include "app/netmanager/VLAutoUploadYielding.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/netmanager/VLTransferHooks.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLDownloadRecordQueries.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/playback/VLImagePlayHandler.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/playback/VLRatingServices.h"
#include "app/playback/VLStreamingServices.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/search/VLAdvSearchPlayerNeighbours.h"
#include "app/settings/VLSettingsAdministrationNeighbours.h"
#include "app/settings/VLWebStaticContentViewControlleriPhone.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/UIAlertController_AlertViews.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLBackgroundPlaybackServices.h"
#include "app/toolkit/VLBaseScreenRouting.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/downloadandplay/DownloadAndPlayServices.h"
#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLVorrelVideoDownloadViewController.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceServices.h"
#include "app/casting/VLStreamingManager.h"

namespace {

/// `ownClass`: the service is the application's own class, not an interface.
template <class Provider, bool ownClass = false>
void visitRequired(const std::function<void(const VLRequiredService&)>& visit) {
    // Both `implementation` and `standIn` keep their defaults when nothing is installed. A missing
    // service is therefore told by its empty `implementation`, with `standIn` false, and a caller
    // has to test the two cases separately.
    VLRequiredService service;
    service.name = Provider::name();
    // The provider is asked once and the result is held, so the null test and the type lookup
    // below are about the same object.
    if (const auto installed = Provider::current()) {
        // The dereference needs the test above: there must be an object to take a type from. For a
        // polymorphic interface, typeid gives the class that was really installed and not the
        // interface through which it is reached.
        service.implementation = VLServiceName(typeid(*installed));
        service.standIn = VLIsStandInImplementation(service.name, service.implementation, ownClass);
    }
    // Outside the test on purpose: an empty seam has to reach the callback too, or nobody would
    // learn that it is missing. The record is a local, so a callback that wants its strings later
    // must copy them.
    visit(service);
}

}  // namespace

// Not required:
// - VLPlaybackStreamingManager: the playback screens take the shared casting manager unless a test puts its own here.

bool VLIsStandInImplementation(const std::string& interfaceName, const std::string& implementation, bool ownClass) {
    // The whole names are compared, before any namespace is cut off. An object whose type is the
    // interface itself only has the default bodies, so "VLCellEnvironment" installed for
    // "VLCellEnvironment" is a placeholder. With `ownClass` set the same match is accepted, but
    // the prefix test below still applies.
    if (implementation == interfaceName && !ownClass) return true;
    // The class's own name, without its namespaces.
    std::string own = implementation;
    // Template arguments can hold "::" of their own, so the search for the last scope must not go
    // beyond the first angle bracket. In "app::Holder<net::Link>" the bracket is at 11 and the
    // search back from there finds the "::" at 3, leaving "Holder<net::Link>". Unbounded, it would
    // find the one at 15 and leave "Link>".
    const std::size_t angle = own.find('<');
    const std::size_t scope = own.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    // The 2 skips the colons themselves. A name without a scope is kept whole.
    if (scope != std::string::npos) own = own.substr(scope + 2);
    for (const char* prefix : {"Null", "Unavailable", "NothingKnown", "Missing", "Fake", "Recording"})
        if (own.rfind(prefix, 0) == 0) return true;
    // The verdict rests on names alone; the object's behaviour is never looked at.
    return false;
}

// The list is kept by hand: a new required seam needs its header above and a line here, or it is
// never visited. A provider must offer a static name() and a static current() whose result can be
// tested and dereferenced. Entries stand in byte order of the provider names, which is why "VLAPI"
// comes before "VLAction". That order says nothing about dependencies, and a provider listed twice
// would be reported twice.
void VLForEachRequiredService(const std::function<void(const VLRequiredService& service)>& visit) {
    // An exception from a provider or from `visit` passes straight out and ends the walk there, so
    // the later entries stay unvisited.
    visitRequired<DownloadAndPlayServicesProvider>(visit);
    visitRequired<VLAPIVersionsFollowUpsProvider>(visit);
    visitRequired<VLActionBarEnvironmentProvider>(visit);
    visitRequired<VLActionBarServicesProvider>(visit);
    visitRequired<VLActivityNotificationsProvider>(visit);
    visitRequired<VLAdministrationAlertsProvider>(visit);
    visitRequired<VLAdministrationAppServicesProvider>(visit);
    visitRequired<VLAdministrationGatesProvider>(visit);
    visitRequired<VLAdvSearchPlayerNeighboursProvider>(visit);
    visitRequired<VLAlertApplicationFactsProvider>(visit);
    visitRequired<VLAlertConnectionFactsProvider>(visit);
    visitRequired<VLAlertNetManagerFactsProvider>(visit);
    visitRequired<VLAlertNotificationsProvider>(visit);
    // The only entry with `ownClass` set. The installed delegate may be of the very class the
    // service is named after, and without the flag that match would mark it as a placeholder.
    visitRequired<VLAppDelegateProvider, true>(visit);
    visitRequired<VLAutoUploadEventsProvider>(visit);
    visitRequired<VLAutoUploadYieldingProvider>(visit);
    visitRequired<VLBackgroundPlaybackServicesProvider>(visit);
    visitRequired<VLBaseScreenRoutingProvider>(visit);
    visitRequired<VLBatchOperationRegistryProvider>(visit);
    visitRequired<VLBrowseMenuNeighboursProvider>(visit);
    visitRequired<VLCastingServicesProvider>(visit);
    visitRequired<VLCellEnvironmentProvider>(visit);
    visitRequired<VLCloudAuthorizationHandOffProvider>(visit);
    visitRequired<VLCloudFolderServicesProvider>(visit);
    visitRequired<VLCloudRequestFactoryProvider>(visit);
    visitRequired<VLCloudServiceConnectionProvider>(visit);
    visitRequired<VLCloudSyncNeighboursProvider>(visit);
    visitRequired<VLConnectionApplicationProvider>(visit);
    visitRequired<VLConnectionDeviceWorkProvider>(visit);
    visitRequired<VLConnectionRemoteAccessProvider>(visit);
    visitRequired<VLConnectionScreensProvider>(visit);
    visitRequired<VLConnectionServicesProvider>(visit);
    visitRequired<VLContentRequestsProvider>(visit);
    visitRequired<VLContentServicesProvider>(visit);
    visitRequired<VLControllerQueryServicesProvider>(visit);
    visitRequired<VLDataManagerServicesProvider>(visit);
    visitRequired<VLDeviceDiscoveryProvider>(visit);
    visitRequired<VLDeviceNetworkStateProvider>(visit);
    visitRequired<VLDeviceOwnershipProvider>(visit);
    visitRequired<VLDeviceStatusApplicationProvider>(visit);
    visitRequired<VLDeviceStatusNoticesProvider>(visit);
    visitRequired<VLDownloadListingsProvider>(visit);
    visitRequired<VLDownloadRecordQueriesProvider>(visit);
    visitRequired<VLFerrowynServicesProvider>(visit);
    visitRequired<VLFileBrowserOfferProvider>(visit);
    visitRequired<VLFileOperationApplicationProvider>(visit);
    visitRequired<VLFileOperationRecordsProvider>(visit);
    visitRequired<VLFiltersModuleFactoryProvider>(visit);
    visitRequired<VLFirmwareUpgradeServicesProvider>(visit);
    visitRequired<VLGettingStartedNeighboursProvider>(visit);
    visitRequired<VLImageViewerNeighboursProvider>(visit);
    visitRequired<VLImageViewerServicesProvider>(visit);
    visitRequired<VLImportEnvironmentProvider>(visit);
    visitRequired<VLImportWidgetsProvider>(visit);
    visitRequired<VLItemListNeighboursProvider>(visit);
    visitRequired<VLItemServicesProvider>(visit);
    visitRequired<VLLocalStoreServicesProvider>(visit);
    visitRequired<VLMediaPlayerHooksProvider>(visit);
    visitRequired<VLMomentsNeighboursProvider>(visit);
    visitRequired<VLNavigationBarThemeServicesProvider>(visit);
    visitRequired<VLNetManagerNeighboursProvider>(visit);
    visitRequired<VLNetworkManagerStateProvider>(visit);
    visitRequired<VLNotificationActionServicesProvider>(visit);
    visitRequired<VLNotificationCentreServicesProvider>(visit);
    visitRequired<VLNotificationTransfersProvider>(visit);
    visitRequired<VLNotificationsManagerNeighboursProvider>(visit);
    visitRequired<VLNotificationsStateSourceProvider>(visit);
    visitRequired<VLOperationServicesProvider>(visit);
    visitRequired<VLPhotoFeedServicesProvider>(visit);
    visitRequired<VLPlaylistPickerScreensProvider>(visit);
    visitRequired<VLRatewellNeighboursProvider>(visit);
    visitRequired<VLRatingPromptServicesProvider>(visit);
    visitRequired<VLRatingServicesProvider>(visit);
    visitRequired<VLRelayStreamingProxyFactoryProvider>(visit);
    visitRequired<VLRemoteAccessDeviceStatusSourceProvider>(visit);
    visitRequired<VLRemoteAccessEnvironmentProvider>(visit);
    visitRequired<VLRenameServicesProvider>(visit);
    visitRequired<VLRequestBuilderServicesProvider>(visit);
    visitRequired<VLRootScreenFactoryProvider>(visit);
    visitRequired<VLScreenRouterServicesProvider>(visit);
    visitRequired<VLSettingsAdministrationNeighboursProvider>(visit);
    visitRequired<VLStreamingDeviceListNeighboursProvider>(visit);
    visitRequired<VLStreamingProxyServicesProvider>(visit);
    visitRequired<VLStreamingServicesProvider>(visit);
    visitRequired<VLTabletMainScreenProvider>(visit);
    visitRequired<VLTabletNeighboursProvider>(visit);
    visitRequired<VLTransferEnvironmentProvider>(visit);
    visitRequired<VLTransferHooksProvider>(visit);
    visitRequired<VLVorrelDownloadLookupProvider>(visit);
    visitRequired<VLVorrelDownloadNeighboursProvider>(visit);
    // The web service's ten seams are separate entries, so one left empty shows up as its own
    // record and not as a fault of the whole group.
    visitRequired<VLWebServiceAlertsProvider>(visit);
    visitRequired<VLWebServiceAnalyticsProvider>(visit);
    visitRequired<VLWebServiceApplicationProvider>(visit);
    visitRequired<VLWebServiceConnectionProvider>(visit);
    visitRequired<VLWebServiceDiscoveryProvider>(visit);
    visitRequired<VLWebServiceFeatureGatesProvider>(visit);
    visitRequired<VLWebServiceFiltersProvider>(visit);
    visitRequired<VLWebServiceLinkFactoryProvider>(visit);
    visitRequired<VLWebServiceNetManagerProvider>(visit);
    visitRequired<VLWebServiceRelayProvider>(visit);
}
