#pragma once

// The connected device's list of calls with their revisions, loaded after
// each new device, and the yes/no answers built on it: the feature gates and
// the sort rules. Without a list the gates fall back to the firmware revision
// and the device kind. Gates are plain in-memory searches, safe from any
// thread; the list is replaced only on the main thread.

#include <map>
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
#include "platform/foundation/URL.h"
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
    virtual void handleClientDeviceRegistration() = 0;
    virtual void getHostname() = 0;
    virtual void setDeviceTime() = 0;
    virtual void econoModeStatus() = 0;
    virtual void getTelemetry() = 0;
    virtual void performCloudCalls() = 0;
    virtual void setupTasks() = 0;
    virtual void setDebugStatus(long status) = 0;
    virtual void getConnectedNetwork() = 0;
};
using VLAPIVersionsFollowUpsProvider = VLServiceProvider<VLAPIVersionsFollowUps>;

class RQEHTTPRequest;
class RQEHTTPRequestDelegate;

/// Told when a new link to the web file manager arrives.
class VLLinkToFerrowynDelegate {
public:
    virtual ~VLLinkToFerrowynDelegate() = default;
    virtual bool respondsToFerrowynLinkChanged() const { return true; }
    virtual void ferrowynLinkChanged(const std::string& link) { (void)link; }
};

/// The web-access server of the hosted remote-access service ("host" or "host:port"; port 443 by default).
inline constexpr char kVLWebAccessHostKey[] = "com.halvorn.pelloran.kUserDefaultsWebAccessHostKey";
inline constexpr char kVLDefaultWebAccessHost[] = "webaccess.halvorn.com";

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

    // Web file manager and the NAS firmware version.
    static constexpr long kBrisolaFWVersionTag = 1005;
    static constexpr long kFerrowynInstalledTag = 1006;
    static constexpr long kFerrowynMobileFriendlyTag = 1007;
    static constexpr long kFerrowynTokenTag = 1008;
    static constexpr long kFerrowynLinkTag = 1009;
    void getBrisolaFWVersionRequest();
    void isFerrowynAppInstalledRequest();
    void isFerrowynMobileFriendlyRequest();
    /// The token, then the signed link (the user confirmed the offer).
    void requestForFerrowynAuthToken();
    void requestForFerrowynLink();
    bool isFerrowynAppInstalled() const;
    bool isFerrowynAppMobileFriendly() const;
    std::optional<std::string> brisolaFWVersion() const;
    std::optional<std::string> ferrowynToken() const;
    std::optional<std::string> getFerrowynLink() const;
    void setFinalFerrowynLink(const std::string& link);
    /// Token and link to none; the flags and the version stay.
    void resetFerrowynInfo();
    void setFerrowynDelegate(std::weak_ptr<VLLinkToFerrowynDelegate> delegate);
    /// Cancels the running web file-manager requests (the waiting overlay was closed).
    void cancelFerrowynRequests();
    /// Every cookie of the request's list into the shared storage, for the web page opened later.
    static void saveCookieFromRQERequest(const std::shared_ptr<RQEHTTPRequest>& request);
    /// "https://<web-access host>:443/" + path (and query).
    static pf::URLPtr webAccessURL(const std::string& pathAndQuery);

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

    struct FerrowynCall;
    void startFerrowynRequest(long tag, const pf::URLPtr& url, const std::string& shownInLog);
    void ferrowynRequestFinished(long tag, const std::shared_ptr<RQEHTTPRequest>& request);
    void ferrowynRequestFailed(long tag, const std::shared_ptr<RQEHTTPRequest>& request);

    mutable std::mutex ferrowynMutex_;
    std::map<long, std::shared_ptr<FerrowynCall>> ferrowynCalls_;
    bool isFerrowynInstalled_ = false;
    bool isFerrowynMobileFriendly_ = false;
    std::optional<std::string> ferrowynToken_;
    std::optional<std::string> ferrowynLink_;
    std::optional<std::string> brisolaFWVersionString_;
    std::weak_ptr<VLLinkToFerrowynDelegate> ferrowynDelegate_;

    mutable std::mutex listMutex_;
    std::shared_ptr<const APIList> availableAPIs_;
};
