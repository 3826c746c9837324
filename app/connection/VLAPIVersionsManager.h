#pragma once

// The connected device's list of calls with their revisions, loaded after
// each new device, and the yes/no answers built on it: the feature gates and
// the sort rules. Without a list the gates fall back to the firmware revision
// and the device kind. Gates are plain in-memory searches, safe from any
// thread; the list is replaced only on the main thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/Value.h"

/// One entry of the device's call list.
class VLAPIItem : public pf::Object {
public:
    static std::shared_ptr<VLAPIItem> apiItem();
    static std::shared_ptr<VLAPIItem> itemWithDictionary(const pf::Value& dictionary);
    void setupWithDictionary(const pf::Value& dictionary);
    std::string description() const override;

    /// The call name without ".psp".
    std::optional<std::string> name;
    std::optional<std::string> compatibleRevision;
    std::optional<std::string> revisionAPI;
};

/// The calls a new list starts, in this order (owned by the connection
/// manager, the network manager and the notifications manager).
class VLAPIVersionsFollowUps {
public:
    virtual ~VLAPIVersionsFollowUps() = default;
    virtual void handleClientDeviceRegistration();
    virtual void getHostname();
    virtual void setDeviceTime() {}
    virtual void econoModeStatus() {}
    virtual void getTelemetry();
    virtual void performCloudCalls();
    virtual void setupTasks();
    virtual void setDebugStatus(long status) { (void)status; }
    virtual void getConnectedNetwork();
};
using VLAPIVersionsFollowUpsProvider = VLServiceProvider<VLAPIVersionsFollowUps>;

class VLAPIVersionsManager : public VLBaseWebServiceAPI, public VLWebServiceFeatureGates, public VLAdministrationGates {
public:
    using APIList = std::vector<std::shared_ptr<VLAPIItem>>;
    static constexpr long kAPIVersionsTag = 1004;
    static constexpr char kEndpoint[] = "getAPIVersions.psp";

    static std::shared_ptr<VLAPIVersionsManager> sharedInstance();
    /// Tests: forget the instance.
    static void resetSharedInstance();
    /// Makes the feature-gate seams the request classes read answer from this instance.
    void installServices();

    /// None: no list loaded, every gate on its fallback.
    std::shared_ptr<const APIList> availableAPIs() const;
    void setAvailableAPIs(std::shared_ptr<const APIList> list);
    /// Loads the list from the current device.
    void getAPIVersions();

    // Basic tests.
    bool isSupportedAPI(std::string_view call) const;
    bool isRevisionOfAPI(std::string_view call, std::string_view minimum) const;
    bool apiVersionGreaterOrEqualTo(const std::string& version, bool checkTalmet) const;
    /// Whether the revision satisfies the minimum: all-digit revisions compare as numbers, others as text.
    static bool revisionSatisfies(std::string_view revision, std::string_view minimum);

    // Feature gates.
    bool isUploadSupported() const;
    bool isCustomMusicPlaylistSupported() const;
    bool isCopyMoveOperationSupported() const;
    bool isDeleteAlbumsSupported() const;
    bool isRenameFileOrFolderSupported() const;
    bool isCustomPhotoPlaylistSupported() const;
    bool isHDDStatisticsSupported() const;
    bool isScannerStatusSupported() const;
    bool isBaterryStatusSupported() const;
    bool isVideoGenresSupported() const;
    bool isGetVideoGenreSupported() const override;
    bool isVideoYearsSupported() const;
    bool isGetVideoYearSupported() const override;
    bool isRecentlyViewedItemsSupported() const;
    bool isAddToRecentlyViewedItemsSupported() const;
    bool isNetworkSecurityStatusSupported() const;
    bool isChangeNetworkSecuritySupported() const;
    bool isGetCategoryCountSupported() const;
    bool isSetDeviceTimeSupported() const;
    bool isGetDeviceTimeSupported() const;
    bool isGetQuillonPhotosSupported() const override;
    bool isGetQuillonVideosSupported() const override;
    bool isGetPhotoPlaylistSupported() const override;
    bool isGetPhotoAlbumsSupported() const override;
    bool isGetPhotoDatesSupported() const override;
    bool isGetTelemetrySupported() const;
    bool isSetTelemetrySupported() const;
    bool isMomentsSupported() const;
    bool isSetMiniDLNAStatusSupported() const;
    bool isGetMiniDLNAStatusSupported() const;
    bool isSetSambaStatusSupported() const;
    bool isGetSambaStatusSupported() const;
    bool isEconoModeStatusSupported() const;
    bool isSetConcurrentModeSupported() const;
    bool isVideoAlbumsSupported() const override;
    bool isRestoreToFactorySettingsSupported() const;
    bool isGetSSIDAvailable() const;
    bool isGetConnectedNetworkSupported() const;
    bool isNetworkDetailsSupported() const override;
    bool isGetPreferredNetworkSupported() const override;
    bool isSetPreferredNetworkSupported() const override;
    bool isGetNetworkSecureSupported() const override;
    bool isSetNetworkSecureSupported() const override;
    bool isGetNetworkInformationSupported() const override;
    bool isRegisterClientNameSupported() const override;
    bool isGetConnectedClientsSupported() const override;
    bool isGetDataRatesSupported() const override;
    bool isGetWiFiChannelSupported() const override;
    bool isGetHostnameAPIAvailable() const;
    bool isGetDropboxStatusSupported() const;
    bool isGetDropboxAuthUrlSupported() const;
    bool isDisableDropboxSupported() const;
    bool isGetDropboxFoldersSupported() const;
    bool isSetDropboxSyncFolderSupported() const;
    bool isGetDropboxSyncFoldersSupported() const;
    bool isDropboxStartSyncSupported() const;
    bool isCancelDropboxSyncSupported() const;
    bool isGetDropboxSyncStatusSupported() const;
    bool isAuthorizeCloudServiceSupported() const;
    bool isGetCloudStatusSupported() const;
    bool isGetCloudAuthUrlSupported() const;
    bool isDisableCloudSupported() const;
    bool isGetCloudFoldersSupported() const;
    bool isSetCloudSyncFolderSupported() const;
    bool isGetCloudsSyncStatusSupported() const;
    bool isCancelCloudSyncSupported() const;
    bool isGetCloudSyncStatusSupported() const;
    bool isGetCloudRootFoldersSupported() const;
    bool isGetCloudSyncFoldersSupported() const { return false; }
    bool isCloudStartSyncSupported() const { return false; }
    bool isGetDocumentsSupported() const override;
    bool isSongListingSupported() const override;
    bool isVideoAlbumsDetailsSupported() const;
    bool isDocumentAlbumsSupported() const override;
    bool isDocumentAlbumsDetailsSupported() const override;
    bool isCreateFolderSupported() const;
    bool isFirmwareLoggingGetDebugStatusSupported() const override;
    bool isFirmwareLoggingSetDebugStatusSupported() const override;
    bool isFirmwareLoggingGetLogsSupported() const override;
    bool isRebuildDatabaseSupported() const;
    bool isGetRebuildDatabaseHistorySupported() const;
    bool isGetRebuildDatabaseEstimateSupported() const;
    bool isAdvancedSearchSupported() const;
    bool isHomeVideosSupported() const override;
    bool isMetadataFilteringSupported() const override;
    bool isFileControlOperationSupported() const override;
    bool isMusicGroupsSupported() const override;
    bool isNameArgumentSupportedForPhotoDayTakenAPIForTalmet() const override;
    bool isAggregateGroupsSupported() const { return true; }

    // Sort rules (order mode 1 ascending, 2 descending; criteria 1 to 7).
    bool isGroupSortingSupported(long orderMode) const;
    bool isGroupDetailSortingSupported(long orderMode, long criterion) const;
    bool isNonGroupSortingSupported(long orderMode, long criterion) const;
    bool isMusicGroupSortingSupported(long orderMode) const;
    bool isVideoSortingSupported(long orderMode, long criterion) const override;
    bool isMusicSongsSortingSupported(long orderMode, long criterion) const override;
    bool isPhotoSortingSupported(long orderMode, long criterion) const override;
    bool isDocumentsSortingSupported(long orderMode, long criterion) const override;
    bool isFoldersSortingSupported(long orderMode, long criterion) const override;
    bool isMusicPlaylistsSortingSupported(long orderMode) const override;
    bool isMusicPlaylistDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isMusicArtistsSortingSupported(long orderMode) const override;
    bool isMusicArtistDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isMusicAlbumsSortingSupported(long orderMode) const override;
    bool isMusicAlbumDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isMusicGenreSortingSupported(long orderMode) const override;
    bool isMusicGenreDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isPhotoPlaylistsSortingSupported(long orderMode) const override;
    bool isPhotoAlbumsSortingSupported(long orderMode) const override;
    bool isPhotoDayTakenSortingSupported(long orderMode) const override;
    bool isVideoGenresSortingSupported(long orderMode) const override;
    bool isVideoYearsSortingSupported(long orderMode) const override;
    bool isVideoAlbumsSortingSupported(long orderMode) const override;
    bool isVideoGenreHomeVideosDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isDocumentAlbumsDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isVideoYearDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isVideoGenreDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isVideoAlbumsDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isPhotoPlaylistDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isPhotoAlbumDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isPhotoDayTakenDetailsSortingSupported(long orderMode, long criterion) const override;
    bool isDocumentAlbumsSortingSupported(long orderMode) const;
    bool isAllSortingAvailableForContentType(unsigned long contentType) const;
    bool isAllOrderingSupportedForContentType(unsigned long contentType) const;

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLAPIVersionsManager() = default;

private:
    enum class Fallback { qiullon, marrowinds, marrowind, videoAlbums, restoreFactory, notNAS, listOnly };
    /// With a list: every call listed; without: the fallback.
    bool listed(std::initializer_list<std::string_view> calls, Fallback fallback) const;
    bool fallback(Fallback rule) const;
    /// V(version, flag) of the sort rules.
    bool firmwareAtLeast(const char* version, bool talmet) const { return apiVersionGreaterOrEqualTo(version, talmet); }
    /// Talmet firmware at or above its first sortable revision.
    bool talmetSort() const;

    mutable std::mutex listMutex_;
    std::shared_ptr<const APIList> availableAPIs_;
};
