#pragma once

// The request facade: one live request object per operation family, the
// ping and wake-up ping of the keep-alive (whose delegate is the connection
// manager), the group cancels, and the state the transfer parts keep here.
// Main thread only, except creation, which is locked.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "app/content/VLContentConstants.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLClientModeAPI.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLFileOperationAPI.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLGetAlbumsAPI.h"
#include "app/webservice/VLGetArtistsAPI.h"
#include "app/webservice/VLGetDetailedAlbumAPI.h"
#include "app/webservice/VLGetDetailedArtistAPI.h"
#include "app/webservice/VLGetDetailedGenreAPI.h"
#include "app/webservice/VLGetDetailedPlaylistAPI.h"
#include "app/webservice/VLGetDocumentsAPI.h"
#include "app/webservice/VLGetFolderContentsAPI.h"
#include "app/webservice/VLGetGenresAPI.h"
#include "app/webservice/VLGetMusicAPI.h"
#include "app/webservice/VLGetMyPelloranContentsAPI.h"
#include "app/webservice/VLGetPartitionsAPI.h"
#include "app/webservice/VLGetPhotosAPI.h"
#include "app/webservice/VLGetHostnameAPI.h"
#include "app/webservice/VLGetPlaylistsAPI.h"
#include "app/webservice/VLGetSongsAPI.h"
#include "app/webservice/VLGetVideosAPI.h"
#include "app/webservice/VLRebuildDatabaseAPI.h"
#include "app/webservice/VLSearchAPI.h"
#include "app/webservice/VLServiceSettingsAPI.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/URLSession.h"

namespace pf {
class OperationQueue;
class Notification;
class AssetRepresentation;
class ManagedObjectContext;
}  // namespace pf
class RQEHTTPRequest;
class RQEHTTPRequestDelegate;
class VLPingAPI;
class VLWakeUpPingUtility;
class VLCloudRequest;
class VLNetworkItem;
class VLPelloranNetworkItem;
class VLBaseItem;
class VLDownloadRecord;
class VLAssetItem;
class VLNetManagerImageDownloadDelegate;

/// Posted after a view count, sent or failed: the recently viewed lists reload.
inline constexpr char kVLMarkAsRecentlyPlayedNotification[] =
    "com.halvorn.pelloran.kVLMarkAsRecentlyPlayedNotification";

/// The local download-and-play proxy, as the facade sees it.
class VLMovieProxy {
public:
    virtual ~VLMovieProxy() = default;
    /// A video streams through it.
    virtual bool isWorking() const = 0;
    virtual void prepareForBackgroundAndWaitUntilDone(bool wait) { (void)wait; }
    /// At launch: the worker thread and the player manager.
    virtual void initPlayerAndThread() {}
    /// The proxy's files left in the temporary folder go.
    virtual void deleteAllDownloadAndPlayFilesFromTempFolder() {}
    virtual void onApplicationWillResignActive() {}
    virtual void onApplicationDidBecomeActive() {}
    virtual void onApplicationWillTerminate() {}
    virtual void onMemoryWarning() {}
};

/// What the file-operation queue asks of the application delegate and the upload part.
class VLNetManagerNeighbours {
public:
    virtual ~VLNetManagerNeighbours() = default;
    /// The current screen reloads.
    virtual void refreshCurrentController() {}
    /// Every upload stops and its records go.
    virtual void cancelAllUploads() {}
};
using VLNetManagerNeighboursProvider = VLServiceProvider<VLNetManagerNeighbours>;

// A document download's record (the request's user info) and its result.
inline constexpr char kVLWSTarget[] = "Target";
inline constexpr char kVLWSAction[] = "Action";
inline constexpr char kVLDocumentDownloadUrlKey[] = "Url";
inline constexpr char kVLDocumentDownloadPathKey[] = "DownloadPath";

/// Whom a document download reports to: the action named in its record,
/// given the record plus kVLWSSuccess.
class VLDocumentDownloadTarget : public virtual pf::Object {
public:
    virtual void performDocumentAction(const std::string& action, const pf::Dictionary& result) = 0;
};

class VLNetManager : public pf::Object,
                     public std::enable_shared_from_this<VLNetManager>,
                     public virtual VLWebServiceDelegate,
                     public VLWebServiceNetManager,
                     public VLNetworkManagerState,
                     public VLGetVideosAPIDelegate,
                     public VLGetMusicAPIDelegate,
                     public VLGetSongsAPIDelegate,
                     public VLGetArtistsAPIDelegate,
                     public VLGetAlbumsAPIDelegate,
                     public VLGetDetailedAlbumAPIDelegate,
                     public VLGetDetailedArtistAPIDelegate,
                     public VLGetGenresAPIDelegate,
                     public VLGetDetailedGenreAPIDelegate,
                     public VLGetPlaylistsAPIDelegate,
                     public VLGetDetailedPlaylistAPIDelegate,
                     public VLGetPlaylistContentsAPIDelegate,
                     public VLGetPhotosAPIDelegate,
                     public VLGetDocumentsAPIDelegate,
                     public VLSearchAPIDelegate,
                     public VLGetMyPelloranContentsAPIDelegate,
                     public VLGetFolderContentsAPIDelegate,
                     public VLGetPartitionsAPIDelegate,
                     public VLFileOperationAPIDelegate,
                     public VLClientModeAPIDelegate,
                     public VLGetHostnameAPIDelegate,
                     public VLServiceSettingsAPIDelegate,
                     public VLRebuildDatabaseAPIDelegate,
                     public VLFileOperationRecords,
                     public pf::PhotoLibraryChangeObserver,
                     public pf::URLSessionDelegate {
public:
    using TitledItem = std::shared_ptr<VLWebServiceTitledItem>;
    using AlbumItem = std::shared_ptr<VLWebServiceSongCountItem>;
    using GroupItem = std::shared_ptr<VLWebServiceAlbumCountItem>;
    using PlaylistItem = std::shared_ptr<VLWebServicePlaylistItem>;
    using FolderItem = std::shared_ptr<VLWebServiceFolderItem>;

    /// The operation families, one live request object each.
    enum class Family {
        ping,
        wakeUpPing,
        search,
        pelloranContents,
        getVideos,
        getMusic,
        getSongs,
        getArtists,
        getDetailedArtist,
        getAlbums,
        getDetailedAlbum,
        getGenres,
        getDetailedGenre,
        getPlaylists,
        getDetailedPlaylist,
        getPlaylistContents,
        getPhotos,
        getDocuments,
        getFolderContents,
        getPartitions,
        fileOperation,
        clientMode,
        clientModeScanner,
        clientModeIsAP,
        bounceWirelessClient,
        getHostname,
        miniDLNAStatus,
        getMiniDLNAStatus,
        sambaStatus,
        getSambaStatus,
        econoModeStatus,
        setConcurrentMode,
        cloudStatus,
        cloudAuth,
        cloudDisable,
        cloudGetSyncFolders,
        cloudSetSyncFolder,
        cloudSyncStartStop,
        cloudSyncStatus,
        cloudGetRootFolders,
        advancedScreen,
        databaseRebuild,
        getFirmwareLog,
    };
    static constexpr int kFamilyCount = static_cast<int>(Family::getFirmwareLog) + 1;

    /// The one instance; `sharedInstance` called while it is being set up returns it.
    static std::shared_ptr<VLNetManager> sharedInstance();
    /// Tests: forget the instance so the next call makes a new one.
    static void resetSharedInstance();
    /// Runs during set-up, after the instance is stored (tests: re-entrant creation).
    static void setCreationHook(std::function<void()> hook);

    // The families' slots.
    std::shared_ptr<VLBaseWebServiceAPI> api(Family family) const;
    void setAPI(Family family, std::shared_ptr<VLBaseWebServiceAPI> api);
    std::shared_ptr<VLPingAPI> pingAPI() const;
    std::shared_ptr<VLWakeUpPingUtility> wakeUpPingUtility() const;
    /// Detaches (delegate none) and drops the family's object.
    void detachAndDrop(Family family);

    // Cancels.
    /// The plain cancel of a family: delegate none, cancel, slot emptied.
    void cancelFamily(Family family);
    void cancelGetVideos() { cancelFamily(Family::getVideos); }
    void cancelGetPhotos() { cancelFamily(Family::getPhotos); }
    void cancelDocuments() { cancelFamily(Family::getDocuments); }
    void cancelGetFolderContents() { cancelFamily(Family::getFolderContents); }
    void cancelGetDetailedGenre() { cancelFamily(Family::getDetailedGenre); }
    void cancelGetDetailedPlaylists() { cancelFamily(Family::getDetailedPlaylist); }
    void cancelVideoRequestForContentType(unsigned long long contentType);
    void cancelPhotoRequestForContentType(unsigned long long contentType);
    void cancelDocumentForContentType(unsigned long long contentType);
    void cancelFolderContentsForFolder(const std::optional<std::string>& folder);
    void cancelAllButPing();
    /// The families `cancelAllButPing` cancels.
    static bool isCancelledByCancelAllButPing(Family family);
    void stopNetworkActivity();
    void cancelCacheOperations();
    void cancelPing();
    void cancelWakeUpPing();

    // Keep-alive.
    void ping() { pingAsync(true); }
    void pingAsync(bool async);
    void wakeUpPing() { wakeUpPingAsync(true); }
    void wakeUpPingAsync(bool async);
    /// Schedules "ping" or "wakeUpPing" on this manager after a delay.
    void performAfterDelay(const std::string& selector, double delay);
    /// How many delayed calls of the selector are still to come.
    std::size_t pendingDelayedCalls(const std::string& selector) const;

    // Other operations.
    /// The download-and-play proxy; made by `factory` when asked to create one.
    std::shared_ptr<VLMovieProxy> getProxyManagerOrCreate(bool create);
    std::shared_ptr<VLMovieProxy> movieProxyManager() const { return movieProxyManager_; }
    static void setProxyManagerFactory(std::function<std::shared_ptr<VLMovieProxy>()> factory);
    /// Device stage 0..3 gives 1..4; anything else 0.
    static long getProcessingStatus(long status);
    /// The running object of the albums, artists, documents, songs and videos
    /// families when there is one (else a new one stored there); a new one for
    /// other request classes; none for a class that is no request class.
    template <class T>
    std::shared_ptr<VLBaseWebServiceAPI> instantiateIfNeededAPIForClass() {
        if constexpr (!std::is_base_of_v<VLBaseWebServiceAPI, T>) {
            return nullptr;
        } else {
            std::shared_ptr<VLBaseWebServiceAPI> made = T::create();
            return keepIfNeeded(made, familyOfKeptClass<T>());
        }
    }

    // State the transfer parts keep here.
    std::string lastOperation() const override { return lastOperation_; }
    void setLastOperation(const std::string& operation) override { lastOperation_ = operation; }
    long numberOfRetries() const override { return numberOfRetries_; }
    void setNumberOfRetries(long count) override { numberOfRetries_ = count; }
    void cancelAllAutoUploads() override;

    // Device settings: Wi-Fi client mode (results are the request objects'
    // notifications), bounce, host name, NAS services and power modes.
    void getMaxClientLimit();
    void setMaxClientLimit(long limit);
    void getWIFINetworks(const std::shared_ptr<VLNetworkItem>& network);
    void getConnectedNetwork() override;
    void getPasswordForNetwork(const std::string& ssid);
    void swithNetworkToAccessPointMode(const std::shared_ptr<VLPelloranNetworkItem>& device);
    void swithNetworkToAccessPointMode(const std::optional<std::string>& deviceAddress) override;
    void joinWIFINetwork(const std::shared_ptr<VLNetworkItem>& network);
    void getNetworkSecurityStatus();
    void changeNetworkSecurity(bool on);
    void checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(bool getNetworkName) override;
    void isNetworkAccessPoint() override { checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(false); }
    void forgetNetwork(const std::string& ssid);
    void getNetworkDetails(const std::shared_ptr<VLNetworkItem>& network);
    void setNetworkDetails(const std::shared_ptr<VLNetworkItem>& network);
    void getNetworkPreferred(const std::shared_ptr<VLNetworkItem>& network);
    void setNetworkPreferred(const std::shared_ptr<VLNetworkItem>& network);
    void getSecure(const VLWebServiceNetwork& network);
    void getSecure(const std::shared_ptr<VLNetworkItem>& network);
    void setSecure(const std::shared_ptr<VLNetworkItem>& network);
    void clientModeAPIFinished() override;
    void clientModeAPIFailed() override;
    void clientModeScannerAPIFinished() override;
    void clientModeScannerAPIFailed() override;
    void clientModeIsAPAPIFinished() override;
    void clientModeIsAPAPIFailed() override;
    void bounceWirelessClient() { bounceWirelessClientAsync(true); }
    void bounceWirelessClientAsync(bool async);
    void getHostname();
    void cancelGetHostnameAPIRequest() { cancelFamily(Family::getHostname); }
    void getHostnameAPIFailed() override;
    void setMiniDLNAStatus(bool on);
    void getMiniDLNAStatus();
    void setSambaStatus(bool on);
    void getSambaStatus();
    void econoModeStatus();
    void setEconoModeStatus(bool on);
    void setConcurrentModeWithStatus(bool on);
    void getMiniDLNAStatusAPIFinished(const VLEcoModeOperationStatusItem& item) override;
    void getMiniDLNAStatusAPIFailedWithError(const pf::ErrorPtr& error) override;
    void setMiniDLNAStatusAPIFinished() override;
    void setMiniDLNAStatusAPIFailedWithError(const pf::ErrorPtr& error) override;
    void getSambaStatusAPIFinished(const VLEcoModeOperationStatusItem& item) override;
    void getSambaStatusAPIFailedWithError(const pf::ErrorPtr& error) override;
    void setSambaStatusAPIFinished() override;
    void setSambaStatusAPIFailedWithError(const pf::ErrorPtr& error) override;
    void econoModeStatusAPIFinished(const VLAllEcoModeOperationStatusItem& item) override;
    void econoModeStatusAPIFailedWithError(const pf::ErrorPtr& error) override;
    void setEconoModeStatusAPIFinished() override;
    void setEconoModeStatusAPIFailedWithError(const pf::ErrorPtr& error) override;
    void setConcurrentModeStatusAPIFinished() override;
    void setConcurrentStatusAPIFailedWithError(const pf::ErrorPtr& error) override;
    /// The view count of an item (a `VLBaseItem` or an item dictionary); anything else is ignored.
    void incViewCountOfItem(const pf::Value& item);
    void setTemporaryDownloadedItemURLForItem(const pf::Value& item);
    void setTemporaryDownloadedItemURLSForItems(const pf::Array& items);
    bool isInPartitionScreen() const { return pathForCurrentFolderOnZRV.size() > 3; }
    /// The URL of the item being prepared for sharing; none while no share runs.
    const std::optional<std::string>& currentURLForSharing() const { return currentURLForSharing_; }
    /// None (or an empty URL) clears it.
    void setCurrentURLForSharing(std::optional<std::string> url) {
        currentURLForSharing_ = url && !url->empty() ? std::move(url) : std::nullopt;
    }
    /// The content type being prepared for sharing.
    unsigned long currentContentForSharing() const { return currentContentForSharing_; }
    void setCurrentContentForSharing(unsigned long contentType) { currentContentForSharing_ = contentType; }

    // Cloud sync: every result becomes the operation's notification.
    void getCloudStatus();
    void getCloudAuthUrlForCloudType(long cloudType);
    void getCloudAuthorizedWithURL(const std::string& url, long cloudType);
    void setGoogleDriveAccessToken(const std::string& accessToken, const std::string& refreshToken,
                                   const pf::Value& expiryDate);
    void disableCloudType(long cloudType, bool deleteFiles);
    void getCloudFoldersForParentFolder(const pf::Value& parentFolder, long cloudType);
    void getCloudFoldersForCloudType(long cloudType) { getCloudFoldersForParentFolder(pf::Value(), cloudType); }
    void getCloudSyncFoldersForCloudType(long cloudType);
    void setCloudSyncFolders(const pf::Array& folders, long cloudType);
    void startSyncForCloudType(long cloudType);
    void stopSyncForCloudType(long cloudType);
    void getSyncStatus();
    void getCloudRootFolders();
    /// Drops the running folder request (a folder or a sync-folder listing) without a result.
    void cancelCloudGetSyncFoldersAPIRequest();
    /// The live cloud request of a cloud family (tests).
    std::shared_ptr<VLCloudRequest> cloudRequest(Family family) const;

    // Advanced status, database rebuild, firmware logs.
    void registerClientNameForAdvancedStatus();
    void getAdvancedStatusNetworkInformation();
    void getAdvancedStatusConnectedClients();
    void getWiFiChannelInformation();
    void getDataRatesInformation();
    /// Runs `getDataRatesInformation` after the delay, replacing a scheduled one.
    void scheduleDataRatesInformation(double delay);
    void createAdvanceStatusScreenObjectIfNotExisting();
    void advancedScreenStatusAPIFailedWithError(const pf::ErrorPtr& error);
    void cancelDataRatesPooling();
    void cancelAdvancedStatusScreenCall() { cancelFamily(Family::advancedScreen); }
    void getDatabaseRebuildTimeEstimates();
    void getDatabaseRebuildHistory();
    void startDatabaseRebuild();
    void databaseRebuildRequestFinished();
    void databaseRebuildRequestFailedWithError(const pf::ErrorPtr& error) override;
    void getDebugStatus();
    void setDebugStatus(long level);
    void getLogs();
    void getLogsForArchiveID(const std::string& archiveID);
    void createFirmwareLoggingObjectIfNotExisting();
    void getFirmwareLogsAPIFailedWithError(const pf::ErrorPtr& error);
    void cancelGetFirmwareLogsAPIRequest() { cancelFamily(Family::getFirmwareLog); }

    bool shouldRestoreDownload = false;
    bool manualUploadFailedDueToNetworkUnreachable = false;
    bool autoUploadInBackgroundCanceledForWAN = false;
    bool autoUploadCanceledByLowDiskSpace = false;
    bool isUploading = false;
    /// Uploads succeeded: the photo screens reload when they show next.
    bool shouldRefreshViewsAfterSuccesfullUploads = false;
    long numberOfFailedUploads = 0;
    std::vector<std::string> pathForCurrentFolderOnZRV;
    std::shared_ptr<pf::OperationQueue> picturesQueue;
    std::shared_ptr<pf::OperationQueue> autouploadFileCreationOperationQueue;
    std::shared_ptr<pf::OperationQueue> itemQueue;
    std::shared_ptr<pf::OperationQueue> cacheFileOperationQueue;

    // Song downloads into the music cache, one at a time (app/transfers;
    // callable from the screens' floor only). The completion gets nil on
    // success, else an error of the download domain (300, 301, 302).
    using CacheDownloadCompletion = std::function<void(const pf::ErrorPtr& error)>;
    void cacheDownloadForUrl(const std::string& url, const std::string& downloadPath, unsigned long contentType,
                             CacheDownloadCompletion completion);
    /// The queued and running requests of the URL lose their completion and are cancelled.
    void cancelCacheDownloadForUrl(const std::string& url);
    /// Cancels every cache request, or creates the queue; one request at a time.
    void resetCacheQueue();
    /// Taken only by the download part off the main thread.
    std::mutex lock;

    // ---- Item downloads, their stored records, the image queue (app/transfers;
    // callable from the screens' floor only). Main thread unless a call says otherwise.
    using ItemPtr = std::shared_ptr<VLBaseItem>;
    using RecordPtr = std::shared_ptr<VLDownloadRecord>;
    void downloadItem(const ItemPtr& item);
    /// The path is not used: the download resumes from its own temporary file.
    void downloadItem(const ItemPtr& item, const std::optional<std::string>& resumePath);
    void downloadItem(const ItemPtr& item, bool lastElement);
    void downloadItemWithDictionaryRepresentation(const pf::Dictionary& item);
    void downloadItem(const ItemPtr& item, std::optional<pf::Dictionary> dictionary,
                      const std::optional<std::string>& resumePath, bool lastElement);
    /// The device's log archive, into local content, then the mail composer
    /// with it (through the transfers' hooks; nothing before they are installed).
    void downloadFileFromURL(const std::string& url) override;
    void downloadLogArchiveFromURL(const std::string& url);
    /// Cancels every item download (or makes the queue) and sets the widths: 4, or 1 over remote access.
    void resetItemQueue();
    void cancelAllDownloadsInSharedQueue();
    /// The bytes of the unfinished file of the temporary path; the size when there is none.
    unsigned long long calculateDownloadProgressForItemWithURL(const std::string& tempPath, unsigned long long size,
                                                               unsigned long contentType);
    void downloadRequestStarted(const std::shared_ptr<RQEHTTPRequest>& request);
    void downloadRequestDidFinish(const std::shared_ptr<RQEHTTPRequest>& request);
    /// Keeps the answer's validator and length in the download's record, for its resume.
    void downloadRequestReceivedHeaders(const std::shared_ptr<RQEHTTPRequest>& request);
    /// The steps after a download's file is in place at `destination`, for the request's user info.
    void finishDownloadBookkeeping(const pf::Dictionary& userInfo, const std::optional<std::string>& destination);
    void downloadRequestDidFail(const std::shared_ptr<RQEHTTPRequest>& request);
    void firmwareLogDownloadRequestDidFinish(const std::shared_ptr<RQEHTTPRequest>& request);
    void firmwareLogDownloadRequestDidFail(const std::shared_ptr<RQEHTTPRequest>& request);

    // Stored records (any thread: the main context on the main thread, else the threaded one).
    void addToDatabaseItem(const ItemPtr& item, bool isLastElement);
    /// An item or an item dictionary; anything else is ignored.
    void removeFromDatabaseItem(const pf::Value& item);
    void removeFromDatabaseIgnoreDeviceItem(const pf::Value& item);
    void removeAllDownloadsFromDBIgnoreDevice(bool ignoreDevice);
    std::vector<RecordPtr> fetchAllDatabaseDownloads();
    std::optional<std::vector<RecordPtr>> fetchAllWANVideDownloads();
    std::optional<std::vector<RecordPtr>> fetchAllLANAndNonVideoDownloads();
    std::vector<RecordPtr> fetchAllDatabaseDownloadsIgnoreDevice();
    RecordPtr getDownloadingItemWithURL(const std::string& url);
    bool isDownloadingItemWithURL(const std::string& url);
    bool isAnyDownloadingItem();
    RecordPtr getDownloadingItemFromAllDevicesForTemporaryItemWithURL(const std::string& tempPath);
    std::optional<std::string> firstItemToResumeURLString();
    /// Starts the next batch of stored downloads: 5 at most, the next 5 s later.
    void restoreDownload();
    void lockIfNeeded();
    void unlockIfNeeded();
    bool waitingForScheduledDownloadBatch = false;
    bool downloadBatchRestoreInProgress = false;

    // Hosted-service video records (status 0 to download, 1 paused, 2 postponed).
    RecordPtr getVorrelVideoDownloadingItemWithURL(const std::string& url);
    RecordPtr getDownloadingItemForTemporaryItemWithURL(const std::string& tempPath);
    bool isVorrelVideoDownloadingItemWithURL(const std::string& url);
    bool isAnyVorrelVideoDownloadingItem();
    void setStateForItemWithURL(long state, const std::string& url);
    void setStateForTemporaryItemWithURL(long state, const std::string& tempPath);
    /// Every record of the agent whose status is not 1.
    void setStateForAllDownloads(long state);
    void removeAllItemsForCurrentTalmetDevice();
    RecordPtr checkIfItemIsBeingDownloaded(const ItemPtr& item, bool itemIsNeededInLocalContent);
    bool isItemInDownloadQueue(const std::string& url);
    bool isAnyItemInDownloadQueue();

    // Cancel, pause and progress. Items are `VLBaseItem`s or activity rows.
    void cancelItem(const pf::ObjectPtr& item, bool suspend, bool refreshController = true);
    void cancelAllItemsAndSuspend(bool suspend);
    void updateProgressDelegateWithItems(const std::vector<pf::ObjectPtr>& items);
    /// The same for a listing's entries (its objects), which it walks only while a download runs.
    void updateProgressDelegateWithEntries(const pf::Array& entries);
    void updateProgressDelegateWithItem(const pf::ObjectPtr& item);
    void removeDownloadProgressDelegateItem(const pf::ObjectPtr& item);
    void removeDownloadProgressDelegatesForItems(const std::vector<pf::ObjectPtr>& items);
    void removeDownloadProgressDelegateForUrl(const std::string& url);
    /// The running and stored downloads: activity rows (convert) or item dictionaries.
    pf::Array retrieveDownloadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates);
    long retrieveNumberOfDownloadRequests();
    std::optional<unsigned long long> sizeOfDownloadedTempFileForItemURL(const std::string& path);
    /// State 0 none, 1 waiting, 2 paused or postponed, 3 downloading, 4 downloaded; answered on the main queue.
    using DownloadingStateCompletion = std::function<void(long state, double progress)>;
    void retrieveDownloadingState(const ItemPtr& item, bool localContent, DownloadingStateCompletion completion);

    // Image downloads on the pictures queue (tags 1050 for the photo library, 1051 others).
    void downloadImageItem(const ItemPtr& item, const std::string& downloadPath, bool isDownloadingForCameraRoll);
    void downloadImageItem(const ItemPtr& item, const std::string& downloadPath, long priority,
                           bool isDownloadingForCameraRoll);
    void switchToDownloadingImageItem(const ItemPtr& item);
    void increasePriorityOfImageItem(const ItemPtr& item);
    void downloadImagesWithInfos(const pf::Array& infos);
    void cancelImageItem(const ItemPtr& item, bool suspend);
    void cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(bool suspend);
    void cancelAllImageItemsAndSuspend(bool suspend);
    std::vector<ItemPtr> imageItemsInQueue() const;
    void updateImageProgressDelegateWithItem(const ItemPtr& item);
    void pictureItemDownloadFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void pictureItemDownloadFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    /// Hears every outcome of a queued image (the cache manager).
    std::weak_ptr<VLNetManagerImageDownloadDelegate> imageDwnloadDelegate;
    /// The receiver of the transfer requests' messages (made on first use).
    std::shared_ptr<RQEHTTPRequestDelegate> transferRequestDelegate();

    // ---- Manual uploads and their stored records (app/transfers; callable
    // from the screens' floor only). Main thread unless a call says otherwise.
    using UploadRecordPtr = std::shared_ptr<VLAssetItem>;
    /// Files, the files of local folders and the assets of photo albums, each through its existence check.
    void uploadItems(const std::vector<ItemPtr>& items);
    /// The assets of the albums (library folder items) of those names, each through its existence check.
    void uploadAllItemsFromGroups(const std::vector<ItemPtr>& albums);
    /// Every asset of the photo-library collection, each stored as an item and through its existence check.
    void uploadAllPHItemsFromGroup(const pf::AssetCollectionPtr& collection);
    /// A new photo or video item of the asset in the context (its queue only: the threaded one's).
    ItemPtr mediaItemFromAsset(const pf::AssetPtr& asset, const pf::AssetCollectionPtr& collection,
                               const std::shared_ptr<pf::ManagedObjectContext>& context);
    void checkHeadersForItem(const ItemPtr& item);
    void checkHeadersForItemFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void checkHeadersForItemFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void uploadItem(const ItemPtr& item);
    void uploadSandboxedItem(const ItemPtr& item, bool moreComming);
    void uploadAssetRepresentation(const std::shared_ptr<pf::AssetRepresentation>& representation,
                                   const std::optional<std::string>& destFolderName, long itemContentType,
                                   bool moreComming);
    /// The device folder uploads of the folder go to, ending in "/"; none when
    /// the folder's name ("." or "..") would leave the phone's folder.
    std::optional<std::string> uploadDestinationPathForFolder(const std::optional<std::string>& folder);
    /// The URL that answers after the redirects (10 at most, no loop); none
    /// when no answer came. Blocks: never on the main thread.
    pf::URLPtr lastRedirectionForURL(const pf::URLPtr& url);
    void uploadRequestStarted(const std::shared_ptr<RQEHTTPRequest>& request);
    /// `request:didSendBytes:` of the upload requests.
    void uploadRequestDidSendBytes(const std::shared_ptr<RQEHTTPRequest>& request, long long bytes);
    void uploadRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void uploadRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    /// The receiver of the upload requests' messages (made on first use).
    std::shared_ptr<RQEHTTPRequestDelegate> uploadRequestDelegate();

    // Upload records (any thread: the main context on the main thread, else the threaded one).
    void addToDatabaseItemWithURL(const std::string& key, bool assetLibrary, bool saveToDisk,
                                  const std::optional<std::string>& folder, bool autoUploaded);
    void removeFromDatabaseItemWithURL(const pf::URLPtr& url);
    void removeFromDatabaseIgnoreDeviceItemWithURL(const pf::URLPtr& url);
    void removeAllItemsFromDatabase();
    /// None after a failed fetch (logged).
    std::optional<std::vector<UploadRecordPtr>> fetchAllDatabaseEntries();
    std::vector<UploadRecordPtr> fetchAllDatabaseAutoUploadEntries();
    bool isAssetUrlInDatabase(const std::string& key);
    bool isItemAutoUploaded(const ItemPtr& item);
    /// Sends the stored uploads of the current device again, each through its existence check.
    void restartUpload();
    void partitionFetched(const pf::Notification& notification);
    /// The upload part's reactions to the connection manager's "serviceOK" and "UID".
    void uploadConnectionChanged(const std::string& keyPath, const pf::Value& oldValue, const pf::Value& newValue);
    void cancelAllUploads();
    void cancelUploadForItems(const std::vector<ItemPtr>& items);
    /// The running uploads: activity rows (convert) or their activity dictionaries.
    pf::Array retrieveUploadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates);
    long retrieveNumberOfUploadRequests();
    bool isUploadQueueEmpty();
    void removeUploadProgressDelegatesForItems(const std::vector<pf::ObjectPtr>& items);
    void removeUploadProgressDelegateItem(const pf::ObjectPtr& item);

    /// Makes the network-manager seams the request classes read answer from this instance.
    void installServices();

    // The phone's camera roll, and the background session of the automatic uploads.
    void initialiseAndPopulatePHAssetsFromCameraRoll();
    void photoLibraryDidChange(const pf::PhotoLibraryChange& change) override;
    /// Stored items are about to be deleted: running downloads drop their references to them.
    void contextWillSave(const pf::Notification& notification);
    /// Made on first use; none while a previous session's upload may still run on 8.3 or later.
    std::shared_ptr<pf::URLSession> backgroundNSURLSession();
    pf::AssetCollectionPtr assetCollection;
    pf::AssetFetchResultPtr assetsFetchResults;
    std::optional<std::string> currentAssetCollectionName;
    std::vector<std::string> cameraRollLocalIdentifiersToDelete;
    pf::URLSessionConfiguration configuration;

    // ---- Automatic upload of the camera roll (app/transfers): walks with
    // existence checks, body files sent by the background session, and that
    // session's events (on its delegate queue).
    bool isAutoUploadSupported();
    void autoUploadAllAssetsFromCameraRoll();
    void autoUploadAllAssetsAfterLastUploadedTimestamp();
    void autoUploadAssetsFromDataSource(const pf::AssetFetchResultPtr& assets, std::size_t startingIndex);
    /// Reads the asset's data and checks it; the completion (may be empty) runs on the main queue when it is done with.
    void verifyAndUploadIfNeededAsset(const pf::AssetPtr& asset, std::function<void()> completion);
    /// The existence check of the asset's destination and the hand-over to its body file; a video's
    /// data is none at 100 MiB or more (its size alone is given).
    void performPHAssetUpload(const pf::AssetPtr& asset, const pf::URLPtr& localPath,
                              const std::optional<pf::Data>& imageData, long long size,
                              std::function<void()> completion);
    void suspendAllAutoUploadTasks();
    void resumeAllAutoUploadTasks();
    /// Checks under way, body files being written and background tasks.
    long totalNumberOfAutouploads();
    long getNumberOfItemsLeftToAutoUploadIncreased();
    void resetLowDiskSpaceNotifFlag() {}
    void createMultipartFileWithData(const std::optional<pf::Data>& data, const pf::URLPtr& targetFilePath,
                                     const pf::Dictionary& localAssetDictionary, std::function<void()> completion);
    static bool isAssetDictionaryValid(const pf::Dictionary& dictionary);
    void checkIfFileCreationForAutoUploadMustBeStarted();
    /// A firmware image to the device's "upload.psp": YES on a 200. Nothing is called when the file cannot be read.
    static void uploadItemFromLocalFilePath(const std::string& localFilePath, const pf::URLPtr& destination,
                                            std::function<void(bool)> completion);
    // The background session's events reach the automatic upload (VLAutoUploadEvents) when it is installed.
    void didSendBodyData(pf::URLSession& session, pf::URLSessionTask& task, std::int64_t sent, std::int64_t totalSent,
                         std::int64_t expectedToSend) override;
    void didReceiveData(pf::URLSession& session, pf::URLSessionTask& task, const pf::Data& data) override;
    void didCompleteWithError(pf::URLSession& session, pf::URLSessionTask& task, const pf::ErrorPtr& error) override;
    void didFinishEventsForBackgroundURLSession(pf::URLSession& session) override;
    /// What those events do.
    void autoUploadTaskSentBodyData(pf::URLSessionTask& task, std::int64_t sent);
    void autoUploadTaskReceivedData(pf::URLSessionTask& task, const pf::Data& data);
    void autoUploadTaskCompleted(pf::URLSessionTask& task, const pf::ErrorPtr& error);
    void autoUploadSessionFinishedEvents(pf::URLSession& session);
    void autoUploadPhotoLibraryDidChange(const pf::PhotoLibraryChange& change);
    void cancelAllAutoUploadsNow();
    void buildUploadSuccessActivityFromDictionary(const pf::Dictionary& description);
    void buildUploadFailedActivityFromDictionary(const pf::Dictionary& description, const pf::ErrorPtr& error,
                                                 bool taskCancelled);
    bool isCameraRollDeletionAllowedByUser();
    void deleteTheAssetsFromCameraRollStoredInTheDeleteArray();
    void deleteAssetsFromCameraRoll(const std::vector<std::string>& localIdentifiers);

    // Content listings: each result arrives as a notification whose user info
    // echoes the caller's under kVLFetchContentUserInfoKey.
    void fetchVideosInRange(pf::Range range, const std::string& startWithLetter, long long ordered,
                            long long byCriteria, const pf::Value& userInfo);
    void getVideoYearsInRange(pf::Range range, long long ordered, const pf::Value& userInfo);
    void getDetailsForVideoYear(const TitledItem& year, pf::Range range, long long ordered, long long byCriteria,
                                const pf::Value& userInfo);
    void getVideoGenresInRange(pf::Range range, long long ordered, const pf::Value& userInfo);
    void getDetailsForVideoGenre(const TitledItem& genre, pf::Range range, long long ordered, long long byCriteria,
                                 const pf::Value& userInfo);
    void initializeDetailsForHomeVideoGenre(pf::Range range, long long ordered, long long byCriteria,
                                            const pf::Value& userInfo);
    void getVideoAlbumsInRange(pf::Range range, long long ordered, const std::string& startWith,
                               const std::string& searchKey, const pf::Value& userInfo);
    void getDetailsForVideoAlbum(const TitledItem& album, pf::Range range, long long ordered, long long byCriteria,
                                 const pf::Value& userInfo);
    void fetchMusicInRange(pf::Range range, long long ordered, long long byCriteria, const pf::Value& userInfo);
    void fetchMusicWithSortInRange(pf::Range range, const std::string& searchKey, const std::string& startWithLetter,
                                   long long ordered, long long orderCriteria, const pf::Value& userInfo);
    void fetchArtistsInRange(pf::Range range, const std::string& searchKey, const std::string& startWithLetter,
                             long long ordered, const pf::Value& userInfo);
    void fetchAlbumsInRange(pf::Range range, const std::string& startWithLetter, const std::string& searchkey,
                            long long ordered, const pf::Value& userInfo);
    void fetchDetailsOfAlbum(const AlbumItem& album, pf::Range range, long long ordered, long long orderCriteria,
                             const pf::Value& userInfo);
    void fetchDetailsOfArtist(const GroupItem& artist, pf::Range range, long long ordered, long long orderCriteria,
                              const pf::Value& userInfo);
    void fetchGenreInRange(pf::Range range, const std::string& searchKey, long long ordered, const pf::Value& userInfo);
    void fetchDetailsOfGenre(const GroupItem& genre, pf::Range range, long long ordered, long long orderCriteria,
                             const pf::Value& userInfo);
    void fetchPlaylistsInRange(pf::Range range, const std::string& searchKey, long long ordered,
                               const pf::Value& userInfo);
    void fetchCustomPlaylistsInRange(pf::Range range, long long ordered);
    void fetchPlaylistsDetailsOfItem(const PlaylistItem& playlist, pf::Range range, const pf::Value& userInfo);
    void fetchPlaylistsDetailsOfItem(const PlaylistItem& playlist, pf::Range range, long long ordered,
                                     long long orderCriteria, const pf::Value& userInfo);
    void fetchSongsOfPlaylist(const PlaylistItem& playlist, pf::Range range, long long ordered, long long orderCriteria,
                              const pf::Value& userInfo);
    void fetchPicturesInRange(pf::Range range, long long ordered, long long byCriteria, const pf::Value& userInfo);
    void fetchPhotoAlbumsInRange(pf::Range range, long long ordered, const pf::Value& userInfo);
    void fetchPhotoAlbumDetailsForAlbum(const TitledItem& album, pf::Range range, long long ordered,
                                        long long byCriteria, const pf::Value& userInfo);
    void getPhotoDatesInRange(pf::Range range, long long ordered, const pf::Value& userInfo);
    void getDetailsForPhotoDate(const TitledItem& date, pf::Range range, long long ordered, long long byCriteria,
                                const pf::Value& userInfo);
    void fetchPhotoPlaylistsInRange(pf::Range range, long long ordered, const pf::Value& userInfo);
    void fetchPhotoPlaylistsPhotosForUrl(const std::string& url, pf::Range range, const pf::Value& userInfo);
    void fetchPhotoPlaylistsPhotosDetailsCustomForUrl(const std::string& url, pf::Range range,
                                                      const pf::Value& userInfo);
    void fetchPhotoPlaylistsPhotosDetailsForUrl(const std::string& url, pf::Range range, long long ordered,
                                                long long byCriteria, const pf::Value& userInfo);
    void fetchDocumentsInRange(pf::Range range, const std::string& startWithLetter, long long ordered,
                               long long byCriteria, const pf::Value& userInfo);
    void getDocumentAlbumsInRange(pf::Range range, const std::string& startWith, const std::string& searchKey,
                                  long long ordered, const pf::Value& userInfo);
    void getDetailsForDocumentAlbum(const TitledItem& album, pf::Range range, long long ordered, long long byCriteria,
                                    const pf::Value& userInfo);

    // Search, home summary, folders and partitions.
    void searchFor(const std::string& text, unsigned long long type, const std::optional<std::string>& folder,
                   pf::Range range, long long ordered, long long byCriteria, const pf::Value& userInfo);
    void fetchMainSummaryOrdered(long long ordered, long long byCriteria, const pf::Value& userInfo);
    void getRecentlyViewedItemsForContentType(unsigned long long type, const pf::Value& userInfo);
    void fetchContentsOfFolderItem(const FolderItem& folder, const std::optional<std::string>& searchKeyword,
                                   pf::Range range, long long ordered, long long byCriteria, long type,
                                   bool withFolderOnly, const pf::Value& userInfo);
    void fetchDirectoryList(const FolderItem& folder, bool withFolderOnly, const pf::Value& userInfo) override;
    void fetchDirectoryList(const FolderItem& folder, const pf::Value& userInfo) {
        fetchDirectoryList(folder, false, userInfo);
    }
    void fetchPartitionsForUserInfo(const pf::Value& userInfo);
    void cancelSearchAPI() { cancelFamily(Family::search); }
    void cancelGetPelloranContentsAPI() { cancelFamily(Family::pelloranContents); }
    void cancelGetMusic() { cancelFamily(Family::getMusic); }
    void cancelGetSongs() { cancelFamily(Family::getSongs); }
    void cancelGetArtist() { cancelFamily(Family::getArtists); }
    void cancelGetAlbums() { cancelFamily(Family::getAlbums); }
    void cancelGetDetailedAlbum() { cancelFamily(Family::getDetailedAlbum); }
    void cancelGetDetailedArtist() { cancelFamily(Family::getDetailedArtist); }
    void cancelGetGenre() { cancelFamily(Family::getGenres); }
    void cancelGetPlaylists() { cancelFamily(Family::getPlaylists); }
    void cancelGetPlaylistContents() { cancelFamily(Family::getPlaylistContents); }

    // Playlist and photo-playlist editing; outcomes are the request objects' notifications.
    void createCustomPlaylistWithName(const std::string& name, const pf::Array& songs);
    void renameCustomPlaylist(const PlaylistItem& playlist, const std::string& newName);
    void deleteCustomPlaylist(const PlaylistItem& playlist);
    void deleteCustomPlaylistBatch(const VLBatchOperationPtr& batch);
    void editCustomPlaylist(const PlaylistItem& playlist, const pf::Array& songs);
    void grantShareAccessForPlaylist(bool share, const PlaylistItem& playlist);
    void photoPlaylistCreateWithName(const std::string& name, const pf::Array& photos);
    void renamePhotoPlaylist(const PlaylistItem& playlist, const std::string& newName);
    void deletePhotoPlaylist(const PlaylistItem& playlist);
    void deletePhotoPlaylistsBatch(const VLBatchOperationPtr& batch);
    void editPhotoPlaylist(const PlaylistItem& playlist, const pf::Array& photos);
    void grantShareAccessForPhotoPlaylist(bool share, const PlaylistItem& playlist);
    void editMusicPlaylistListingAPIFinished() override;
    void editMusicPlaylistListingAPIFailedWithError(const pf::ErrorPtr& error) override;
    void photoPlaylistOperationFinished() override;
    void photoPlaylistOperationFailedWithError(const pf::ErrorPtr& error) override;

    // Playback fetches: one notification per kind.
    void fetchDetailsOfAlbumForPlayback(const AlbumItem& album, long long ordered, long long orderCriteria,
                                        const pf::Value& userInfo);
    void fetchDetailsOfArtistForPlayback(const GroupItem& artist, pf::Range range, long long ordered,
                                         long long orderCriteria, const pf::Value& userInfo);
    void fetchDetailsOfGenreForPlayback(const GroupItem& genre, pf::Range range, long long ordered,
                                        long long orderCriteria, const pf::Value& userInfo);
    void fetchPlaylistForPlayback(const PlaylistItem& playlist, pf::Range range, const pf::Value& userInfo);
    void albumPlaybackFetchFinished(const pf::Array& songs);
    void artistPlaybackFetchFinished(const pf::Array& items);
    void genrePlaybackFetchFinished(const pf::Array& items);
    void playlistPlaybackFetchFinished(const pf::Array& songs, const pf::Value& count);
    void albumPlaybackFetchFailed();
    void artistPlaybackFetchFailed();
    void genrePlaybackFetchFailed();
    void playlistPlaybackFetchFailed();

    // Document preview download: a device file to a local path; the target's
    // action runs on a later turn of the main loop, success or not.
    void fetchDocumentForUrl(const std::string& url, const std::string& downloadPath,
                             const std::shared_ptr<VLDocumentDownloadTarget>& target, const std::string& action);
    /// Cancels the shared queue's downloads of the device path (their targets hear success NO).
    void cancelDocumentDownloadForUrl(const std::string& url);
    void documentPreviewFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void documentPreviewFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void requestWillRedirectToURL(const std::shared_ptr<RQEHTTPRequest>& request, const pf::URLPtr& newURL);

    // File operations: one object carries them; the engine's file-operation queue runs one at a time.
    std::shared_ptr<VLFileOperationAPI> fileOperationAPI() const { return fileOperationAPI_; }
    void startFileOpeartionOfType(const VLBatchOperationPtr& batch);
    void getFileOperationStatusForBatchOperation(const VLBatchOperationPtr& batch);
    void deleteAlbums(const VLBatchOperationPtr& batch);
    void renameFileOrFolder(const std::shared_ptr<VLWebServiceFileItem>& item, const std::string& newName);
    void createFolder(const std::string& path);
    void fileOperationStartedForBatchOperation(const VLBatchOperationPtr& batch);
    void fileOperationFinishedForBatchOperation(const VLBatchOperationPtr& batch);
    void fileOperationFailedWithError(const pf::ErrorPtr& error);
    void renameFileOrFolderAPIFinished() override;
    void renameFileOrFolderFailedWithError(const pf::ErrorPtr& error) override;
    void createFolderAPIFinished() override;
    void createFolderFailedWithError(const pf::ErrorPtr& error);
    /// The batch of the first waiting request that holds the item (by its identifier).
    VLBatchOperationPtr searchInFileOperationQueueForItem(const pf::Value& item);
    void cancelFileOperation(const VLBatchOperationPtr& batch);
    void onCancelAllSimilarFileOperation(const VLBatchOperationPtr& batch);
    void onCancelAllFileOperation();
    void cancelAllFileOperationsAndCancelOtherRunningOperations(bool alsoTransfers);
    void cancelFileOperationsAndProgressWithoutRemovingDBEntry();
    void pauseFileOperations() override;
    void resumeFileOperations() override;
    long retrieveNumberOfFileOperationRequests() const;
    /// One entry per listed batch: an activity row, or the batch's dictionary.
    pf::Array retrieveFileOperationRequestsConvertInDummyItems(bool dummyItems) const;
    /// A batch entry's identifier: the item's, its dictionary's "uniqueIdentifier", else "".
    static std::string entryIdentifier(const pf::Value& entry);

    // Stored file-operation records (the object store), per device UID.
    void addDatabaseEntryForBatchOepration(const VLBatchOperationPtr& batch, bool isLastElement) override;
    void updateBatchOperation(const VLBatchOperationPtr& batch, const pf::Value& progressID) override;
    void removeDBEntryForBatchOperation(const VLBatchOperationPtr& batch) override;
    std::optional<std::string> searchDBEntryForBatchOperation(const VLBatchOperationPtr& batch) override;
    void restoreFileOperations();
    void removeAllFileOperationsForCurrentDevice();
    void removeAllFileOperationsFromDB();

    // Request objects' callbacks.
    void getVideosAPIFinished(const pf::Array& entries, const pf::Value& count) override;
    void getVideosAPIFailedWithError(const pf::ErrorPtr& error) override;
    void getMediaCategoryItemsAPIFinished(const pf::Dictionary& result) override;
    void getMusicAPIFinished(const pf::Array& files, const pf::Value& count) override;
    void getMusicAPIFailed() override;
    void musicListingWithSortAPIFinished(const pf::Array& songs, const pf::Value& count) override;
    void musicListingWithSortAPIFailedWithError(const pf::ErrorPtr& error) override;
    void artistListingAPIFinished(const pf::Array& artists, const pf::Value& count) override;
    void artistListingAPIFailed() override;
    void albumListingAPIFinished(const pf::Array& albums, const pf::Value& count) override;
    void albumListingAPIFailed() override;
    void albumDetailListingAPIFinished(const pf::Array& songs, const pf::Value& totalSongCount) override;
    void albumDetailListingAPIFailed() override;
    void artistDetailListingAPIFinished(const pf::Array& albums, const pf::Value& albumCount) override;
    void artistDetailListingAPIFailed() override;
    void genreListingAPIFinished(const pf::Array& genres, const pf::Value& count) override;
    void genreListingAPIFailed() override;
    void genreDetailListingAPIFinished(const pf::Array& albums, const pf::Value& albumCount) override;
    void genreDetailsListingAPIFailed() override;
    void playlistListingAPIFinished(const pf::Array& items, const pf::Value& count) override;
    void playlistListingAPIFailedWithError(const pf::ErrorPtr& error) override;
    void detailedPlaylistListingAPIFinished(const pf::Array& songs, const pf::Value& count) override;
    void detailedPlaylistListingAPIFailed() override;
    void playlistSongsListingAPIFinished(const pf::Array& songs, const pf::Value& total) override;
    void playlistSongsListingAPIFailedWithError(const pf::ErrorPtr& error) override;
    void getPhotosAPIFinished(const pf::Array& entries, const pf::Value& count) override;
    void pictureListingAPIFailedWithError(const pf::ErrorPtr& error) override;
    void getDocumentsAPIFinished(const pf::Array& entries, const pf::Value& count) override;
    void getDocumentsAPIFailedWithError(const pf::ErrorPtr& error) override;
    void searchAPIFinished(const pf::Dictionary& result, const pf::Value& count) override;
    void searchAPIFailedWithError(const pf::ErrorPtr& error) override;
    void mainSummaryRequestFinished(const pf::Dictionary& result) override;
    void mainSummaryRequestFailedWithError(const pf::ErrorPtr& error) override;
    void getFolderContentsAPIFinished(const pf::Dictionary& result, const pf::Value& count) override;
    void getFolderContentsAPIFailed(const pf::ErrorPtr& error) override;
    void partitionListingFinishedWithResult(const pf::Dictionary& result) override;

    explicit VLNetManager(int);
    ~VLNetManager() override;

private:
    std::shared_ptr<RQEHTTPRequestDelegate> transferRequestDelegate_;
    std::shared_ptr<RQEHTTPRequestDelegate> uploadRequestDelegate_;
    std::optional<std::string> currentURLForSharing_;
    unsigned long currentContentForSharing_ = 0;
    /// How a listing failure treats the error it is given.
    enum class ErrorRule { none, engine, engineAndDeviceZero, missingOnly };

    void init();
    static bool serviceUp();
    std::weak_ptr<VLWebServiceDelegate> asDelegate();
    /// A new request object of the family, the running one cancelled first
    /// (so a replaced request never reports into its successor's place).
    template <class T>
    std::shared_ptr<T> startFamily(Family family, const pf::Value& userInfo) {
        cancelFamily(family);
        std::shared_ptr<T> made = T::create();
        made->setDelegate(asDelegate());
        made->setUserInfo(userInfo);
        setAPI(family, made);
        return made;
    }
    /// The live object's user info (an empty dictionary without one); the object detached and dropped.
    pf::Value takeUserInfo(Family family, bool drop = true);
    void postPage(const char* name, bool fromManager, std::optional<long> code, pf::Value items, const pf::Value& count,
                  const pf::Value& userInfo, const pf::Dictionary& extra = {});
    /// A listing family's failure callback.
    void listingFailed(Family family, long code, ErrorRule rule, const pf::ErrorPtr& error, bool drop = true);
    /// The same, reported at once because the service is down, echoing the caller's user info.
    void listingFailedAtOnce(Family family, long code, ErrorRule rule, const pf::Value& userInfo);
    void summaryFailed(const pf::ErrorPtr& error, const pf::Value& userInfo, bool cancelled);
    /// Service down for an edit: the family's listing failure and `outcome`; true then.
    bool refuseEditing(Family family, const std::function<void()>& outcome);
    void playbackFinished(Family family, const char* name, long code, const pf::Array& items, long long count);
    void playbackFailed(Family family, const char* name, long code, const pf::Value& userInfo, bool cancelled);
    /// The file-operation object, made when there is none; the manager its delegate.
    std::shared_ptr<VLFileOperationAPI> fileOperationObject();
    void releaseFileOperationObject();
    void releaseFileOperationObjectIfIdle();
    void removeAllFileOperations(bool currentDeviceOnly);
    std::shared_ptr<VLFileOperationAPI> fileOperationAPI_;
    void postPartitions(bool success, const pf::Value& partitions, const pf::Value& userInfo);

    template <class T>
    static std::optional<Family> familyOfKeptClass() {
        if constexpr (std::is_same_v<T, VLGetAlbumsAPI>) return Family::getAlbums;
        if constexpr (std::is_same_v<T, VLGetArtistsAPI>) return Family::getArtists;
        if constexpr (std::is_same_v<T, VLGetDocumentsAPI>) return Family::getDocuments;
        if constexpr (std::is_same_v<T, VLGetSongsAPI>) return Family::getSongs;
        if constexpr (std::is_same_v<T, VLGetVideosAPI>) return Family::getVideos;
        return std::nullopt;
    }
    std::shared_ptr<VLBaseWebServiceAPI> keepIfNeeded(const std::shared_ptr<VLBaseWebServiceAPI>& made,
                                                      std::optional<Family> family);
    void cancelDelayed(const std::string& selector);

    std::shared_ptr<VLBaseWebServiceAPI> families_[kFamilyCount];
    /// A new client-mode object in the family's slot, the manager its delegate.
    std::shared_ptr<VLClientModeAPI> newClientMode(Family family);
    /// A cloud operation: the family's running request cancelled, then (service up, gate open) a new one started.
    void startCloud(Family family, bool gate, const char* className, const std::string& method,
                    const pf::Array& arguments, const char* notification);
    void cloudFinished(Family family, const char* notification, const std::optional<pf::Dictionary>& result);
    void cancelCloud(Family family);
    std::map<Family, std::shared_ptr<VLCloudRequest>> cloudRequests_;
    std::shared_ptr<VLMovieProxy> movieProxyManager_;
    std::string lastOperation_;
    long numberOfRetries_ = 0;
    /// Answers the document downloads' callbacks (the engine holds its delegate weakly).
    std::shared_ptr<RQEHTTPRequestDelegate> documentReceiver();
    void reportDocumentDownload(const pf::Value& record, bool success);
    std::shared_ptr<RQEHTTPRequestDelegate> documentReceiver_;
    std::map<std::string, std::set<long>> pending_;
    long nextDelayedCall_ = 0;
    std::shared_ptr<pf::URLSession> backgroundNSURLSession_;
};
